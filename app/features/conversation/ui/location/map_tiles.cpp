/*
 * Places a geographic point in the square pixel world of the Web Mercator projection, finds the
 * tiles that cover a view centred on it, and writes tile and web map addresses. At a given zoom
 * the world is kMapTileSize * 2^zoom pixels wide and high, with x growing eastwards from longitude
 * -180 and y growing southwards from the northern limit.
 */
#include "features/conversation/ui/location/map_tiles.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <numbers>

namespace veltro {

namespace {
// Beyond this latitude the projection runs to infinity; the square world ends here.
constexpr double kMaxLatitude = 85.05112878;
}  // namespace

// Latitude 0, longitude 0 at zoom 1 is the middle of a world two tiles wide, so x and y both equal
// kMapTileSize. Latitude is clamped but longitude is not: beyond 180 degrees x runs past the
// world's edge.
QPointF worldPixel(double lat, double lon, int zoom) {
    const double world = kMapTileSize * std::ldexp(1.0, zoom);
    const double latRad = std::clamp(lat, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (lon + 180.0) / 360.0 * world;
    const double y = (1.0 - std::asinh(std::tan(latRad)) / std::numbers::pi) / 2.0 * world;
    return {x, y};
}

std::vector<MapTile> tilesCovering(double lat, double lon, int zoom, QSizeF size) {
    std::vector<MapTile> tiles;
    if (size.isEmpty()) return tiles;
    const QPointF centre = worldPixel(lat, lon, zoom);
    const double left = centre.x() - size.width() / 2;
    const double top = centre.y() - size.height() / 2;
    // Tiles per side; the shift needs a zoom from 0 to 30 to give a positive int.
    const int count = 1 << zoom;
    const int firstColumn = int(std::floor(left / kMapTileSize));
    // Rounding up and taking one off leaves out a tile that the view merely touches: a right edge
    // at exactly 2 tiles gives column 1.
    const int lastColumn = int(std::ceil((left + size.width()) / kMapTileSize)) - 1;
    const int firstRow = int(std::floor(top / kMapTileSize));
    const int lastRow = int(std::ceil((top + size.height()) / kMapTileSize)) - 1;
    // The world does not repeat vertically, so rows outside it are skipped and that part of the
    // view gets no tile.
    for (int row = std::max(0, firstRow); row <= std::min(count - 1, lastRow); ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Columns go round the world: with 4 tiles per side, column -1 becomes 3. The position
            // below uses the unwrapped column, which keeps the tile beside its neighbour.
            const int wrapped = ((column % count) + count) % count;
            tiles.push_back({zoom, wrapped, row,
                             QPointF(column * kMapTileSize - left, row * kMapTileSize - top)});
        }
    }
    return tiles;
}

QUrl tileAddress(const QString& tileTemplate, int zoom, int column, int row) {
    QString address = tileTemplate;
    address.replace(QLatin1String("{z}"), QString::number(zoom))
        .replace(QLatin1String("{x}"), QString::number(column))
        .replace(QLatin1String("{y}"), QString::number(row));
    return QUrl(address);
}

QString shortestDecimal(double value) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole numbers get a decimal part, so 37 is written "37.0".
    if (!text.contains(QLatin1Char('.'))) text += QLatin1String(".0");
    return text;
}

QString webMapLink(const QUrl& origin, double lat, double lon) {
    if (origin.isEmpty()) return {};
    // Longitude comes first in the link: latitude 55.75, longitude 37 give "37.0,55.75".
    const QString point = shortestDecimal(lon) + QLatin1Char(',') + shortestDecimal(lat);
    QString base = origin.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1String("/maps/?ll=") + point + QLatin1String("&z=16&pt=") + point;
}

}  // namespace veltro
