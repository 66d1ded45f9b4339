#pragma once

#include "platform/app_font_files.h"

#include <QStringList>

namespace veltro {

// Loads the "Inter" font files for the application: from the program's assets
// (data/assets/fonts beside the program) when they are shipped there, else from the system's
// fonts-inter folder; and the icon font (AppTheme::kIconFontFamily) from the same places or the
// system's material-design-icons-iconfont folder (platform::addAppFontFiles). Answers the text
// families that were loaded; an empty list leaves the default font.
QStringList loadAppFonts(const QStringList& extraFolders = {});

// Tells what the adding of the font files did not find; answers the text families added.
QStringList reportAppFonts(const platform::AppFontFiles& added);

}  // namespace veltro
