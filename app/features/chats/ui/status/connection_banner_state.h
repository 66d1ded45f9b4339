#pragma once

#include "core/ws/ws_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>

#include <chrono>
#include <optional>

namespace veltro {

class ChatsProviders;
class ScreenServices;

// Whether the "Подключение…" bar shows (`ConnectionBannerState`): only once the connection has
// been missing for the grace period, so that short reconnections stay invisible, and hidden at
// once when it is up again or the application returns to the foreground. Each banner keeps
// its own timer; a destroyed banner's pending grace period dies with it.
class ConnectionBannerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // From QML: the grace period, the connection state and the return to the foreground come
    // from the engine's chat providers and screen services once the element is complete.
    explicit ConnectionBannerState(QObject* parent = nullptr);
    // Tests: driven through `observe` and `appResumed`.
    explicit ConnectionBannerState(std::chrono::milliseconds grace, QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    bool graceRunning() const { return m_grace.isActive(); }

    // The latest connection state; none (nothing heard yet) counts as not connected.
    void observe(std::optional<WsState> latest);
    // The application came back to the foreground: the bar hides, and a connection still
    // missing starts a new grace period.
    void appResumed();

    // Listens to `chats`' connection state (starting from its current one) and to `services`'
    // return to the foreground; either may be null.
    void attach(ChatsProviders* chats, ScreenServices* services);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void shownChanged();

private:
    void onGraceOver();
    void setShown(bool shown);
    bool connected() const { return m_latest == WsState::connected; }

    QTimer m_grace;
    std::optional<WsState> m_latest;
    bool m_shown = false;
};

}  // namespace veltro
