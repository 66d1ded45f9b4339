#pragma once

#include "core/desktop/dnd_pref.h"
#include "core/desktop/tray_icon_renderer.h"
#include "core/desktop/tray_manager_host.h"
#include "core/desktop/window_controller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace veltro {

// The tray icon with the unread badge and its tooltip, the context menu with do-not-disturb,
// and the icon's clicks. Bursts of changes are coalesced: at most one icon update and one menu
// update are pending, and the latest value is the one applied. The tray is told only what
// changes what it shows: the icon when the badge's label changes (each label is drawn once),
// the tooltip when the count changes.
class TrayController final : public QObject, public platform::TrayListener {
    Q_OBJECT
public:
    struct Inputs {
        // The base icon's PNG bytes (the program's asset unless a test gives its own).
        std::function<QByteArray()> loadBaseIcon = loadDefaultBaseIcon;
        // The current total of unread messages; later totals arrive through onTotalUnreadChanged.
        std::function<int()> totalUnread;
        // Changes that arrive within this time are applied together, so the tray is updated
        // at most a few times a second however fast the count moves.
        std::chrono::milliseconds coalesceDelay{250};
        // Draws the icon of a count (tests count the drawings).
        std::function<QByteArray(const QByteArray& base, int count)> renderIcon = renderTrayIcon;
    };

    TrayController(TrayManagerHost& host, WindowController& window, DndPrefNotifier& dnd,
                   Inputs inputs, QObject* parent = nullptr);

    // Loads the base icon (its failure passes to the caller), starts following the unread total
    // and do-not-disturb, and applies both once.
    QCoro::Task<void> init();
    // Stops following the unread total and do-not-disturb.
    void dispose();

    // Whether the desktop has a tray and an icon has been handed to it, so that a window hidden
    // to the tray can be brought back.
    bool iconShown() const { return m_iconShown && m_host.tray().isAvailable(); }

    void onTrayIconMouseDown() override;
    void onTrayMenuItemClick(const QString& key) override;

    static QByteArray loadDefaultBaseIcon();
    static QString tooltipFor(int count);

public slots:
    void onTotalUnreadChanged(int total);

private:
    void requestUnread(int count);
    void requestMenu();
    void drainUnread();
    void drainMenu();
    void applyUnread(int count);
    void applyMenu();
    const QByteArray& iconFor(const QString& label, int count);

    TrayManagerHost& m_host;
    WindowController& m_window;
    DndPrefNotifier& m_dnd;
    Inputs m_inputs;
    std::optional<QByteArray> m_base;
    bool m_listening = false;
    QMetaObject::Connection m_dndSubscription;
    std::optional<int> m_pendingUnread;
    bool m_unreadDrainRunning = false;
    bool m_menuDirty = false;
    bool m_menuDrainRunning = false;
    bool m_iconShown = false;
    std::optional<int> m_shownCount;
    std::optional<QString> m_shownLabel;
    QHash<QString, QByteArray> m_icons;  // badge label ("" for none) -> its icon
};

}  // namespace veltro
