/*
 * Registers the icon font and the text faces with Qt's font database, searching folders in order
 * of preference. The two searches differ: the icon font needs one file that loads, while the text
 * faces are all taken from the first folder that yields a family.
 */
#include "platform/app_font_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace veltro::platform {

namespace {
// The weights the screens use: 400, 500, 600, 700, 800.
const QStringList kFaces = {QStringLiteral("Inter-Regular"), QStringLiteral("Inter-Medium"),
                            QStringLiteral("Inter-SemiBold"), QStringLiteral("Inter-Bold"),
                            QStringLiteral("Inter-ExtraBold")};
const QString kIconFontFile = QStringLiteral("MaterialIcons-Regular.ttf");

bool addIconFont(const QStringList& folders) {
    for (const auto& folder : folders) {
        const QString path = QDir(folder).filePath(kIconFontFile);
        // addApplicationFont answers -1 for a file it cannot load; the search then goes on to the
        // next folder.
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) return true;
    }
    return false;
}
}  // namespace

AppFontFiles addAppFontFiles(const QStringList& extraFolders) {
    AppFontFiles added;
    QStringList folders = extraFolders;
    if (QCoreApplication::instance()) {
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/fonts");
    }
    // Copied before the Inter folders are appended, so each search gets only its own system
    // folders.
    QStringList iconFolders = folders;
    iconFolders << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont");
    // Asking the system's fonts costs tens of milliseconds: only when the file is not at hand.
    added.iconFont =
        addIconFont(iconFolders) || QFontDatabase::families().contains(kIconFontFamily);
    folders << QStringLiteral("/usr/share/fonts/opentype/inter")
            << QStringLiteral("/usr/share/fonts/truetype/inter");
    for (const auto& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        for (const auto& face : kFaces) {
            for (const auto& suffix : {QStringLiteral(".otf"), QStringLiteral(".ttf")}) {
                const QString path = dir.filePath(face + suffix);
                if (!QFile::exists(path)) continue;
                const int id = QFontDatabase::addApplicationFont(path);
                if (id >= 0) added.textFamilies << QFontDatabase::applicationFontFamilies(id);
                // One file per face: where both suffixes exist, the .otf is taken and the .ttf is
                // not tried.
                break;
            }
        }
        // Folders are not mixed: if the first holds only Inter-Bold.ttf and it loads, the other
        // four weights are not sought further on.
        if (!added.textFamilies.isEmpty()) break;
    }
    added.textFamilies.removeDuplicates();
    return added;
}

}  // namespace veltro::platform
