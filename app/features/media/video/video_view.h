#pragma once

#include "core/ui/painted_picture.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>

namespace veltro {

class VideoRenderer;

// Shows one video, scaled to cover the item and cropped (or, with `contain`, whole inside it),
// optionally mirrored (a call's own preview) and with rounded corners. It tells the renderer
// the width it shows the video at, so frames come already scaled to it.
class VideoView : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/media/video/video_renderer.h")
    Q_PROPERTY(
        veltro::VideoRenderer* renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
    Q_PROPERTY(bool mirrored MEMBER m_mirrored NOTIFY lookChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY lookChanged)
    Q_PROPERTY(bool contain MEMBER m_contain NOTIFY lookChanged)
    // Frames taken from the renderer so far.
    Q_PROPERTY(int framesShown READ framesShown NOTIFY framesShownChanged)
public:
    explicit VideoView(QQuickItem* parent = nullptr);
    ~VideoView() override;

    VideoRenderer* renderer() const { return m_renderer; }
    void setRenderer(VideoRenderer* renderer);
    int framesShown() const { return m_framesShown; }

    void paint(QPainter* painter) override;

    // The part of a frame of `frameSize` that covers `target` with the frame's aspect kept.
    static QRectF coverSource(QSizeF frameSize, QSizeF target);
    // Where a frame of `frameSize` stands inside `target`, whole, its aspect kept, centred.
    static QRectF containTarget(QSizeF frameSize, QSizeF target);

signals:
    void rendererChanged();
    void lookChanged();
    void framesShownChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void takeFrame();
    void tellShownWidth();

    QPointer<VideoRenderer> m_renderer;
    QImage m_frame;
    bool m_mirrored = false;
    bool m_contain = false;
    qreal m_radius = 0;
    int m_framesShown = 0;
};

}  // namespace veltro
