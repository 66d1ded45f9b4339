/*
 * Keeps a list of picked media and runs one detached upload for each item, writing progress and
 * outcome back into the list. Each upload carries the item's local id and an attempt number, and
 * m_attempts records which attempt currently counts for an id. All results go through update,
 * which ignores an attempt that is no longer current; this is how remove, clear and retry disown a
 * running upload without stopping it.
 */
#include "features/media/drafts/media_draft_controller.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace veltro {

namespace {
// The local id doubles as the upload's client message id, so a retry of the same item sends the
// same one.
UploadItem uploadItemOf(const DraftAttachment& item) {
    const PickedMedia& media = item.media;
    UploadItem upload;
    upload.clientMsgId = item.localId;
    upload.kind = media.kind;
    upload.localPath = media.localPath;
    upload.thumbPath = media.thumbPath;
    upload.mime = media.mime;
    upload.width = media.width;
    upload.height = media.height;
    upload.size = media.size;
    upload.durationMs = media.durationMs;
    upload.thumbSize = media.thumbSize;
    return upload;
}
}  // namespace

MediaDraftController::MediaDraftController(std::shared_ptr<UploadService> uploads, QObject* parent)
    : QObject(parent), m_uploads(std::move(uploads)) {}

void MediaDraftController::addAll(const QList<PickedMedia>& media) {
    if (media.isEmpty()) return;
    QList<DraftAttachment> added;
    for (const PickedMedia& picked : media) {
        // The members left out take their defaults: uploading, progress 0 and no attachment id.
        added.append(DraftAttachment{QUuid::createUuid().toString(QUuid::WithoutBraces), picked});
    }
    m_items.append(added);
    emit itemsChanged();
    // Uploads start after the items are listed and announced, because a coroutine runs at once up
    // to its first suspension and may already report a result that update must find an item for.
    // The loop walks the separate list, so changes to m_items made meanwhile do not disturb it.
    for (const DraftAttachment& item : added) startUpload(item);
}

void MediaDraftController::remove(const QString& localId) {
    const auto removed =
        std::remove_if(m_items.begin(), m_items.end(),
                       [&](const DraftAttachment& item) { return item.localId == localId; });
    if (removed == m_items.end()) return;
    m_items.erase(removed, m_items.end());
    // Without an entry the lookup in update yields 0, a number no attempt has since counting
    // starts at 1, so late answers fall away.
    m_attempts.remove(localId);
    emit itemsChanged();
}

void MediaDraftController::retry(const QString& localId) {
    const auto found =
        std::find_if(m_items.begin(), m_items.end(),
                     [&](const DraftAttachment& item) { return item.localId == localId; });
    if (found == m_items.end()) return;
    found->status = DraftStatus::uploading;
    found->progress = 0;
    // Copied before the signal: a slot that changes the list would leave the iterator dangling.
    const DraftAttachment item = *found;
    emit itemsChanged();
    startUpload(item);
}

void MediaDraftController::clear() {
    if (m_items.isEmpty()) return;
    m_items.clear();
    m_attempts.clear();
    emit itemsChanged();
}

void MediaDraftController::startUpload(const DraftAttachment& item) {
    // A retry supersedes the attempt before it: a late answer of the old one changes nothing.
    const quint64 attempt = ++m_nextAttempt;
    m_attempts.insert(item.localId, attempt);
    startDetached(runUpload(item, attempt), [](const QString& error) {
        qCDebug(lcMedia).noquote() << QStringLiteral("draft upload: ") + error;
    });
}

QCoro::Task<> MediaDraftController::runUpload(DraftAttachment item, quint64 attempt) {
    const OwnerGuard tray(this);
    const QString localId = item.localId;
    const std::shared_ptr<UploadService> uploads = m_uploads;
    QPointer<MediaDraftController> self(this);
    // The upload service may call this after the tray is gone, hence the weak pointer instead of a
    // plain this.
    auto onProgress = [self, localId, attempt](double fraction) {
        if (!self) return;
        self->update(localId, attempt, [fraction](DraftAttachment& changed) {
            changed.progress = std::clamp(fraction, 0.0, 1.0);
        });
    };
    std::optional<QString> attachmentId;
    try {
        // Thrown inside the try, so a missing service marks the item as failed like any other
        // upload error.
        if (!uploads) throw std::runtime_error("no upload service");
        attachmentId = co_await uploads->upload(uploadItemOf(item), onProgress);
    } catch (...) {
        qCDebug(lcMedia).noquote() << QStringLiteral("draft upload failed: ") +
                                          describeException(std::current_exception());
    }
    if (tray.gone()) co_return;
    // An upload that threw and one that returned no id look the same here, and both end in the
    // error state.
    if (attachmentId) {
        update(localId, attempt, [&](DraftAttachment& changed) {
            changed.status = DraftStatus::ready;
            changed.progress = 1.0;
            changed.attachmentId = attachmentId;
        });
    } else {
        update(localId, attempt,
               [](DraftAttachment& changed) { changed.status = DraftStatus::error; });
    }
}

template <class Change>
void MediaDraftController::update(const QString& localId, quint64 attempt, Change change) {
    if (m_attempts.value(localId) != attempt) return;
    bool changed = false;
    for (DraftAttachment& item : m_items) {
        if (item.localId != localId) continue;
        change(item);
        changed = true;
    }
    if (changed) emit itemsChanged();
}

}  // namespace veltro
