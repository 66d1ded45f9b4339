/*
 * Serves map tiles to QML images. sourceFor writes a tile's zoom, column and row into an image
 * address, and requestImageResponse reads them back from the id, fills them into the tile server's
 * template and starts the fetch. Both must keep the same order of the three numbers.
 */
#include "features/conversation/ui/location/map_tile_provider.h"

#include "core/ui/screen_services.h"
#include "features/media/network_picture.h"
#include "features/media/pictures/picture_decoding.h"

#include <QQmlEngine>

namespace veltro {

MapTileProvider::MapTileProvider(QString tileTemplate) : m_template(std::move(tileTemplate)) {}

void MapTileProvider::ensureInstalled(QQmlEngine& engine) {
    // The first installation wins: later calls change nothing, so the template it was given stays
    // for this engine.
    if (engine.imageProvider(kName)) return;
    const ScreenServices* services = nullptr;
    // If the lookup throws a logic_error, the provider is still installed, but with an empty
    // template, and every tile request is then refused.
    try {
        services = &ScreenServices::of(&engine);
    } catch (const std::logic_error&) {
    }
    // The engine takes ownership of the provider.
    engine.addImageProvider(
        kName, new MapTileProvider(services ? services->mapSources().tileTemplate : QString()));
}

QString MapTileProvider::sourceFor(const MapTile& tile) {
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(kName)
        .arg(tile.zoom)
        .arg(tile.column)
        .arg(tile.row);
}

QNetworkRequest MapTileProvider::requestFor(const QString& tileTemplate, int zoom, int column,
                                            int row) {
    QNetworkRequest request(tileAddress(tileTemplate, zoom, column, row));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    return request;
}

QQuickImageResponse* MapTileProvider::requestImageResponse(const QString& id,
                                                           const QSize& requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    bool ok = parts.size() == 3 && !m_template.isEmpty();
    int numbers[3] = {0, 0, 0};
    // The parts are read only when there are exactly three, and the first one that is not a number
    // ends the loop with ok false.
    for (int i = 0; ok && i < 3; ++i) numbers[i] = parts[i].toInt(&ok);
    // A bad id or no tile server: an empty request, which the fetch refuses.
    const QNetworkRequest request =
        ok ? requestFor(m_template, numbers[0], numbers[1], numbers[2]) : QNetworkRequest();
    return fetchNetworkPicture(request, [requestedSize](const QByteArray& bytes, QString& error) {
        // A tile is shown at its own size; a server that sends a larger picture is scaled down
        // while decoding, never decoded whole.
        const QSize limit =
            requestedSize.isValid() ? requestedSize : QSize(kMapTileSize, kMapTileSize);
        return decodePictureAtSize(bytes, limit, PictureFit::contain, error);
    });
}

}  // namespace veltro
