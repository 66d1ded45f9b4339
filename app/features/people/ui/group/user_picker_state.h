#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace veltro {

// The member picker of a group: people found by username, without the excluded ones (the current
// members). Every new trimmed text is asked at once; answers stay cached per text.
class UserPickerState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QStringList excludedIds READ excludedIds WRITE setExcludedIds NOTIFY usersChanged)
    // "idle" (nothing typed), "loading", "error", "empty" (nobody left to offer) or "ready".
    Q_PROPERTY(QString status READ status NOTIFY usersChanged)
    // One map per offered user, in the answer's order: id, shownName, username.
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)
public:
    explicit UserPickerState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    QString query() const { return m_query; }
    // Keeps the trimmed text.
    void setQuery(const QString& text);
    QStringList excludedIds() const { return m_excluded; }
    void setExcludedIds(const QStringList& ids);
    QString status() const;
    QVariantList users() const;

    // The offered user of that id, for `GroupInfoState::addMember`; null when none is offered.
    Q_INVOKABLE QVariant userAt(const QString& userId) const;

signals:
    void queryChanged();
    void usersChanged();

protected:
    void attach() override { search(); }

private:
    void search();
    QList<User> offered() const;

    QString m_query;
    QStringList m_excluded;
    std::shared_ptr<AsyncValue<QList<User>>> m_found;
};

}  // namespace veltro
