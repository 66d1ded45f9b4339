#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>

class QTextDocument;

namespace veltro {

// Gives every line of a text field's document the height `lineHeight` (logical pixels), which
// TextArea and TextEdit have no property for: `TextLineHeight { document: field.textDocument;
// lineHeight: 1.3 * field.font.pixelSize }`. Blocks the document gains later (a new text put in,
// a pasted paragraph) get it too. The glyphs sit where the text layout puts a line of that
// height: the room it adds goes mostly above them.
class TextLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal lineHeight);

signals:
    void documentChanged();
    void lineHeightChanged();

private:
    // Sets the height on the blocks from `position` to `position + length` that lack it, as part
    // of the edit that made them, so that an undo takes both back together.
    void apply(int position, int length);
    QTextDocument* text() const;

    QPointer<QQuickTextDocument> m_document;
    qreal m_lineHeight = 0;
    QMetaObject::Connection m_changes;
    bool m_applying = false;
};

}  // namespace veltro
