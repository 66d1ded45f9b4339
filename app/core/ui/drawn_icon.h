#pragma once

#include "core/ui/painted_picture.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>

#include <memory>

class QSvgRenderer;

namespace veltro {

// An icon the icon font lacks, drawn from the app's own picture of it
// (app/core/ui/icons/<name>.svg, one colour) in `color`. `available` tells whether there is a
// picture of that name; without one the item draws nothing, so Icon.qml can hold one for every name
// and fall back to the font.
class DrawnIcon : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool available READ available NOTIFY nameChanged)
public:
    explicit DrawnIcon(QQuickItem* parent = nullptr);
    ~DrawnIcon() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool available() const { return m_picture != nullptr; }

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    std::unique_ptr<QSvgRenderer> m_picture;
};

}  // namespace veltro
