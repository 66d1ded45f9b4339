#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/composer/composer_state.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class MediaStorage;
class VoiceRecorder;

// What a voice message goes through. Made from QML, the state takes a recorder of its own over
// the platform's audio recording, the media folder and the session's synchronisation service; a
// test hands in its own.
struct VoiceMessageServices {
    std::shared_ptr<VoiceRecorder> recorder;
    std::shared_ptr<MediaStorage> storage;
    std::function<QCoro::Task<>(QString chatId, QString path, qint64 durationMs, qint64 sizeBytes,
                                std::optional<qint64> replyToSeq)>
        sendVoice;
};

struct VoiceRecordingSettings {
    std::chrono::milliseconds tick{1000};  // each tick adds a second to the shown time
    qint64 shortestSentMs = 500;           // shorter recordings are dropped
};

// The voice message of one open chat: the microphone starts the recorder, the recording bar
// replaces the input row while it runs (with the time shown, advanced by a ticker), and the bar
// sends the recording or discards it. A recording shorter than half a second is dropped; one
// that is sent is written into the media folder and queued with the composer's reply target.
// Closing the screen discards a running recording.
class VoiceRecordingState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // The screen's composer, whose reply target a sent recording takes.
    Q_PROPERTY(
        veltro::ComposerState* composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // The time the bar shows, in whole seconds, and as "m:ss".
    Q_PROPERTY(int recordElapsed READ recordElapsed NOTIFY recordElapsedChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY recordElapsedChanged)
public:
    explicit VoiceRecordingState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr,
                                 VoiceMessageServices voiceServices = {},
                                 VoiceRecordingSettings settings = {}, QObject* parent = nullptr);
    // Discards a running recording and lets go of the recorder.
    ~VoiceRecordingState() override;

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    ComposerState* composer() const { return m_composer; }
    void setComposer(ComposerState* composer);
    bool recording() const { return m_recording; }
    int recordElapsed() const { return m_recordElapsed; }
    QString elapsedText() const { return formatElapsed(m_recordElapsed); }

    // The microphone button.
    Q_INVOKABLE void startVoice();
    // The bar's send button.
    Q_INVOKABLE void stopAndSendVoice();
    // The bar's discard button.
    Q_INVOKABLE void cancelVoice();

    // Minutes, ":" and the seconds in two digits: "0:00", "1:05", "12:30".
    static QString formatElapsed(int seconds);

signals:
    void chatIdChanged();
    void composerChanged();
    void recordingChanged();
    void recordElapsedChanged();
    // A voice message went out: the list moves to its newest message.
    void sentToBottom();

private:
    QCoro::Task<> runStart();
    QCoro::Task<> runStopAndSend();
    QCoro::Task<> runCancel();
    void setRecording(bool recording);
    void tick();

    VoiceMessageServices m_services;
    VoiceRecordingSettings m_settings;
    QString m_chatId;
    QPointer<ComposerState> m_composer;
    bool m_recording = false;
    // A start, a stop or a cancel is on its way: the buttons wait for it.
    bool m_busy = false;
    int m_recordElapsed = 0;
    QTimer m_recordTicker;
};

}  // namespace veltro
