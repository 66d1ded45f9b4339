#pragma once

#include "features/chats/providers/qml_records.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>

namespace veltro {

class MediaProviders;
class TransientMessages;

namespace platform {
class AudioPlayer;
class AudioPlayback;
}  // namespace platform

// A voice message's player: the play and pause button, the progress and the time. The recording
// always streams from the attachment's signed address; the player is made on the first press
// and released with the view, so the next view of the message starts from the beginning.
class VoiceBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The ring stands in for the button: the message is pending or a playback is being prepared.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
public:
    struct Services {
        MediaProviders* media = nullptr;              // the signed addresses
        platform::AudioPlayback* playback = nullptr;  // null: the media providers' plug-in
        TransientMessages* messages = nullptr;        // the bar for failures; null: none shown
    };

    explicit VoiceBubbleState(QObject* parent = nullptr);
    VoiceBubbleState(Services services, QObject* parent = nullptr);
    ~VoiceBubbleState() override;

    void classBegin() override;
    void componentComplete() override {}

    const MessageRecord& message() const { return m_message; }
    void setMessage(const MessageRecord& message);

    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    bool busy() const;
    qint64 position() const { return m_position; }
    // What the time and the bar are measured against: the player's duration once known, else
    // the message's.
    qint64 total() const;
    double progress() const;
    QString timeText() const;

    Q_INVOKABLE void toggle();

    // 0:07, 12:05.
    static QString formatDuration(qint64 ms);

signals:
    void changed();

private:
    qint64 messageDuration() const;
    bool ensurePlayer();
    QCoro::Task<void> playFromStart(QString attachmentId);

    Services m_services;
    MessageRecord m_message;
    std::unique_ptr<platform::AudioPlayer> m_player;
    bool m_playing = false;
    bool m_loading = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;  // the player's, 0 until it reports one
};

}  // namespace veltro
