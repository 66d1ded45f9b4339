/*
 * Tracks the gallery's current page, its vertical drag and its closing. The page follows the
 * initial index until the pager first reports a position and follows the pager after that;
 * m_pagerMoved marks the switch and is not reset.
 */
#include "features/conversation/ui/gallery/media_gallery_state.h"

#include <algorithm>
#include <cmath>

namespace veltro {

void MediaGalleryState::setCount(int count) {
    count = std::max(0, count);
    if (count == m_count) return;
    m_count = count;
    emit countChanged();
    const int current = m_current;
    // An initial index set before the count is known is kept unclamped and applied again here:
    // index 3 gives page 0 while the count is 0, and page 3 once it is 5.
    setCurrent(clampedIndex(m_pagerMoved ? m_current : m_initialIndex));
    // setCurrent() reports the counter only when the page changes, but "2 / 5" must also become "2
    // / 6" when just the count does.
    if (current == m_current) emit counterChanged();
}

void MediaGalleryState::setInitialIndex(int index) {
    if (index == m_initialIndex) return;
    m_initialIndex = index;
    emit initialIndexChanged();
    if (!m_pagerMoved) setCurrent(clampedIndex(index));
}

QString MediaGalleryState::counterText() const {
    if (m_count == 0) return {};
    return QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_count);
}

qreal MediaGalleryState::backgroundOpacity() const {
    // Up and down fade alike: a drag of 100 either way leaves 1 - 100 / 400 = 0.75.
    return std::clamp(1.0 - std::abs(m_dragDy) / kFadeDistance, 0.0, 1.0);
}

void MediaGalleryState::setPagerPosition(qreal pages) {
    if (!std::isfinite(pages)) return;
    m_pagerMoved = true;
    // Halves go to the farther page, as a swipe that reached the middle has passed it.
    setCurrent(clampedIndex(int(std::lround(pages))));
}

void MediaGalleryState::toggleControls() {
    m_showControls = !m_showControls;
    emit showControlsChanged();
}

void MediaGalleryState::dragBy(qreal dy) {
    if (!std::isfinite(dy) || dy == 0) return;
    m_dragDy += dy;
    emit dragDyChanged();
}

void MediaGalleryState::endDrag() {
    // The drag is not set back on this path, so the pages stay where they were released while the
    // gallery closes.
    if (std::abs(m_dragDy) > kDismissDistance) {
        dismiss();
        return;
    }
    if (m_dragDy == 0) return;
    m_dragDy = 0;
    emit dragDyChanged();
}

void MediaGalleryState::dismiss() {
    if (m_dismissed) return;
    m_dismissed = true;
    emit dismissRequested();
}

int MediaGalleryState::clampedIndex(int index) const {
    return m_count == 0 ? 0 : std::clamp(index, 0, m_count - 1);
}

void MediaGalleryState::setCurrent(int index) {
    if (index == m_current) return;
    m_current = index;
    emit currentChanged();
    emit counterChanged();
}

}  // namespace veltro
