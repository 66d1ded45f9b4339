#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QQuickWindow;

namespace veltro::test {

// The contrast ratio of two opaque colours by the relative luminance of the web's accessibility
// guidelines: from 1 (equal) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

struct TextContrast {
    QString text;
    QString key;        // the nearest objectName up the item tree
    QColor foreground;  // the text's colour laid over what it is drawn on
    QColor background;  // the colour most of the text's area has without the text
    double ratio = 0;
};

// Measures every text the window shows and a user can act on or read: each visible, enabled
// text, text field, placeholder and text edit inside the window and its clipping parents. The
// background is read from the window drawn once with every measured text made transparent.
// While a dialog is open only its texts count, the window behind it being dimmed. Texts inside an
// item whose objectName is in `exempt` are left out.
QList<TextContrast> measureTextContrast(QQuickWindow& window, const QStringList& exempt = {});

}  // namespace veltro::test
