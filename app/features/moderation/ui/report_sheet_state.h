#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QStringList>
#include <QVariantList>

namespace veltro {

// Sends what the report sheet chose: the target the caller gave, the reason and the comment. The
// result is told in the window's bottom bar, also after the sheet is gone.
class ReportSheetState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString targetType MEMBER m_targetType NOTIFY targetChanged)
    Q_PROPERTY(QString targetUserId MEMBER m_targetUserId NOTIFY targetChanged)
    Q_PROPERTY(QString targetChatId MEMBER m_targetChatId NOTIFY targetChanged)
    // Each of these messages is reported with the same reason and comment.
    Q_PROPERTY(QStringList targetMessageIds MEMBER m_targetMessageIds NOTIFY targetChanged)
    // Each entry: code, label; in the order of the sheet's rows.
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
public:
    explicit ReportSheetState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                              QObject* parent = nullptr);

    QVariantList reasons() const;

    // Sends the report (a comment that is blank once trimmed is left out); `ended` follows.
    Q_INVOKABLE void send(const QString& reasonCode, const QString& comment);

signals:
    void targetChanged();
    // The request of `send` has ended, sent or not.
    void ended();

private:
    QCoro::Task<void> runSend(QString reasonCode, QString comment);

    QString m_targetType = QStringLiteral("user");
    QString m_targetUserId;
    QString m_targetChatId;
    QStringList m_targetMessageIds;
};

}  // namespace veltro
