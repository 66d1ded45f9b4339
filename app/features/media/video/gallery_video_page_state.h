#pragma once

#include "features/media/video/video_renderer.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>

namespace veltro {

class MediaUrlCache;
class PlayingVideo;

namespace platform {
class MediaPlayer;
}

// A video page of the media gallery: where the video comes from (the local file, else the
// attachment's signed address), the player's state as it reports it, the controls' values, and
// playing only while the page is the current one. The owner of the page looks up the local
// paths and hands them over (`localPath`, `thumbPath`), setting `pathsReady` once it knows them;
// the source is opened then, once.
class GalleryVideoPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString attachmentId MEMBER m_attachmentId NOTIFY inputsChanged)
    Q_PROPERTY(QString localPath MEMBER m_localPath NOTIFY inputsChanged)
    Q_PROPERTY(QString thumbPath MEMBER m_thumbPath NOTIFY inputsChanged)
    Q_PROPERTY(bool pathsReady READ pathsReady WRITE setPathsReady NOTIFY inputsChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY inputsChanged)

    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)  // "" while none
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(veltro::VideoRenderer* renderer READ renderer NOTIFY changed)
public:
    struct Services {
        platform::MediaPlayer* mediaPlayer = nullptr;
        std::shared_ptr<MediaUrlCache> urls;
    };

    // QML finds the media services of its engine; a test passes them.
    explicit GalleryVideoPageState(QObject* parent = nullptr);
    GalleryVideoPageState(Services services, QObject* parent = nullptr);
    ~GalleryVideoPageState() override;

    void classBegin() override;
    void componentComplete() override;

    bool pathsReady() const { return m_pathsReady; }
    void setPathsReady(bool ready);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    bool playing() const { return m_playing; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    double progress() const;
    QString positionText() const { return formatTime(m_position); }
    QString durationText() const { return formatTime(m_duration); }
    VideoRenderer* renderer() const;

    Q_INVOKABLE void togglePlay();
    // The slider is being dragged to `value` (0..1): the position follows it.
    Q_INVOKABLE void dragTo(double value);
    // The slider was let go at `value`.
    Q_INVOKABLE void seek(double value);

    // 00:07, 12:05 under an hour; 1:02:05 from an hour on.
    static QString formatTime(qint64 ms);

signals:
    void inputsChanged();
    void changed();

private:
    void startOnce();
    void start();
    QCoro::Task<void> openSource(QString localPath, QString attachmentId);
    void fail();

    Services m_services;
    QString m_attachmentId;
    QString m_localPath;
    QString m_thumbPath;
    bool m_pathsReady = true;
    bool m_active = false;
    bool m_complete = false;
    bool m_started = false;

    std::unique_ptr<PlayingVideo> m_video;
    bool m_ready = false;
    QString m_error;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

}  // namespace veltro
