#pragma once

#include "platform/tray_control.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace veltro {

// The tray menu's one variable part.
struct TrayMenuSpec {
    bool dndChecked = false;
    bool operator==(const TrayMenuSpec&) const = default;
    QString toString() const;
    QList<platform::TrayMenuItem> items() const;
};

// The tray operations of the tray controller over the tray plug-in. Icons are written to files
// in a folder of this process that only the user can enter, alternating between two names so
// that every new icon has a path other than the one in use.
class TrayManagerHost {
public:
    explicit TrayManagerHost(platform::TrayControl& tray);
    ~TrayManagerHost();

    // Throws when the file cannot be written.
    void setIcon(const QByteArray& png);
    void setTooltip(const QString& text);
    void setMenu(const TrayMenuSpec& menu);

    int iconsSet() const { return m_counter; }
    // The private folder of the icon files (empty until the first icon).
    QString iconFolder() const;
    platform::TrayControl& tray() { return m_tray; }

private:
    platform::TrayControl& m_tray;
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_counter = 0;
};

}  // namespace veltro
