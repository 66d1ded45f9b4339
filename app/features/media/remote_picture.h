#pragma once

#include "core/ui/deferred_source.h"
#include "features/media/media_address.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QUrl>

namespace veltro {

// The picture of an attachment from its signed addresses, as an Image loads it
// (`RemotePicture`): the thumbnail when `preferThumb` and there is one, else the full picture,
// asked for once the view `shownIn` has a size, at that size on its screen (`sourceSize`), and
// handed on in the frame after it is known (`source`, see DeferredSource). One object works out
// what a chain of bindings did per view: a list scrolling an album in rebinds nine of them in
// one frame.
class RemotePicture : public MediaAddress {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* shownIn READ shownIn WRITE setShownIn NOTIFY shownInChanged)
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)  // "cover" or "contain"
    Q_PROPERTY(bool preferThumb READ preferThumb WRITE setPreferThumb NOTIFY preferThumbChanged)
    // Raised by a retry, so that a picture that failed is not taken from the cache.
    Q_PROPERTY(int attempt READ attempt WRITE setAttempt NOTIFY attemptChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY sourceSizeChanged)
    // An attachment whose addresses failed or came without the picture asked for. Not before an
    // attachment is set: a view not filled yet has not failed. Told after the address's own
    // change, whose bindings are woken before this object hears of it.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)
public:
    explicit RemotePicture(QObject* parent = nullptr);

    QQuickItem* shownIn() const { return m_shownIn; }
    void setShownIn(QQuickItem* item);
    QString fit() const { return m_fit; }
    void setFit(const QString& fit);
    bool preferThumb() const { return m_preferThumb; }
    void setPreferThumb(bool prefer);
    int attempt() const { return m_attempt; }
    void setAttempt(int attempt);
    QUrl source() const { return m_deferred.source(); }
    QSize sourceSize() const { return m_sourceSize; }
    bool unavailable() const { return m_unavailable; }

    void componentComplete() override;

signals:
    void shownInChanged();
    void fitChanged();
    void preferThumbChanged();
    void attemptChanged();
    void sourceChanged();
    void sourceSizeChanged();
    void unavailableChanged();

private:
    QUrl chosenUrl() const;
    void addressChanged();
    void viewChanged();
    void refreshWanted();
    void refreshSourceSize();

    QPointer<QQuickItem> m_shownIn;
    QString m_fit = QStringLiteral("cover");
    bool m_preferThumb = true;
    int m_attempt = 0;
    QSize m_sourceSize;
    QUrl m_picture;     // the signed address chosen
    QUrl m_pictureFor;  // the signed address `m_wanted` was made for
    QUrl m_wanted;      // its picture's address, made once per address, fit and attempt
    bool m_unavailable = false;
    bool m_resizeQueued = false;
    DeferredSource m_deferred;
    QMetaObject::Connection m_widthChanged, m_heightChanged, m_windowChanged;
};

}  // namespace veltro
