#pragma once

#include "core/async/owner_guard.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/media/picked_media.h"
#include "features/media/upload_item.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace veltro {

class MediaPicker;
class MediaProviders;
class MediaUrlCache;
class UploadService;

// The avatar of a group or a channel for its administrator: picks a photo, uploads it, sets it
// as the chat's avatar and writes the new key into the stored chat, so that the tile, the header
// and the information screen show it at once. One change at a time (`busy`).
class EditableChatAvatarState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
public:
    struct Media {
        std::shared_ptr<MediaPicker> picker;
        std::shared_ptr<UploadService> uploads;
        std::shared_ptr<MediaUrlCache> urls;
    };

    explicit EditableChatAvatarState(ScreenServices* services = nullptr,
                                     ChatsProviders* chats = nullptr, Media media = {},
                                     QObject* parent = nullptr);

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);

    // Ignored while a change runs; a cancelled pick sends nothing.
    Q_INVOKABLE void pick();

signals:
    void chatIdChanged();

private:
    static QCoro::Task<void> change(QPointer<ChatsProviders> chats, Media media, OwnerGuard avatar,
                                    QString chatId);

    QString m_chatId;
    Media m_media;
};

}  // namespace veltro
