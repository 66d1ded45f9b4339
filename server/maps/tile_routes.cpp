/*
 * Answers tile requests with a PNG computed from the tile's column and row, with nothing stored.
 * The route checks the zoom first, since it sets how many columns and rows exist, and numbers out
 * of range are answered as not found.
 */
#include "maps/tile_routes.h"

#include "http/api_error.h"
#include "http/router.h"

#include <QBuffer>
#include <QImage>

namespace veltro::server {

namespace {
constexpr int kTileSize = 256;

// The limit is exclusive: 20 for the zoom allows 0 to 19.
int checkedNumber(const QString& text, int limit) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value >= limit) throw notFound(QStringLiteral("no such tile"));
    return value;
}

// Land in alternating shades with a grid of streets, so that neighbouring tiles tell apart.
QByteArray drawTile(int column, int row) {
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    // A checkerboard: tile 3,4 has the odd sum 7 and its neighbour 4,4 the even sum 8, so their
    // shades differ.
    const QRgb land = (column + row) % 2 == 0 ? qRgb(0xee, 0xea, 0xdf) : qRgb(0xe4, 0xee, 0xdc);
    const QRgb street = qRgb(0xff, 0xff, 0xff);
    const QRgb edge = qRgb(0xc8, 0xc3, 0xb6);
    for (int y = 0; y < kTileSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < kTileSize; ++x) {
            // Streets are 6 pixels wide and start at 0, 64, 128 and 192. As 256 is a multiple of
            // 64, the grid runs on evenly into the next tile.
            const bool onStreet = (x % 64) < 6 || (y % 64) < 6;
            // The edge is tested first because column 0 and row 0 also lie on a street.
            line[x] = x == 0 || y == 0 ? edge : onStreet ? street : land;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}
}  // namespace

void registerTileRoutes(Router& router) {
    router.add("GET", "/tiles/{}/{}/{}", [](HttpRequest& req) {
        if (req.header("user-agent").trimmed().isEmpty())
            throw ApiError(403, QStringLiteral("no_user_agent"),
                           QStringLiteral("tiles need a User-Agent"));
        const int zoom = checkedNumber(req.args[0], 20);
        // Zoom 3 gives 8 columns and rows, 0 to 7. The highest zoom, 19, gives 524288, well within
        // an int.
        const int count = 1 << zoom;
        const int column = checkedNumber(req.args[1], count);
        QString last = req.args[2];
        if (!last.endsWith(QLatin1String(".png"))) throw notFound(QStringLiteral("no such tile"));
        last.chop(4);
        const int row = checkedNumber(last, count);
        HttpResponse response = HttpResponse::bytes("image/png", drawTile(column, row));
        // A day in seconds; a tile depends on nothing but its numbers, so a cached copy does not
        // go stale.
        response.headers.append(
            qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=86400")));
        return response;
    });
}

}  // namespace veltro::server
