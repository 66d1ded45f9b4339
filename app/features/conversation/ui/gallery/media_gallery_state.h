#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veltro {

// What the gallery's frame shows around its pages: which page is current (the pager's position
// taken to the nearest page, so the counter turns as soon as a swipe passes the middle), the
// counter's text, whether the controls are shown, and the vertical drag that moves the pages
// and fades the black behind them, closing the gallery when released far enough.
class MediaGalleryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    // Where the gallery opens; `current` starts there.
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY initialIndexChanged)
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY counterChanged)
    Q_PROPERTY(bool counterShown READ counterShown NOTIFY countChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
    Q_PROPERTY(qreal dragDy READ dragDy NOTIFY dragDyChanged)
    Q_PROPERTY(qreal backgroundOpacity READ backgroundOpacity NOTIFY dragDyChanged)
    // Set once the gallery asked to close; later requests are ignored.
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY dismissRequested)
public:
    // A drag released farther than this closes the gallery.
    static constexpr qreal kDismissDistance = 120;
    // The black behind the pages is gone at this distance.
    static constexpr qreal kFadeDistance = 400;

    using QObject::QObject;

    int count() const { return m_count; }
    void setCount(int count);
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index);
    int current() const { return m_current; }
    QString counterText() const;
    bool counterShown() const { return m_count > 1; }
    bool showControls() const { return m_showControls; }
    qreal dragDy() const { return m_dragDy; }
    qreal backgroundOpacity() const;
    bool dismissed() const { return m_dismissed; }

    // The pager's position in pages (0 at the first page, 1.5 halfway to the third).
    Q_INVOKABLE void setPagerPosition(qreal pages);
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void dragBy(qreal dy);
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void dismiss();

signals:
    void countChanged();
    void initialIndexChanged();
    void currentChanged();
    // The counter's text changed (the current page or the count).
    void counterChanged();
    void showControlsChanged();
    void dragDyChanged();
    void dismissRequested();

private:
    int clampedIndex(int index) const;
    void setCurrent(int index);

    int m_count = 0;
    int m_initialIndex = 0;
    int m_current = 0;
    bool m_showControls = true;
    qreal m_dragDy = 0;
    bool m_dismissed = false;
    bool m_pagerMoved = false;
};

}  // namespace veltro
