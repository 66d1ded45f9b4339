#pragma once

#include "core/data/user.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <optional>

namespace veltro {

class AuthController;
class ChatsProviders;

// The chat list screen (`ChatsScreen`): whether the narrow app bar shows the search field (this
// screen's own flag), the process-wide search text, and who is signed in (the panel header's
// avatar, the tiles' point of view).
class ChatsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool searchOpen READ searchOpen WRITE setSearchOpen NOTIFY searchOpenChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The search text trimmed: the list gives way to the search results while it is not empty.
    Q_PROPERTY(QString trimmedQuery READ trimmedQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY userChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userAvatarKey READ userAvatarKey NOTIFY userChanged)
public:
    explicit ChatsScreenState(QObject* parent = nullptr);
    // For tests: follows these at once.
    ChatsScreenState(ChatsProviders& providers, AuthController* auth, QObject* parent = nullptr);

    bool searchOpen() const { return m_searchOpen; }
    void setSearchOpen(bool open);
    QString searchQuery() const;
    void setSearchQuery(const QString& query);
    QString trimmedQuery() const { return searchQuery().trimmed(); }
    QString currentUserId() const;
    QString userName() const;
    QString userAvatarKey() const;

    // Closes the narrow app bar's search and clears the search text.
    Q_INVOKABLE void collapseSearch();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void searchOpenChanged();
    void searchQueryChanged();
    void userChanged();

private:
    void follow(ChatsProviders* providers, AuthController* auth);
    std::optional<User> signedInUser() const;

    QPointer<ChatsProviders> m_providers;
    QPointer<AuthController> m_auth;
    bool m_searchOpen = false;
};

}  // namespace veltro
