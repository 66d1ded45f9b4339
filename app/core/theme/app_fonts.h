#pragma once

#include <QStringList>

namespace veltro {

// Loads the "Inter" font files for the application: from the program's assets
// (data/assets/fonts beside the program) when they are shipped there, else from the system's
// fonts-inter folder; and the icon font (AppTheme::kIconFontFamily) from the same places or the
// system's material-design-icons-iconfont folder. Answers the text families that were loaded;
// an empty list leaves the default font.
QStringList loadAppFonts(const QStringList& extraFolders = {});

}  // namespace veltro
