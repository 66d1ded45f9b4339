#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/attachments/media_draft_model.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

namespace veltro {

class MediaDraftController;
class MediaProviders;

// The attachment tray above the composer of one chat: its items with their uploads, removal,
// retry, picking more, and the album send that empties it. The tray itself belongs to the chat
// (MediaProviders::mediaDraft) and is there again when the chat is reopened.
class MediaDraftTrayState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(QAbstractItemModel* items READ items CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit MediaDraftTrayState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr, MediaProviders* media = nullptr,
                                 QObject* parent = nullptr);

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QAbstractItemModel* items() { return &m_model; }
    int count() const { return m_model.rowCount(); }

    Q_INVOKABLE void remove(const QString& localId);
    Q_INVOKABLE void retry(const QString& localId);
    // The add tile: more photos and videos into the tray.
    Q_INVOKABLE void pickMore();
    // Sends the tray as it is now and empties it: one message per item in tray order, sharing a
    // group id from two items on; the caption (when not empty) and the reply (a seq, or
    // undefined) go with the first. A ready item goes with its attachment id, any other is
    // uploaded by the outbox.
    Q_INVOKABLE void sendAlbum(const QString& caption, const QVariant& replyToSeq);

signals:
    void chatIdChanged();
    void countChanged();
    // The album is queued: the input takes the focus again and the list goes to the bottom.
    void albumSent();

private:
    void attach() override;
    void follow();
    QCoro::Task<> runSendAlbum(QString caption, std::optional<qint64> replyToSeq);
    QCoro::Task<> runPickMore();

    QPointer<MediaProviders> m_media;
    QString m_chatId;
    std::shared_ptr<MediaDraftController> m_tray;
    MediaDraftModel m_model;
};

}  // namespace veltro
