/*
 * Hands the font search to the platform layer and logs what is missing; a missing font is no
 * error, and reporting stands apart so that a result obtained elsewhere can be reported too.
 */
#include "core/theme/app_fonts.h"

#include "core/logging/log_categories.h"

#include <QDebug>

namespace veltro {

QStringList reportAppFonts(const platform::AppFontFiles& added) {
    if (!added.iconFont)
        qCDebug(lcTheme).noquote()
            << QStringLiteral("icon font not found, icons show as their names");
    if (added.textFamilies.isEmpty())
        qCDebug(lcTheme).noquote()
            << QStringLiteral("Inter font not found, using the default font");
    return added.textFamilies;
}

QStringList loadAppFonts(const QStringList& extraFolders) {
    return reportAppFonts(platform::addAppFontFiles(extraFolders));
}

}  // namespace veltro
