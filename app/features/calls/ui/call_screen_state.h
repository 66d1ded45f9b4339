#pragma once

#include "features/calls/data/call_state.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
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
class VideoRenderer;
struct Chat;
template <class T>
class AsyncValue;

// What the call overlay shows of the signed-in user's call, and its actions. A service exists
// only while someone is signed in, so nobody signed in sees no call.
class CallScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("features/media/video/video_renderer.h")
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
    // The own camera and the peer's video; each is shown only while it has a stream, and only
    // in a video call.
    Q_PROPERTY(veltro::VideoRenderer* localVideo READ localVideo NOTIFY changed)
    Q_PROPERTY(veltro::VideoRenderer* remoteVideo READ remoteVideo NOTIFY changed)
    Q_PROPERTY(bool showsLocalVideo READ showsLocalVideo NOTIFY changed)
    Q_PROPERTY(bool showsRemoteVideo READ showsRemoteVideo NOTIFY changed)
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
    VideoRenderer* localVideo() const;
    VideoRenderer* remoteVideo() const;
    bool showsLocalVideo() const;
    bool showsRemoteVideo() const;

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
    void useService(CallService* service);
    void onState(const CallState& state);
    void watchChat();

    QPointer<CallsProviders> m_providers;
    QPointer<CallService> m_service;
    QList<QMetaObject::Connection> m_serviceConnections;
    CallState m_state;
    std::shared_ptr<AsyncValue<std::optional<Chat>>> m_chat;
    QString m_chatId;
};

}  // namespace veltro
