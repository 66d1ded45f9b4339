#pragma once

#include "features/admin/ui/admin_section_state.h"

#include <QVariantList>

namespace veltro {

// The reports section: one card per open report and its three resolutions, which ask nothing.
class AdminReportsState : public AdminSectionState {
    Q_OBJECT
    QML_ELEMENT
    // Each card: id, targetText, reasonText, createdText, reporterLine, targetLine, messageText,
    // comment.
    Q_PROPERTY(QVariantList reports READ reports NOTIFY changed)
public:
    explicit AdminReportsState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                               QObject* parent = nullptr);

    QVariantList reports() const;

    void retry() override;
    // `action`: "dismiss", "delete" or "delete_and_ban"; anything else does nothing.
    Q_INVOKABLE void resolve(const QString& reportId, const QString& action);

private:
    void hold(AdminProviders& admin) override;
    bool isEmpty() const override;

    std::shared_ptr<AdminReportsValue> m_reports;
};

}  // namespace veltro
