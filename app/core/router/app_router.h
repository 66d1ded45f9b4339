#pragma once

#include "core/router/routes.h"
#include "core/security/app_lock_state.h"
#include "core/session/auth_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

#include <functional>

namespace veltro {

// Maps locations to screens and keeps the user on the screens the session allows. It holds a
// stack of pages (location and extra value); the top page is shown. The redirect runs after
// every navigation and whenever `refresh` is called (the authentication or lock state changed).
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through Services.router")
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(bool inShell READ inShell NOTIFY changed)
    // The top-level screen (the shell for shell routes), its arguments and identity.
    Q_PROPERTY(QUrl screen READ screen NOTIFY changed)
    Q_PROPERTY(QVariantMap screenArguments READ screenArguments NOTIFY changed)
    Q_PROPERTY(QString screenKey READ screenKey NOTIFY changed)
    // Inside the shell: the inner screen, its arguments and its page key ("chat-<id>").
    Q_PROPERTY(QUrl innerScreen READ innerScreen NOTIFY changed)
    Q_PROPERTY(QVariantMap innerArguments READ innerArguments NOTIFY changed)
    Q_PROPERTY(QString innerKey READ innerKey NOTIFY changed)
    // The page key of the shell page that the inner screen is shown over (the page below it, when
    // the inner screen covers it); empty when the inner screen replaces what the shell showed.
    Q_PROPERTY(QString coveredKey READ coveredKey NOTIFY changed)
public:
    using AuthReader = std::function<AuthState()>;
    using LockReader = std::function<AppLockState()>;

    // Starts at `initialLocation` ("/" and an empty text mean "/splash").
    Router(AuthReader auth, LockReader lock,
           const QString& initialLocation = QStringLiteral("/splash"), QObject* parent = nullptr);

    QString location() const;
    QString path() const;
    int depth() const { return int(m_pages.size()); }
    bool inShell() const { return m_match.has_value() && m_match->inShell; }
    QUrl screen() const;
    QVariantMap screenArguments() const;
    QString screenKey() const;
    QUrl innerScreen() const;
    QVariantMap innerArguments() const;
    QString innerKey() const;
    QString coveredKey() const;

    // Replaces the pages with one.
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Adds a page above the current one.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Removes the top page; false (nothing changes) when it is the only one.
    Q_INVOKABLE bool pop();
    Q_INVOKABLE bool canPop() const { return m_pages.size() > 1; }

public slots:
    // Re-evaluates the redirect at the current location.
    void refresh();

signals:
    void changed();

private:
    struct Page {
        QString location;
        QVariant extra;
    };
    void settle();

    AuthReader m_auth;
    LockReader m_lock;
    QList<Page> m_pages;
    std::optional<RouteMatch> m_match;
};

}  // namespace veltro
