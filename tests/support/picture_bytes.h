#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace veltro::test {

// A PNG of `size` pixels all of `colour`.
QByteArray plainPngOf(QSize size, QColor colour = QColor(40, 160, 90));

// A valid PNG of `size` RGBA pixels, every one of them zero, made without holding its pixels: a
// few megabytes can claim gigabytes. The height must be a multiple of ten.
QByteArray zeroPngOf(QSize size);

}  // namespace veltro::test
