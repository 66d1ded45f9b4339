/*
 * Keeps one fixed line height on the blocks of a text document. A new document, a new height and
 * the document's own contentsChange signal all lead to apply, which looks over a range of blocks
 * and merges the height in only if one of them lacks it. The setters pass the range 0, -1 for the
 * whole document, an edit only the part it added.
 */
#include "core/ui/text_line_height.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace veltro {

void TextLineHeight::setDocument(QQuickTextDocument* document) {
    if (document == m_document) return;
    disconnect(m_changes);
    m_document = document;
    if (QTextDocument* doc = text()) {
        m_changes = connect(doc, &QTextDocument::contentsChange, this,
                            [this](int position, int, int added) { apply(position, added); });
    }
    emit documentChanged();
    apply(0, -1);
}

void TextLineHeight::setLineHeight(qreal lineHeight) {
    if (qFuzzyCompare(lineHeight, m_lineHeight)) return;
    m_lineHeight = lineHeight;
    emit lineHeightChanged();
    apply(0, -1);
}

QTextDocument* TextLineHeight::text() const {
    return m_document ? m_document->textDocument() : nullptr;
}

void TextLineHeight::apply(int position, int length) {
    QTextDocument* doc = text();
    if (!doc || m_lineHeight <= 0 || m_applying) return;
    const QTextBlock first = doc->findBlock(position);
    // The block after an edit may be invalid when the reported range runs past the end; the loop
    // below then stops at the last valid block, and the cursor falls back to the last one.
    const QTextBlock last = length < 0 ? doc->lastBlock() : doc->findBlock(position + length);
    const auto fits = [this](const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        return format.lineHeightType() == QTextBlockFormat::FixedHeight &&
               qFuzzyCompare(format.lineHeight(), m_lineHeight);
    };
    bool needed = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        needed = needed || !fits(block);
        if (block == last) break;
    }
    // Returning here leaves the undo history alone when the blocks already fit.
    if (!needed) return;
    // The merge makes the document emit contentsChange again, and the flag turns that nested call
    // back. It stays set until endEditBlock has returned, since the signal comes when the edit
    // block closes.
    m_applying = true;
    QTextCursor cursor(doc);
    cursor.joinPreviousEditBlock();
    cursor.setPosition(first.position());
    cursor.setPosition(last.isValid() ? last.position() : doc->lastBlock().position(),
                       QTextCursor::KeepAnchor);
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    m_applying = false;
}

}  // namespace veltro
