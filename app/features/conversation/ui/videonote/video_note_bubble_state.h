#pragma once

#include "features/chats/providers/qml_records.h"
#include "features/media/video/video_renderer.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>

namespace veltro {

class ChatsProviders;
class MediaProviders;
class MediaUrlCache;
class PlayingVideo;

namespace platform {
class MediaPlayer;
}

// A round video message: it plays at once, muted and repeating, from the local file when one is
// known and from the signed address otherwise; a tap switches the sound once the first frame's
// size has come. Every failure is silent: the placeholder stays. The player is made with the
// view and released with it.
class VideoNoteBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY messageChanged)
    // The duration pill's text; "" shows no pill.
    Q_PROPERTY(QString durationText READ durationText NOTIFY messageChanged)
    Q_PROPERTY(veltro::VideoRenderer* renderer READ renderer NOTIFY changed)
public:
    struct Services {
        ChatsProviders* chats = nullptr;  // the local paths
        platform::MediaPlayer* mediaPlayer = nullptr;
        std::shared_ptr<MediaUrlCache> urls;
    };

    explicit VideoNoteBubbleState(QObject* parent = nullptr);
    VideoNoteBubbleState(Services services, QObject* parent = nullptr);
    ~VideoNoteBubbleState() override;

    void classBegin() override;
    void componentComplete() override {}

    const MessageRecord& message() const { return m_message; }
    void setMessage(const MessageRecord& message);

    bool ready() const { return m_ready; }
    bool muted() const { return m_muted; }
    bool pending() const;
    QString durationText() const;
    VideoRenderer* renderer() const;
    // Whether the start has run (it runs once per view).
    bool started() const { return m_started; }

    // The view's first frame is out: find the source and start playing, once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleSound();

    // The seconds taken to the nearest whole (halves away from zero) as 0:07, 1:00.
    static QString formatDuration(qint64 ms);

signals:
    void messageChanged();
    void changed();

private:
    QCoro::Task<void> play();

    Services m_services;
    MessageRecord m_message;
    std::unique_ptr<PlayingVideo> m_video;
    bool m_ready = false;
    bool m_muted = true;
    bool m_started = false;
};

}  // namespace veltro
