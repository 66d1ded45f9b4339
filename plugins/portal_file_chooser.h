#pragma once

#include "platform/file_dialogs.h"

#include <QDBusConnection>

namespace veltro::plugins {

// The desktop's file chooser through the XDG desktop portal ("org.freedesktop.portal.Desktop"
// on the session bus), in the desktop's language and look.
class PortalFileChooser {
public:
    enum class Outcome { unavailable, cancelled, chosen };
    struct Answer {
        Outcome outcome = Outcome::unavailable;
        QString path;       // when chosen: the first chosen file
        QStringList paths;  // when chosen: every chosen file, in the chooser's order
    };

    explicit PortalFileChooser(QDBusConnection bus);

    // One existing local file of `group` (several with `multiple`), the chooser opening in
    // `folder`; unavailable when no portal takes the request. `parentWindow` is the portal's
    // window identifier, or empty.
    QCoro::Task<Answer> openFile(platform::FileTypeGroup group, QString folder,
                                 QString parentWindow, bool multiple = false);

    // The portal's filter list: the group's extensions as glob patterns, in lower and upper
    // case (the chooser may match case-sensitively), as "a(sa(us))".
    static QVariant filters(const platform::FileTypeGroup& group);

private:
    QDBusConnection m_bus;
};

}  // namespace veltro::plugins
