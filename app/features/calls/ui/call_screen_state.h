#pragma once

#include "features/calls/data/call_state.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class CallService;
class CallsProviders;
struct Chat;
template <class T>
class AsyncValue;

// What the call overlay shows of the signed-in user's call, and its actions. A service exists
// only while someone is signed in, so nobody signed in sees no call.
class CallScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The call screen covers the window: outgoing, incoming, connecting or active.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "outgoing", "incoming", "connecting", "active" or "" otherwise.
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString peerName READ peerName NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool video READ video NOTIFY changed)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY changed)
    Q_PROPERTY(bool camOff READ camOff NOTIFY changed)
public:
    // QML finds the providers of its engine; a test passes them.
    explicit CallScreenState(CallsProviders* providers = nullptr, QObject* parent = nullptr);
    ~CallScreenState() override;

    void classBegin() override;
    void componentComplete() override {}

    bool shown() const;
    QString phase() const;
    QString peerName() const;
    QString initial() const;
    QString statusText() const;
    bool video() const { return m_state.video; }
    bool micMuted() const { return m_state.micMuted; }
    bool camOff() const { return m_state.camOff; }

    // "mm:ss", minutes with at least two digits.
    static QString elapsedText(std::chrono::milliseconds elapsed);

    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void hangup();
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void toggleCam();
    Q_INVOKABLE void switchCamera();

signals:
    void changed();

private:
    void follow();
    void onState(const CallState& state);
    void watchChat();

    QPointer<CallsProviders> m_providers;
    QPointer<CallService> m_service;
    QMetaObject::Connection m_serviceConnection;
    CallState m_state;
    std::shared_ptr<AsyncValue<std::optional<Chat>>> m_chat;
    QString m_chatId;
};

}  // namespace veltro
