/*
 * Plays the window with plain flags and a log of calls, so tests can check window logic without a
 * real window. A `ready` callback runs inside `waitUntilReadyToShow`, or waits in `pendingReady`
 * until the test calls `becomeReady`. Only calls that go through `record` can be made to fail with
 * `failingCall`.
 */
#pragma once

#include "platform/window_control.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace veltro::test {

// Records every call; `close()` and the other event helpers play the platform's part.
class FakeWindowControl final : public platform::WindowControl {
public:
    QStringList calls;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool preventClose = false;
    bool readyAtOnce = true;
    QString
        failingCall;  // this call records itself, then throws std::runtime_error("<call> failed")
    std::vector<std::function<void()>> pendingReady;
    std::vector<platform::WindowListener*> listeners;

    void ensureInitialized() override { record("ensureInitialized"); }
    void setPreventClose(bool prevent) override {
        preventClose = prevent;
        // The flag is logged as a number, so turning it on gives "setPreventClose(1)".
        calls << QStringLiteral("setPreventClose(%1)").arg(prevent);
    }
    void waitUntilReadyToShow(std::function<void()> ready) override {
        record("waitUntilReadyToShow");
        if (readyAtOnce)
            ready();
        else
            pendingReady.push_back(std::move(ready));
    }
    void show() override {
        // Recorded before the flags change: when this call is the failing one, the window stays as
        // it was.
        record("show");
        visible = true;
        minimized = false;
    }
    void hide() override {
        calls << "hide";
        visible = false;
    }
    void focus() override {
        calls << "focus";
        focused = true;
    }
    void minimize() override {
        calls << "minimize";
        minimized = true;
    }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isFocused() const override { return focused; }
    void destroy() override {
        calls << "destroy";
        visible = false;
    }
    void addListener(platform::WindowListener* l) override { listeners.push_back(l); }
    void removeListener(platform::WindowListener* l) override { std::erase(listeners, l); }

    void becomeReady() {
        // The callbacks are moved out first, so one that waits again is queued for the next
        // `becomeReady` and does not change the list being walked.
        auto ready = std::move(pendingReady);
        pendingReady.clear();
        for (auto& callback : ready) callback();
    }
    void close() {
        for (auto* l : std::vector(listeners)) l->onWindowClose();
    }

private:
    void record(const QString& call) {
        calls << call;
        if (call == failingCall) throw std::runtime_error((call + " failed").toStdString());
    }
};

}  // namespace veltro::test
