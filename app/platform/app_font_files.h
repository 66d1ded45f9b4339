#pragma once

#include <QStringList>

namespace veltro::platform {

// The icon font's family (the screens name it as AppTheme::kIconFontFamily).
inline const QString kIconFontFamily = QStringLiteral("Material Icons");

// What adding the program's font files gave.
struct AppFontFiles {
    QStringList textFamilies;  // the families of the text faces added; empty: none was found
    // Whether the icon font is there: added, or known to the system's font configuration.
    bool iconFont = false;
};

// Adds the "Inter" faces the screens use and the icon font to the application's fonts: from
// `extraFolders`, else the program's assets (data/assets/fonts beside the program), else the
// system's fonts-inter and material-design-icons-iconfont folders. Any thread may call it, once
// the application object exists; the runner calls it on a worker while it loads `app`.
AppFontFiles addAppFontFiles(const QStringList& extraFolders = {});

}  // namespace veltro::platform
