#include "features/conversation/ui/media/album_bubble_state.h"

#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/media/media_bubble_values.h"

namespace veltro {

void AlbumBubbleState::setMessages(const QVariantList& messages) {
    m_records.clear();
    m_messages.clear();
    for (const QVariant& value : messages) {
        if (value.metaType() != QMetaType::fromType<MessageRecord>()) continue;
        m_records.append(value);
        m_messages.append(value.value<MessageRecord>().message());
    }
    emit changed();
}

int AlbumBubbleState::columns() const { return albumGrid(m_messages.size()).columns; }

int AlbumBubbleState::rows() const { return albumGrid(m_messages.size()).rows; }

QVariantList AlbumBubbleState::tiles() const {
    const AlbumGrid grid = albumGrid(m_messages.size());
    QVariantList tiles;
    for (qsizetype i = 0; i < grid.shown; ++i) {
        const bool last = i == grid.shown - 1;
        tiles.append(QVariantMap{{QStringLiteral("message"), m_records.at(i)},
                                 {QStringLiteral("extraCount"), last ? int(grid.hidden) : 0}});
    }
    return tiles;
}

QString AlbumBubbleState::caption() const { return albumCaptionOf(m_messages); }

QVariantMap AlbumBubbleState::galleryFor(qint64 seq) const {
    const GalleryOpening opening = albumGallery(m_messages, seq);
    if (opening.items.isEmpty()) return {};
    return {{QStringLiteral("items"), galleryItemsToVariant(opening.items)},
            {QStringLiteral("index"), opening.index}};
}

}  // namespace veltro
