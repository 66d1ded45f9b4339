#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

namespace veltro {

// A picture's source handed on in the frame after the one in which it was asked for, so that a
// row scrolled into a list asks for its pictures after the frame that rebinds and lays it out,
// not inside it. The picture is decoded off the UI thread either way and shows a frame later at
// most. A new source empties the last one at once, so a reused row never shows the picture of
// the row it was before; an empty source, and any source while `shownIn` has no window, pass at
// once.
class DeferredSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl wanted READ wanted WRITE setWanted NOTIFY wantedChanged)
    Q_PROPERTY(QQuickItem* shownIn READ shownIn WRITE setShownIn NOTIFY shownInChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
public:
    explicit DeferredSource(QObject* parent = nullptr);

    QUrl wanted() const { return m_wanted; }
    void setWanted(const QUrl& wanted);
    QQuickItem* shownIn() const { return m_shownIn; }
    void setShownIn(QQuickItem* item);
    QUrl source() const { return m_source; }

signals:
    void wantedChanged();
    void shownInChanged();
    void sourceChanged();

private:
    void setSource(const QUrl& source);
    void handOnAfterNextFrame();

    QUrl m_wanted;
    QUrl m_source;
    QPointer<QQuickItem> m_shownIn;
    QMetaObject::Connection m_waiting;
};

}  // namespace veltro
