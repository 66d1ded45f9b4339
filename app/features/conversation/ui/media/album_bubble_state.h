#pragma once

#include "features/chats/data/message.h"
#include "features/conversation/ui/media/media_bubble_values.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

namespace veltro {

// What an album's grid shows (`AlbumBubbleState`): its columns and rows, the tiles of the first
// 9 items with the hidden count on the last one, the caption, and the gallery a tapped tile
// opens.
class AlbumBubbleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The album's MessageRecords, oldest first.
    Q_PROPERTY(QVariantList messages READ messages WRITE setMessages NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    // The most tiles an album shows.
    Q_PROPERTY(int maxTiles READ maxTiles CONSTANT)
    // The grid's `maxTiles` slots: the MessageRecords of the first `tileCount` items, then nulls;
    // the grid keeps its slots from one album to the next instead of making tiles anew. A new
    // album shown in `shownIn`'s window reaches its tiles after the next frame (`tilesPending`
    // meanwhile): a list rebinding a reused row lays it out in the frame it scrolls in, and its
    // nine tiles' pictures come a frame later anyway.
    Q_PROPERTY(QVariantList tileMessages READ tileMessages NOTIFY tilesChanged)
    Q_PROPERTY(bool tilesPending READ tilesPending NOTIFY tilesPendingChanged)
    Q_PROPERTY(QQuickItem* shownIn READ shownIn WRITE setShownIn NOTIFY shownInChanged)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY changed)
    // The items not shown, counted on the last shown tile.
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
public:
    using QObject::QObject;

    QVariantList messages() const { return m_records; }
    void setMessages(const QVariantList& messages);
    int columns() const;
    int rows() const;
    QVariantList tileMessages() const { return m_tileMessages; }
    bool tilesPending() const { return m_tilesPending; }
    QQuickItem* shownIn() const { return m_shownIn; }
    void setShownIn(QQuickItem* item);
    int tileCount() const;
    int hiddenCount() const;
    int maxTiles() const { return int(kAlbumMaxTiles); }
    QString caption() const;

    // For a tap on the tile of the message numbered `seq`: {"items": mediaGalleryItem values,
    // "index"}, or an empty map when no item can be shown.
    Q_INVOKABLE QVariantMap galleryFor(qint64 seq) const;

signals:
    void changed();
    void tilesChanged();
    // Apart from the tiles' own signal: the cover going up must not make nine tiles read their
    // unchanged messages again in the frame the row is laid out.
    void tilesPendingChanged();
    void shownInChanged();

private:
    void fillTiles();

    QVariantList m_records;
    QList<Message> m_messages;
    QVariantList m_tileMessages;
    QPointer<QQuickItem> m_shownIn;
    QMetaObject::Connection m_tilesWaiting;
    bool m_tilesPending = false;
};

}  // namespace veltro
