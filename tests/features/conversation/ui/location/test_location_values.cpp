// The location bubble's arithmetic and words: which tiles cover the preview and where, the web
// map link's numbers, the live badge's time left, the map sources' checks and the tile request.
#include "core/config/map_sources.h"
#include "features/conversation/ui/location/live_remaining.h"
#include "features/conversation/ui/location/map_tile_provider.h"
#include "features/conversation/ui/location/map_tiles.h"

#include <QTest>

using namespace veltro;

using Tiles = std::vector<MapTile>;
Q_DECLARE_METATYPE(Tiles)

namespace {
// Puts the tiles in one line of text, so that a failed comparison prints them readably and their
// order is compared too. Two fixed decimals hide floating-point noise below a hundredth of a
// pixel.
QString describe(const Tiles& tiles) {
    QStringList parts;
    for (const MapTile& t : tiles) {
        parts << QStringLiteral("%1/%2/%3@%4,%5")
                     .arg(t.zoom)
                     .arg(t.column)
                     .arg(t.row)
                     .arg(t.topLeft.x(), 0, 'f', 2)
                     .arg(t.topLeft.y(), 0, 'f', 2);
    }
    return parts.join(QLatin1Char(' '));
}
}  // namespace

// Qt Test runs a slot once for each row added by the slot of the same name plus "_data". Columns
// are fetched by name, so a renamed slot or column must be renamed on both sides.
class TestLocationValues : public QObject {
    Q_OBJECT
private slots:
    void tilesCoveringThePreview_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("expected");
        // At zoom 1 the world is 512 pixels wide, so the point lies at (256, 256) and the 240 by
        // 160 preview starts at (136, 176). Tile 0/0 therefore sits at (-136, -176) and the next
        // ones 256 pixels further on, at 120 and 80.
        QTest::newRow("null island, four tiles meet at the centre")
            << 0.0 << 0.0 << 1
            << "1/0/0@-136.00,-176.00 1/1/0@120.00,-176.00 1/0/1@-136.00,80.00 1/1/1@120.00,80.00";
        // The point is 2.62 pixels into column 19808, so the preview reaches left into column
        // 19807. Its height spans 12.42 to 172.42 of the 256 pixels of row 10243, so one row is
        // enough.
        QTest::newRow("the demo's square at the bubble's zoom")
            << 55.7558 << 37.6173 << 15
            << "15/19807/10243@-138.62,-12.42 15/19808/10243@117.38,-12.42";
        // The point is on the world's right edge, x = 256. The second tile would be column 1,
        // which zoom 0 does not have: its number wraps to 0 while its place stays at 120.
        QTest::newRow("across the antimeridian the columns wrap")
            << 0.0 << 180.0 << 0 << "0/0/0@-136.00,-48.00 0/0/0@120.00,-48.00";
        // Latitude 89 lies beyond the Web Mercator square, which ends near 85.05, and is held at
        // the edge, y = 0. The upper 80 pixels of the preview stay without tiles, as rows do not
        // wrap.
        QTest::newRow("near the pole the world ends: no rows above it")
            << 89.0 << 0.0 << 0 << "0/0/0@-8.00,80.00";
    }
    void tilesCoveringThePreview() {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, zoom);
        QFETCH(QString, expected);
        QCOMPARE(describe(tilesCovering(lat, lon, zoom, QSizeF(240, 160))), expected);
    }

    void tileAddressAndRequest() {
        const QString tiles = QStringLiteral("https://tiles.example/base/{z}/{x}/{y}.png");
        // The order is zoom, column, row; the column fills {x} and the row {y}. Swapped, they
        // would still make a well-formed address, but of another place.
        const QNetworkRequest request = MapTileProvider::requestFor(tiles, 15, 19807, 10243);
        QCOMPARE(request.url(),
                 QUrl(QStringLiteral("https://tiles.example/base/15/19807/10243.png")));
        QCOMPARE(request.rawHeader("User-Agent"), QByteArray("VeltroMap (ru.dravik.veltro)"));
        QCOMPARE(MapTileProvider::sourceFor({15, 19807, 10243, {}}),
                 QStringLiteral("image://maptile/15/19807/10243"));
    }

    void shortestDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number keeps one digit after the point") << 55.0 << "55.0";
        QTest::newRow("as many digits as it takes") << 37.6173 << "37.6173";
        // The sum is not the double nearest to 0.3, so it takes 17 digits to read the same value
        // back.
        QTest::newRow("no rounding to fewer digits") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -122.4194 << "-122.4194";
        QTest::newRow("tiny numbers without an exponent") << 0.0000001 << "0.0000001";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void shortestDecimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Inside the class the plain name finds this slot, which takes no arguments, so the
        // function under test needs its namespace.
        QCOMPARE(veltro::shortestDecimal(value), text);
    }

    void webMapLink_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("link");
        QTest::newRow("longitude first")
            << "https://maps.example" << 55.75 << 37.6
            << "https://maps.example/maps/?ll=37.6,55.75&z=16&pt=37.6,55.75";
        QTest::newRow("whole degrees and a port")
            << "http://127.0.0.1:8080" << 55.0 << -3.0
            << "http://127.0.0.1:8080/maps/?ll=-3.0,55.0&z=16&pt=-3.0,55.0";
        // An empty origin goes through the parser as well, so this row covers both steps: nothing
        // parsed, then no link.
        QTest::newRow("no origin, no link") << "" << 55.75 << 37.6 << "";
    }
    void webMapLink() {
        QFETCH(QString, origin);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, link);
        QCOMPARE(veltro::webMapLink(MapSources::parseWebMapOrigin(origin), lat, lon), link);
    }

    void remainingAndBadge_data() {
        QTest::addColumn<qint64>("leftMs");  // -1: no expiry
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("badge");
        QTest::newRow("half a minute") << qint64(30'000) << "<1 мин"
                                       << "В эфире · <1 мин";
        // 14 minutes 59 seconds: minutes are cut off, not rounded up.
        QTest::newRow("fourteen minutes") << qint64(14 * 60'000 + 59'000) << "14 мин"
                                          << "В эфире · 14 мин";
        QTest::newRow("just an hour") << qint64(60 * 60'000) << "1 ч 0 мин"
                                      << "В эфире · 1 ч 0 мин";
        QTest::newRow("74 minutes") << qint64(74 * 60'000 + 5'000) << "1 ч 14 мин"
                                    << "В эфире · 1 ч 14 мин";
        // A passed end gives no remaining text, the same as having no end, and the badge then
        // drops the dot and the time.
        QTest::newRow("passed") << qint64(-1'000) << ""
                                << "В эфире";
        QTest::newRow("no end") << qint64(-1) << ""
                                << "В эфире";
    }
    void remainingAndBadge() {
        QFETCH(qint64, leftMs);
        QFETCH(QString, remaining);
        QFETCH(QString, badge);
        // A fixed moment instead of the clock, so the time left is exactly the row's number.
        const DateTime now = *DateTime::fromMillis(qint64(1'800'000'000'000));
        // -1 is the mark for no expiry, so a row cannot use it for an end one millisecond ago; the
        // passed row uses -1000.
        const std::optional<DateTime> end =
            leftMs == -1 ? std::nullopt : DateTime::fromMillis(now.millis() + leftMs);
        QCOMPARE(liveRemainingText(end, now), remaining);
        QCOMPARE(liveBadgeText(true, remaining), badge);
        // Once the sharing is over, the time left no longer matters, even where the row still has
        // some.
        QCOMPARE(liveBadgeText(false, remaining), QStringLiteral("Трансляция окончена"));
    }

    void mapSourcesChecks_data() {
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<bool>("tilesAccepted");
        QTest::addColumn<QString>("webMap");
        QTest::addColumn<QString>("webMapOrigin");
        // The web map's address is reduced to its origin, without the final slash, because the
        // link adds its own path beginning with "/maps/".
        QTest::newRow("good") << "https://t.example/{z}/{x}/{y}.png" << true
                              << "https://maps.example/"
                              << "https://maps.example";
        QTest::newRow("loopback http")
            << "http://127.0.0.1:9/tiles/{z}/{x}/{y}.png" << true << "http://127.0.0.1:9"
            << "http://127.0.0.1:9";
        QTest::newRow("other schemes refused")
            << "file:///tmp/{z}/{x}/{y}.png" << false << "javascript:alert(1)"
            << "";
        // The web map column checks a second rule here: an address with a path is refused, not cut
        // down to its origin.
        QTest::newRow("path must end in the tile pattern")
            << "https://t.example/{z}/{x}/{y}.jpg" << false << "https://maps.example/maps"
            << "";
        QTest::newRow("no credentials in addresses")
            << "https://me:pw@t.example/{z}/{x}/{y}.png" << false << "https://me:pw@maps.example"
            << "";
    }
    void mapSourcesChecks() {
        QFETCH(QString, tiles);
        QFETCH(bool, tilesAccepted);
        QFETCH(QString, webMap);
        QFETCH(QString, webMapOrigin);
        QCOMPARE(!MapSources::parseTileTemplate(tiles).isEmpty(), tilesAccepted);
        QCOMPARE(MapSources::parseWebMapOrigin(webMap).toString(), webMapOrigin);
    }
};

QTEST_GUILESS_MAIN(TestLocationValues)
#include "test_location_values.moc"
