#pragma once

#include "features/conversation/ui/messages/message_list_ports.h"

#include <QMetaProperty>
#include <QPointer>

class QPropertyAnimation;
class QQuickItem;

namespace veltro {

// The geometry of a QML ListView laid out bottom to top, whose delegates carry their model row
// in the property "itemRow". Offsets are measured from the newest end (the bottom).
class ListViewGeometry : public MessageListGeometry {
public:
    explicit ListViewGeometry(QQuickItem* view);
    ~ListViewGeometry() override;

    bool hasPosition() const override;
    double offset() const override;
    double extent() const override;
    bool isBuilt(int row) const override;
    QList<int> rowsOnScreen() const override;
    void reveal(int row, double alignment, int animationMs) override;
    void moveTo(double offset, int animationMs) override;

private:
    double number(const QMetaProperty& property) const;
    // contentY at the bottom of the content.
    double bottomContentY() const;
    QQuickItem* itemAt(int row) const;

    QPointer<QQuickItem> m_view;
    QPointer<QPropertyAnimation> m_animation;
    // Found once: looked up by name, they took a sixth of every scrolled frame's relayout.
    QMetaProperty m_contentY, m_originY, m_contentHeight, m_count, m_contentItem;
};

}  // namespace veltro
