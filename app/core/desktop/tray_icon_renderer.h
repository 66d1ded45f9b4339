#pragma once

#include <QByteArray>
#include <QString>

namespace veltro {

// The tray icon with the unread badge: below 1 the base bytes unchanged; otherwise the base
// with a red circle in the bottom right corner carrying "1".."9" or "9+" in bold white "Inter".
// Throws when the base cannot be decoded.
QByteArray renderTrayIcon(const QByteArray& basePng, int count);

// The badge label of a positive count ("9+" from 10 on).
QString trayBadgeLabel(int count);

// The base icon delivered with the program (data/assets/tray/tray_icon.png beside it); throws
// when it cannot be read.
QByteArray loadTrayBaseIcon();

}  // namespace veltro
