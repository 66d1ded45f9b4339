/*
 * Turns a list of MessageRecords into the counts, caption, tile slots and gallery an album bubble
 * binds to. setMessages replaces the whole album and announces it, so grid sizes and caption
 * follow at once, while the tile slots are refilled by fillTiles, either directly or after the
 * window's next frame. Until that refill the slots still hold the previous album.
 */
#include "features/conversation/ui/media/album_bubble_state.h"

#include "core/ui/after_next_frame.h"
#include "features/chats/providers/qml_records.h"

#include <QQuickWindow>

namespace veltro {

void AlbumBubbleState::setMessages(const QVariantList& messages) {
    // A hidden album view is handed its empty list again on every change of its bubble.
    if (messages.isEmpty() && m_records.isEmpty()) return;
    m_records.clear();
    m_messages.clear();
    // Values of another type are left out of both lists, so an index means the same item in
    // m_records and m_messages.
    for (const QVariant& value : messages) {
        if (value.metaType() != QMetaType::fromType<MessageRecord>()) continue;
        m_records.append(value);
        m_messages.append(value.value<MessageRecord>().message());
    }
    emit changed();
    QQuickWindow* window = m_shownIn ? m_shownIn->window() : nullptr;
    if (!window) {
        fillTiles();
        return;
    }
    // One wait serves several album changes: the callback reads the members when it runs, so it
    // fills in the latest album.
    if (m_tilesPending) return;
    m_tilesPending = true;
    m_tilesWaiting = afterNextFrame(*window, this, [this] { fillTiles(); });
    emit tilesPendingChanged();
}

// Setting the item does not refill tiles; the next setMessages reads its window.
void AlbumBubbleState::setShownIn(QQuickItem* item) {
    if (item == m_shownIn) return;
    m_shownIn = item;
    emit shownInChanged();
}

void AlbumBubbleState::fillTiles() {
    const bool wasPending = m_tilesPending;
    m_tilesPending = false;
    // A direct fill can overtake a wait still running, for example once the item has left its
    // window; disconnecting keeps the old callback from filling again.
    QObject::disconnect(m_tilesWaiting);
    m_tilesWaiting = {};
    m_tileMessages.clear();
    // The list keeps maxTiles entries whatever the album's size: 4 items give 4 records and 5 null
    // values.
    for (int i = 0; i < maxTiles(); ++i)
        m_tileMessages.append(i < tileCount() ? m_records.at(i) : QVariant());
    emit tilesChanged();
    if (wasPending) emit tilesPendingChanged();
}

int AlbumBubbleState::columns() const {
    return albumGrid(m_messages.size()).columns;
}

int AlbumBubbleState::rows() const {
    return albumGrid(m_messages.size()).rows;
}

int AlbumBubbleState::tileCount() const {
    return int(albumGrid(m_messages.size()).shown);
}

int AlbumBubbleState::hiddenCount() const {
    return int(albumGrid(m_messages.size()).hidden);
}

QString AlbumBubbleState::caption() const {
    return albumCaptionOf(m_messages);
}

QVariantMap AlbumBubbleState::galleryFor(qint64 seq) const {
    const GalleryOpening opening = albumGallery(m_messages, seq);
    if (opening.items.isEmpty()) return {};
    return {{QStringLiteral("items"), galleryItemsToVariant(opening.items)},
            {QStringLiteral("index"), opening.index}};
}

}  // namespace veltro
