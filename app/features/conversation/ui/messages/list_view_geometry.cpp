#include "features/conversation/ui/messages/list_view_geometry.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace veltro {

namespace {
QMetaProperty propertyOf(const QObject* object, const char* name) {
    if (!object) return {};
    const QMetaObject* type = object->metaObject();
    return type->property(type->indexOfProperty(name));
}
}  // namespace

ListViewGeometry::ListViewGeometry(QQuickItem* view)
    : m_view(view),
      m_contentY(propertyOf(view, "contentY")),
      m_originY(propertyOf(view, "originY")),
      m_contentHeight(propertyOf(view, "contentHeight")),
      m_count(propertyOf(view, "count")),
      m_contentItem(propertyOf(view, "contentItem")) {}

ListViewGeometry::~ListViewGeometry() {
    if (m_animation) m_animation->stop();
}

double ListViewGeometry::number(const QMetaProperty& property) const {
    return m_view ? property.read(m_view).toDouble() : 0.0;
}

bool ListViewGeometry::hasPosition() const {
    return m_view && m_view->window() && m_view->height() > 0 && m_count.read(m_view).toInt() > 0;
}

double ListViewGeometry::bottomContentY() const {
    return number(m_originY) + number(m_contentHeight) - m_view->height();
}

double ListViewGeometry::offset() const {
    if (!m_view) return 0;
    return std::max(0.0, bottomContentY() - number(m_contentY));
}

double ListViewGeometry::extent() const {
    if (!m_view) return 0;
    return std::max(0.0, number(m_contentHeight) - m_view->height());
}

QQuickItem* ListViewGeometry::itemAt(int row) const {
    if (!m_view || row < 0) return nullptr;
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, row));
    return item;
}

bool ListViewGeometry::isBuilt(int row) const {
    return itemAt(row) != nullptr;
}

QList<int> ListViewGeometry::rowsOnScreen() const {
    QList<int> rows;
    if (!m_view || !m_view->window()) return rows;
    const auto* content = m_contentItem.read(m_view).value<QQuickItem*>();
    if (!content) return rows;
    // The part of the list the user sees: inside the list and inside the window, so that
    // delegates kept beyond the list's edges (behind the header or the composer) never count.
    const double windowHeight = m_view->window()->height();
    const double listTop = std::max(0.0, m_view->mapToScene(QPointF(0, 0)).y());
    const double listBottom =
        std::min(windowHeight, m_view->mapToScene(QPointF(0, m_view->height())).y());
    // Measured in the content's own coordinates, where the rows lie unscaled: one mapping per
    // call instead of one per row, as this runs on every scrolled frame.
    const double top = content->mapFromScene(QPointF(0, listTop)).y();
    const double bottom = content->mapFromScene(QPointF(0, listBottom)).y();
    const QMetaObject* rowType = nullptr;
    int rowProperty = -1;
    for (QQuickItem* item : content->childItems()) {
        if (!item->isVisible() || item->height() <= 0) continue;
        if (item->y() >= bottom || item->y() + item->height() <= top) continue;
        if (item->metaObject() != rowType) {
            rowType = item->metaObject();
            rowProperty = rowType->indexOfProperty("itemRow");
        }
        if (rowProperty < 0) continue;
        // A delegate whose row was just removed still stands there until the list lays out
        // again, with no row (-1).
        const int row = rowType->property(rowProperty).read(item).toInt();
        if (row >= 0) rows.append(row);
    }
    return rows;
}

void ListViewGeometry::reveal(int row, double alignment, int animationMs) {
    QQuickItem* item = itemAt(row);
    if (!item) return;
    // The item's distance from the newest end of the content.
    const double itemOffset =
        number(m_originY) + number(m_contentHeight) - (item->y() + item->height());
    const double room = std::max(0.0, m_view->height() - item->height());
    moveTo(itemOffset - alignment * room, animationMs);
}

void ListViewGeometry::moveTo(double offset, int animationMs) {
    if (!m_view) return;
    const double target = bottomContentY() - std::clamp(offset, 0.0, extent());
    if (m_animation) m_animation->stop();
    if (animationMs <= 0) {
        m_contentY.write(m_view, target);
        return;
    }
    auto* animation = new QPropertyAnimation(m_view, "contentY", m_view);
    animation->setDuration(animationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    // Rows measured on the way move the content under the animation: at its end the same
    // distance from the newest end is taken again, so that a move to the bottom ends there.
    QObject::connect(animation, &QAbstractAnimation::finished, m_view, [this, offset] {
        if (m_view) m_contentY.write(m_view, bottomContentY() - std::clamp(offset, 0.0, extent()));
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace veltro
