/*
 * Turns icon bytes, a tooltip and a menu description into calls on a tray control that takes its
 * icon as a file path. The icon folder is created with the first icon and belongs to the host, so
 * QTemporaryDir removes it when the host is destroyed. The control is held by reference and must
 * outlive the host.
 */
#include "core/desktop/tray_manager_host.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace veltro {

QString TrayMenuSpec::toString() const {
    return QStringLiteral("TrayMenuSpec(dndChecked: %1)").arg(dndChecked ? "true" : "false");
}

// The list is built anew on each call, and only the check mark of "dnd" depends on the spec.
QList<platform::TrayMenuItem> TrayMenuSpec::items() const {
    using Item = platform::TrayMenuItem;
    return {
        Item{Item::Kind::Normal, QStringLiteral("open"), QStringLiteral("Открыть Лумора"), false},
        Item{Item::Kind::Checkbox, QStringLiteral("dnd"), QStringLiteral("Не беспокоить"),
             dndChecked},
        Item{Item::Kind::Separator, {}, {}, false},
        Item{Item::Kind::Normal, QStringLiteral("quit"), QStringLiteral("Выйти"), false},
    };
}

TrayManagerHost::TrayManagerHost(platform::TrayControl& tray) : m_tray(tray) {}
TrayManagerHost::~TrayManagerHost() = default;

QString TrayManagerHost::iconFolder() const {
    return m_folder ? m_folder->path() : QString();
}

void TrayManagerHost::setIcon(const QByteArray& png) {
    if (!m_folder) {
        // mkdtemp: a fresh folder with mode 0700, so no other user can plant or swap the files.
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                      QStringLiteral("/veltro-tray-XXXXXX"));
        // The folder becomes a member only after this test, so a failed creation leaves m_folder
        // null and the next icon tries again.
        if (!folder->isValid())
            throw std::runtime_error("cannot create the tray icon folder: " +
                                     folder->errorString().toStdString());
        m_folder = std::move(folder);
    }
    // Successive calls give 0, 1, 0 and so on.
    const int k = m_counter % 2;
    ++m_counter;
    const QString path = m_folder->filePath(QStringLiteral("veltro_tray_icon_%1.png").arg(k));
    QFile file(path);
    // QFile buffers its writes, so a full disk may show only at the flush. The tray gets the path
    // after the file is complete and closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size() ||
        !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    file.close();
    m_tray.setIcon(path);
}

void TrayManagerHost::setTooltip(const QString& text) {
    m_tray.setToolTip(text);
}

void TrayManagerHost::setMenu(const TrayMenuSpec& menu) {
    m_tray.setContextMenu(menu.items());
}

}  // namespace veltro
