#pragma once

#include <QString>

#include <functional>

namespace veltro::platform {

// Desktop notifications. Title and body are plain text; the plug-in escapes them for servers
// that render markup.
class DesktopNotifications {
public:
    static constexpr const char* registrationName = "desktop_notifications";
    virtual ~DesktopNotifications() = default;

    virtual void setup(const QString& appName) = 0;
    virtual void show(const QString& title, const QString& body, std::function<void()> onClick,
                      std::function<void()> onClose) = 0;
};

}  // namespace veltro::platform
