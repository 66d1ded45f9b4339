/*
 * Presents the tray's attachments to QML as a flat list. The owner hands over the whole list on
 * each change, and setItems() decides from the local ids whether the rows can stay or must be
 * rebuilt, so a progress step does not recreate the delegates.
 */
#include "features/conversation/ui/attachments/media_draft_model.h"

#include <QUrl>

#include <algorithm>

namespace veltro {

namespace {
// Compares length and order too: ids 1, 2 against 2, 1 or against 1, 2, 3 are different, and both
// lead to a reset.
bool sameIds(const QList<DraftAttachment>& a, const QList<DraftAttachment>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const DraftAttachment& x, const DraftAttachment& y) { return x.localId == y.localId; });
}

QString statusWord(DraftStatus status) {
    switch (status) {
        case DraftStatus::uploading:
            return QStringLiteral("uploading");
        case DraftStatus::ready:
            return QStringLiteral("ready");
        case DraftStatus::error:
            return QStringLiteral("error");
    }
    // Reached only by a value outside the enum; the cases above name their words without a
    // default.
    return {};
}
}  // namespace

void MediaDraftModel::setItems(QList<DraftAttachment> items) {
    if (sameIds(items, m_items)) {
        // The ids match, but progress, status or paths may differ, so the new list is stored all
        // the same.
        m_items = std::move(items);
        // No roles are named, so views reread all of them for rows 0 to size - 1. For an empty
        // list that last row would be -1, hence the check.
        if (!m_items.isEmpty()) emit dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int MediaDraftModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MediaDraftModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const DraftAttachment& item = m_items.at(index.row());
    const bool video = item.media.kind == QLatin1String("video");
    switch (role) {
        case LocalIdRole:
            return item.localId;
        case SourceRole: {
            // The thumbnail, else the main file; a video without one has no picture.
            const QString path =
                item.media.thumbPath.value_or(video ? QString() : item.media.localPath);
            return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
        }
        case VideoRole:
            return video;
        case StatusRole:
            return statusWord(item.status);
        case ProgressRole:
            return item.progress;
    }
    return {};
}

QHash<int, QByteArray> MediaDraftModel::roleNames() const {
    return {{LocalIdRole, "localId"},
            {SourceRole, "source"},
            {VideoRole, "video"},
            {StatusRole, "status"},
            {ProgressRole, "progress"}};
}

}  // namespace veltro
