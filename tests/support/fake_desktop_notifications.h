/*
 * Keeps each notification in memory with its two handlers, so a test can read the texts and play
 * the user's click or close.
 */
#pragma once

#include "platform/desktop_notifications.h"

#include <vector>

namespace veltro::test {

class FakeDesktopNotifications final : public platform::DesktopNotifications {
public:
    struct Shown {
        QString title;
        QString body;
        std::function<void()> onClick;
        std::function<void()> onClose;
    };
    QString appName;
    std::vector<Shown> shown;

    void setup(const QString& name) override { appName = name; }
    void show(const QString& title, const QString& body, std::function<void()> onClick,
              std::function<void()> onClose) override {
        // Entries stay in the order shown; neither handler is called here.
        shown.push_back({title, body, std::move(onClick), std::move(onClose)});
    }
};

}  // namespace veltro::test
