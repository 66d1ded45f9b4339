#pragma once

#include "features/media/drafts/draft_attachment.h"
#include "features/media/upload_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

namespace veltro {

// The attachment tray of one chat: photos and videos waiting for the album send, each already
// uploading. Items can be removed (their upload runs on, its result is dropped) and retried;
// uploads run side by side and their progress and results reach their item by local id. The
// tray outlives the chat screen.
class MediaDraftController : public QObject {
    Q_OBJECT
public:
    explicit MediaDraftController(std::shared_ptr<UploadService> uploads,
                                  QObject* parent = nullptr);

    const QList<DraftAttachment>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

    // Appends one uploading item per media, in order, then starts their uploads.
    void addAll(const QList<PickedMedia>& media);
    void remove(const QString& localId);
    // Uploads the item again from the start; nothing for an unknown id.
    void retry(const QString& localId);
    void clear();

signals:
    void itemsChanged();

private:
    void startUpload(const DraftAttachment& item);
    QCoro::Task<> runUpload(DraftAttachment item, quint64 attempt);
    // Changes the item with that id when it is still there and still on that upload attempt.
    template <class Change>
    void update(const QString& localId, quint64 attempt, Change change);

    std::shared_ptr<UploadService> m_uploads;
    QList<DraftAttachment> m_items;
    QHash<QString, quint64> m_attempts;  // local id -> its current upload attempt
    quint64 m_nextAttempt = 0;
};

}  // namespace veltro
