#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/composer/composer_state.h"
#include "features/conversation/ui/poll/poll_draft.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace veltro {

class MediaProviders;

// The operations behind the attach menu's rows for one chat: photos and videos into the tray, a
// file and a round video sent at once (the file takes the composer's text as its caption; both
// take the reply target), the current location or a live one, and a poll. A poll goes to the
// synchronisation service, which sends it only over a live connection: a poll that could not
// be sent (also offline) is reported, as nothing of it stays in the chat. Whatever waits for a
// dialog drops its result when the menu has gone meanwhile.
class AttachMenuState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // The screen's composer, whose text and reply target the sends take.
    Q_PROPERTY(
        veltro::ComposerState* composer READ composer WRITE setComposer NOTIFY composerChanged)
public:
    explicit AttachMenuState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             MediaProviders* media = nullptr, QObject* parent = nullptr);

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    ComposerState* composer() const { return m_composer; }
    void setComposer(ComposerState* composer);

    // "media": photos and videos into the tray, where they upload while the user writes.
    Q_INVOKABLE void pickIntoDraft();
    // "file": one document of any type, sent with the composer's text as its caption.
    Q_INVOKABLE void pickAndSendFile();
    // "video_note": a round video chosen from disk.
    Q_INVOKABLE void recordVideoNote();
    // "once": the current position as a location message.
    Q_INVOKABLE void shareLocation();
    // "live15", "live60", "live480": a live location for that many minutes.
    Q_INVOKABLE void startLiveLocation(int minutes);
    // Sends the poll; `pollSent` follows once the server has it, while this menu still exists.
    Q_INVOKABLE void createPoll(const veltro::PollDraft& draft);

signals:
    void chatIdChanged();
    void composerChanged();
    void pollSent();
    // Something went out: the list moves to its newest message.
    void sentToBottom();

private:
    QCoro::Task<> runPickIntoDraft();
    QCoro::Task<> runPickAndSendFile();
    QCoro::Task<> runRecordVideoNote();
    QCoro::Task<> runShareLocation();
    QCoro::Task<> runStartLiveLocation(int minutes);
    std::optional<qint64> takeReplyTarget();
    void showProgress(const QString& text) const;

    QPointer<MediaProviders> m_media;
    QPointer<ComposerState> m_composer;
    QString m_chatId;
};

}  // namespace veltro
