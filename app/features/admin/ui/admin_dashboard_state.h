#pragma once

#include "features/admin/ui/admin_section_state.h"

#include <QVariantList>

namespace veltro {

// The dashboard: the nine statistic cards over the shared statistics. A pull fetches them again
// and turns the indicator until they arrive.
class AdminDashboardState : public AdminSectionState {
    Q_OBJECT
    QML_ELEMENT
    // Each card: label, value (text), icon, iconColor ("primary" or "online").
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    explicit AdminDashboardState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    QVariantList cards() const;
    bool refreshing() const { return m_refreshing; }

    void retry() override;
    // The pull of the list.
    Q_INVOKABLE void pullToRefresh();

private:
    void hold(AdminProviders& admin) override;

    std::shared_ptr<AdminStatsValue> m_stats;
    bool m_refreshing = false;
};

}  // namespace veltro
