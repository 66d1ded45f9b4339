#include "core/theme/app_fonts.h"

#include "core/logging/log_categories.h"
#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace veltro {

namespace {
// The weights the screens use: 400, 500, 600, 700, 800.
const QStringList kFaces = {QStringLiteral("Inter-Regular"), QStringLiteral("Inter-Medium"),
                            QStringLiteral("Inter-SemiBold"), QStringLiteral("Inter-Bold"),
                            QStringLiteral("Inter-ExtraBold")};
const QString kIconFontFile = QStringLiteral("MaterialIcons-Regular.ttf");

void loadIconFont(const QStringList& folders) {
    for (const auto& folder : folders) {
        const QString path = QDir(folder).filePath(kIconFontFile);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) return;
    }
    // The system's font configuration may still know it under its family name.
    if (!QFontDatabase::families().contains(AppTheme::kIconFontFamily)) {
        qCDebug(lcTheme).noquote() << QStringLiteral("icon font not found, icons show as their names");
    }
}
}  // namespace

QStringList loadAppFonts(const QStringList& extraFolders) {
    QStringList folders = extraFolders;
    if (QCoreApplication::instance()) {
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/fonts");
    }
    QStringList iconFolders = folders;
    iconFolders << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont");
    loadIconFont(iconFolders);
    folders << QStringLiteral("/usr/share/fonts/opentype/inter") << QStringLiteral("/usr/share/fonts/truetype/inter");
    QStringList families;
    for (const auto& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        for (const auto& face : kFaces) {
            for (const auto& suffix : {QStringLiteral(".otf"), QStringLiteral(".ttf")}) {
                const QString path = dir.filePath(face + suffix);
                if (!QFile::exists(path)) continue;
                const int id = QFontDatabase::addApplicationFont(path);
                if (id >= 0) families << QFontDatabase::applicationFontFamilies(id);
                break;
            }
        }
        if (!families.isEmpty()) break;
    }
    families.removeDuplicates();
    if (families.isEmpty()) qCDebug(lcTheme).noquote() << QStringLiteral("Inter font not found, using the default font");
    return families;
}

}  // namespace veltro
