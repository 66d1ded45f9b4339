#pragma once

#include "features/conversation/ui/location/map_tiles.h"

#include <QNetworkRequest>
#include <QQuickAsyncImageProvider>
#include <QString>

class QQmlEngine;

namespace veltro {

// The location map's tiles ("image://maptile/z/x/y"), fetched from the tile server's template
// with the map's own User-Agent and shared through the engine's picture cache.
class MapTileProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString kName = QStringLiteral("maptile");
    static inline const QByteArray kUserAgent = QByteArrayLiteral("VeltroMap (ru.dravik.veltro)");

    explicit MapTileProvider(QString tileTemplate);

    // Adds the provider to the engine once, with the tile server of its screen services.
    static void ensureInstalled(QQmlEngine& engine);

    static QString sourceFor(const MapTile& tile);
    static QNetworkRequest requestFor(const QString& tileTemplate, int zoom, int column, int row);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    QString m_template;
};

}  // namespace veltro
