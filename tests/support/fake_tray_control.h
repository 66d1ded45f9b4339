/*
 * Keeps what the tray was last given in public fields and logs calls by name in `calls`, so a test
 * can check both the result and the order. `click`, `rightClick` and `chooseMenuItem` play the
 * user and pass the event to the registered listeners, which are not owned here.
 */
#pragma once

#include "platform/tray_control.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace veltro::test {

class FakeTrayControl final : public platform::TrayControl {
public:
    bool available = true;
    QString iconPath;
    QString toolTip;
    QList<platform::TrayMenuItem> menu;
    QStringList calls;
    std::vector<platform::TrayListener*> listeners;

    bool isAvailable() const override { return available; }
    void setIcon(const QString& path) override {
        iconPath = path;
        calls << "setIcon";
    }
    void setToolTip(const QString& text) override {
        toolTip = text;
        calls << "setToolTip";
    }
    void setContextMenu(const QList<platform::TrayMenuItem>& items) override {
        menu = items;
        calls << "setContextMenu";
    }
    void popUpContextMenu() override { calls << "popUpContextMenu"; }
    void destroy() override { calls << "destroy"; }
    void addListener(platform::TrayListener* l) override { listeners.push_back(l); }
    void removeListener(platform::TrayListener* l) override { std::erase(listeners, l); }

    void click() {
        // The loop walks a copy, so a listener may add or remove listeners while it is being
        // called; one removed in the same round is still called.
        for (auto* l : std::vector(listeners)) l->onTrayIconMouseDown();
    }
    void rightClick() {
        for (auto* l : std::vector(listeners)) l->onTrayIconRightMouseDown();
    }
    void chooseMenuItem(const QString& key) {
        for (auto* l : std::vector(listeners)) l->onTrayMenuItemClick(key);
    }
};

}  // namespace veltro::test
