/*
 * Works out text contrast from pixels for the background and from properties for the text. It
 * first gathers the readable texts of the top layer, then makes them all transparent, grabs the
 * window once, and restores each colour while computing its result. Antialiased glyph edges thus
 * never enter the measurement.
 */
#include "text_contrast.h"

#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

namespace veltro::test {

namespace {

// Turns an 8-bit sRGB channel into linear light from 0 to 1. Values up to 10 take the straight
// part (10/255 is about 0.0392), and from 11 on the power curve applies.
double channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Holds a plain pointer, so the item must stay alive until its colour has been restored.
struct Measured {
    QQuickItem* item;
    QColor original;
    QColor color;  // as drawn: with the opacity of the item and its parents
    QRect area;
    QString key;
};

bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

// Starts with the item itself, so its own name wins over a parent's; without any name the key is
// empty.
QString keyOf(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (!item->objectName().isEmpty()) return item->objectName();
    return QString();
}

bool isExempt(const QQuickItem* item, const QStringList& exempt) {
    for (; item; item = item->parentItem())
        if (exempt.contains(item->objectName())) return true;
    return false;
}

// Opacity multiplies down the tree: 0.5 inside a parent of 0.5 draws at 0.25.
double effectiveOpacity(const QQuickItem* item) {
    double opacity = 1;
    for (; item; item = item->parentItem()) opacity *= item->opacity();
    return opacity;
}

// The part of the item on screen: inside the window and every clipping parent.
QRect visibleArea(const QQuickItem* item, const QSize& window) {
    QRectF area = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->clip()) area &= p->mapRectToScene(p->boundingRect());
    return area.toAlignedRect() & QRect(QPoint(0, 0), window);
}

void collect(QQuickItem* item, const QSize& window, const QStringList& exempt,
             QList<Measured>& out) {
    // Hidden items end the walk for their whole subtree, whereas a skipped text still has its
    // children visited.
    if (!item->isVisible()) return;
    if (isText(item) && item->isEnabled() && !isExempt(item, exempt) &&
        !item->property("text").toString().trimmed().isEmpty()) {
        const QColor original = item->property("color").value<QColor>();
        QColor color = original;
        color.setAlphaF(color.alphaF() * effectiveOpacity(item));
        const QRect area = visibleArea(item, window);
        if (color.alpha() > 0 && area.width() > 1 && area.height() > 1)
            out.append({item, original, color, area, keyOf(item)});
    }
    for (auto* child : item->childItems()) collect(child, window, exempt, out);
}

// The area must lie inside the image and not be empty. On a tie the hash order decides which
// colour wins.
QColor commonest(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) best = it.key(), bestCount = it.value();
    return QColor::fromRgb(best);
}

// Half-transparent black over white gives mid grey, the colour the eye actually compares.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// While a dialog is open, what is to be read is in the layer of dialogs above the dimmed window.
QQuickItem* readableLayer(QQuickWindow& window) {
    for (auto* child : window.contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay") || !child->isVisible()) continue;
        for (auto* popup : child->childItems())
            if (popup->isVisible()) return child;
    }
    return window.contentItem();
}

}  // namespace

// The 0.05 keeps the divisor above zero for black, and taking max and min makes the order of
// arguments irrelevant.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<TextContrast> measureTextContrast(QQuickWindow& window, const QStringList& exempt) {
    QList<Measured> texts;
    collect(readableLayer(window), window.size(), exempt, texts);
    // All texts are hidden before the single grab, so none shows up in another's background.
    for (const auto& t : texts) t.item->setProperty("color", QColor(Qt::transparent));
    QTest::qWait(50);  // let the scene graph draw the change
    const QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // The grab may have more pixels than the window has units: at twice the width, a left edge of
    // 10 becomes 20.
    const double scale = window.width() > 0 ? double(image.width()) / window.width() : 1;
    QList<TextContrast> result;
    for (const auto& t : texts) {
        // Restored before the empty-area check, so a skipped text gets its colour back as well.
        t.item->setProperty("color", t.original);
        const QRect scaled(QPoint(int(t.area.left() * scale), int(t.area.top() * scale)),
                           QSize(int(t.area.width() * scale), int(t.area.height() * scale)));
        const QRect area = scaled & image.rect();
        if (area.isEmpty()) continue;
        const QColor background = commonest(image, area);
        const QColor foreground = over(t.color, background);
        result.append({t.item->property("text").toString(), t.key, foreground, background,
                       contrastRatio(foreground, background)});
    }
    return result;
}

}  // namespace veltro::test
