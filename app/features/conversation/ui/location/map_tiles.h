#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <vector>

namespace veltro {

// Web Mercator arithmetic of the location bubble's small map: 256-pixel tiles numbered by
// column and row from the top left of the world at each zoom level.
inline constexpr int kMapTileSize = 256;

// The point's position in the world's pixels at `zoom` (latitude clamped to the projection's
// limits).
QPointF worldPixel(double lat, double lon, int zoom);

struct MapTile {
    int zoom = 0;
    int column = 0;  // wrapped into the world
    int row = 0;
    QPointF topLeft;  // where it goes in the view
    friend bool operator==(const MapTile&, const MapTile&) = default;
};

// The tiles that cover a view of `size` centred on the point, with their places in it.
std::vector<MapTile> tilesCovering(double lat, double lon, int zoom, QSizeF size);

// The address of one tile from a template with "{z}", "{x}" and "{y}".
QUrl tileAddress(const QString& tileTemplate, int zoom, int column, int row);

// The number in the shortest decimal form that reads back to the same value, with at least one
// digit after the point (55.0, 37.6173).
QString shortestDecimal(double value);

// The web map's page for the point: the origin, "/maps/?ll=lon,lat&z=16&pt=lon,lat"; empty
// without an origin.
QString webMapLink(const QUrl& origin, double lat, double lon);

}  // namespace veltro
