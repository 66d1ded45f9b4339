/*
 * Keeps one tray icon and its menu, and passes clicks on either to the registered listeners.
 * Whichever setter runs first creates the icon through icon(), which also connects its activation
 * signal. Choosing a menu entry sends that entry's key to the listeners. destroy() drops the icon
 * and the menu but keeps the listeners, so a later setter starts afresh with them.
 */
#include "tray_plugin.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace veltro::plugins {

SystemTray::SystemTray() = default;
SystemTray::~SystemTray() = default;

bool SystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QSystemTrayIcon& SystemTray::icon() {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        notify([](auto* l) { l->onTrayIconMouseDown(); });
                    else if (reason == QSystemTrayIcon::Context)
                        notify([](auto* l) { l->onTrayIconRightMouseDown(); });
                });
    }
    return *m_icon;
}

void SystemTray::setIcon(const QString& pngPath) {
    auto& tray = icon();
    tray.setIcon(QIcon(pngPath));
    // The icon is shown only here; a tooltip or menu set earlier waits on a hidden icon.
    tray.show();
}

void SystemTray::setToolTip(const QString& text) {
    icon().setToolTip(text);
}

void SystemTray::setContextMenu(const QList<platform::TrayMenuItem>& items) {
    auto menu = std::make_unique<QMenu>();
    for (const auto& item : items) {
        if (item.kind == platform::TrayMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        auto* action = menu->addAction(item.label);
        if (item.kind == platform::TrayMenuItem::Kind::Checkbox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        // Copied into the handler, since `items` may be gone by the time the entry is clicked.
        const QString key = item.key;
        connect(action, &QAction::triggered, this,
                [this, key] { notify([&key](auto* l) { l->onTrayMenuItemClick(key); }); });
    }
    // The icon does not own its menu, so it gets the new one before the assignment below deletes
    // the old.
    icon().setContextMenu(menu.get());
    m_menu = std::move(menu);
}

void SystemTray::popUpContextMenu() {
    if (m_menu) m_menu->popup(QCursor::pos());
}

void SystemTray::destroy() {
    m_icon.reset();
    m_menu.reset();
}

void SystemTray::addListener(platform::TrayListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void SystemTray::removeListener(platform::TrayListener* listener) {
    std::erase(m_listeners, listener);
}

template <class Call>
void SystemTray::notify(Call call) {
    // Iterating over a copy lets a listener add or remove listeners during its call.
    const auto listeners = m_listeners;
    for (auto* listener : listeners) call(listener);
}

}  // namespace veltro::plugins
