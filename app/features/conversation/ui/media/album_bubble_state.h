#pragma once

#include "features/chats/data/message.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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
    // One map per shown tile: "message" (a MessageRecord) and "extraCount".
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
public:
    using QObject::QObject;

    QVariantList messages() const { return m_records; }
    void setMessages(const QVariantList& messages);
    int columns() const;
    int rows() const;
    QVariantList tiles() const;
    QString caption() const;

    // For a tap on the tile of the message numbered `seq`: {"items": mediaGalleryItem values,
    // "index"}, or an empty map when no item can be shown.
    Q_INVOKABLE QVariantMap galleryFor(qint64 seq) const;

signals:
    void changed();

private:
    QVariantList m_records;
    QList<Message> m_messages;
};

}  // namespace veltro
