#pragma once

#include <QQuickItem>
#include <QString>

namespace veltro {

// One part a painted bubble draws (its time, a tick, the sender's name, the text...), as an
// empty item under the part's key as objectName, over the place where it is drawn, with the
// text it shows: the parts can be found, read and clicked like items while the bubble draws
// them all in one picture. It draws nothing and takes no input.
class BubbleMark : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    BubbleMark(const QString& key, QQuickItem* parent) : QQuickItem(parent) {
        setObjectName(key);
        setVisible(false);
    }

    QString text() const { return m_text; }

    // Shows the mark over `rect` with `text`, under `key`; hides it when `shown` is false.
    void place(bool shown, const QRectF& rect = {}, const QString& text = {}) {
        setVisible(shown);
        if (!shown) return;
        setPosition(rect.topLeft());
        setSize(rect.size());
        if (text != m_text) {
            m_text = text;
            emit textChanged();
        }
    }
    void rename(const QString& key) {
        if (objectName() != key) setObjectName(key);
    }

signals:
    void textChanged();

private:
    QString m_text;
};

// The message text's mark, which also tells how it was laid out.
class TextMark : public BubbleMark {
    Q_OBJECT
    Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY textChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY textChanged)
public:
    using BubbleMark::BubbleMark;

    bool hasLinks() const { return m_hasLinks; }
    int lineCount() const { return m_lineCount; }
    void describe(bool hasLinks, int lineCount) {
        if (hasLinks == m_hasLinks && lineCount == m_lineCount) return;
        m_hasLinks = hasLinks;
        m_lineCount = lineCount;
        emit textChanged();
    }

private:
    bool m_hasLinks = false;
    int m_lineCount = 0;
};

}  // namespace veltro
