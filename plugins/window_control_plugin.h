#pragma once

#include "platform/window_control.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QQuickWindow;
class QWindow;

namespace veltro::plugins {

// The window plug-in over the runner's QQuickWindow.
class QtWindowControl final : public QObject, public platform::WindowControl {
    Q_OBJECT
public:
    QtWindowControl(QQuickWindow& window, std::function<void()> requestQuit);

    void ensureInitialized() override {}
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    void waitUntilReadyToShow(std::function<void()> ready) override;
    void show() override;
    void hide() override;
    void focus() override;
    void minimize() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    bool isFocused() const override;
    void destroy() override;
    void addListener(platform::WindowListener* listener) override;
    void removeListener(platform::WindowListener* listener) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Call>
    void notify(Call call);

    // Held as the base class: the window's own destructor still sends it events (its hide),
    // when it is no longer a QQuickWindow.
    QPointer<QWindow> m_window;
    std::function<void()> m_requestQuit;
    std::vector<platform::WindowListener*> m_listeners;
    bool m_preventClose = false;
    bool m_destroying = false;
};

}  // namespace veltro::plugins
