#include "core/theme/app_fonts.h"

#include "core/logging/log_categories.h"
#include "core/theme/app_theme.h"

#include <QDebug>
#include <QFontDatabase>

namespace veltro {

QStringList reportAppFonts(const platform::AppFontFiles& added) {
    // The system's font configuration may still know the icon font under its family name.
    if (!added.iconFontAdded && !QFontDatabase::families().contains(AppTheme::kIconFontFamily)) {
        qCDebug(lcTheme).noquote() << QStringLiteral("icon font not found, icons show as their names");
    }
    if (added.textFamilies.isEmpty())
        qCDebug(lcTheme).noquote() << QStringLiteral("Inter font not found, using the default font");
    return added.textFamilies;
}

QStringList loadAppFonts(const QStringList& extraFolders) {
    return reportAppFonts(platform::addAppFontFiles(extraFolders));
}

}  // namespace veltro
