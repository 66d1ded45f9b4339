#include "core/desktop/tray_controller.h"

#include "core/async/uncaught_error.h"
#include "core/desktop/tray_icon_renderer.h"
#include "core/logging/log_categories.h"

#include <QTimer>

namespace veltro {

TrayController::TrayController(TrayManagerHost& host, WindowController& window,
                               DndPrefNotifier& dnd, Inputs inputs, QObject* parent)
    : QObject(parent), m_host(host), m_window(window), m_dnd(dnd), m_inputs(std::move(inputs)) {}

QByteArray TrayController::loadDefaultBaseIcon() {
    return loadTrayBaseIcon();
}

QString TrayController::tooltipFor(int count) {
    if (count < 1) return QStringLiteral("Лумора");
    return QStringLiteral("Лумора — %1 непрочитанных").arg(count);
}

QCoro::Task<void> TrayController::init() {
    if (!m_base && m_inputs.loadBaseIcon) m_base = m_inputs.loadBaseIcon();
    m_listening = true;
    // Whatever the tray shows now, init shows the current state once.
    m_shownCount.reset();
    m_shownLabel.reset();
    QObject::disconnect(m_dndSubscription);
    m_dndSubscription =
        connect(&m_dnd, &DndPrefNotifier::valueChanged, this, [this] { requestMenu(); });
    applyUnread(m_inputs.totalUnread ? m_inputs.totalUnread() : 0);
    applyMenu();
    co_return;
}

void TrayController::dispose() {
    m_listening = false;
    QObject::disconnect(m_dndSubscription);
    m_pendingUnread.reset();
    m_menuDirty = false;
}

void TrayController::onTotalUnreadChanged(int total) {
    if (m_listening) requestUnread(total);
}

void TrayController::onTrayIconMouseDown() {
    m_window.toggle();
}

void TrayController::onTrayMenuItemClick(const QString& key) {
    if (key == QLatin1String("open"))
        m_window.show();
    else if (key == QLatin1String("dnd"))
        m_dnd.set(!m_dnd.value());
    else if (key == QLatin1String("quit"))
        m_window.quit();
}

void TrayController::requestUnread(int count) {
    m_pendingUnread = count;
    if (m_unreadDrainRunning) return;
    m_unreadDrainRunning = true;
    QTimer::singleShot(m_inputs.coalesceDelay, this, &TrayController::drainUnread);
}

void TrayController::drainUnread() {
    while (m_pendingUnread) {
        const int count = *m_pendingUnread;
        m_pendingUnread.reset();
        applyUnread(count);
    }
    m_unreadDrainRunning = false;
}

void TrayController::requestMenu() {
    m_menuDirty = true;
    if (m_menuDrainRunning) return;
    m_menuDrainRunning = true;
    QTimer::singleShot(m_inputs.coalesceDelay, this, &TrayController::drainMenu);
}

void TrayController::drainMenu() {
    while (m_menuDirty) {
        m_menuDirty = false;
        applyMenu();
    }
    m_menuDrainRunning = false;
}

const QByteArray& TrayController::iconFor(const QString& label, int count) {
    auto it = m_icons.find(label);
    if (it == m_icons.end()) it = m_icons.insert(label, m_inputs.renderIcon(*m_base, count));
    return *it;
}

void TrayController::applyUnread(int count) {
    if (!m_base || count == m_shownCount) return;
    try {
        const QString label = count < 1 ? QString() : trayBadgeLabel(count);
        if (label != m_shownLabel) {
            m_host.setIcon(iconFor(label, count));
            m_iconShown = true;
            m_shownLabel = label;
        }
        m_host.setTooltip(tooltipFor(count));
        m_shownCount = count;
    } catch (...) {
        qCDebug(lcDesktop).noquote()
            << QStringLiteral("TrayController._applyUnread(%1) failed: ").arg(count) +
                   describeException(std::current_exception());
    }
}

void TrayController::applyMenu() {
    try {
        m_host.setMenu(TrayMenuSpec{m_dnd.value()});
    } catch (...) {
        qCDebug(lcDesktop).noquote() << QStringLiteral("TrayController._applyMenu failed: ") +
                                            describeException(std::current_exception());
    }
}

}  // namespace veltro
