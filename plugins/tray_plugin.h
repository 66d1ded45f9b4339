#pragma once

#include "platform/tray_control.h"

#include <QObject>

#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace veltro::plugins {

// The tray plug-in over QSystemTrayIcon. The icon is created on first use, so that a desktop
// without a tray never sees one.
class SystemTray final : public QObject, public platform::TrayControl {
    Q_OBJECT
public:
    SystemTray();
    ~SystemTray() override;

    bool isAvailable() const override;
    void setIcon(const QString& pngPath) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(const QList<platform::TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void destroy() override;
    void addListener(platform::TrayListener* listener) override;
    void removeListener(platform::TrayListener* listener) override;

    // The icon once one was set (for checks on a real desktop).
    const QSystemTrayIcon* systemTrayIcon() const { return m_icon.get(); }

private:
    QSystemTrayIcon& icon();
    template <class Call>
    void notify(Call call);

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::vector<platform::TrayListener*> m_listeners;
};

}  // namespace veltro::plugins
