#pragma once

#include "platform/preferences.h"

#include <QString>
#include <QUrl>

namespace veltro {

// Where the location bubble's map comes from: the tile server's address template (its path ends
// in "/{z}/{x}/{y}.png") and the origin of the web map a tap opens. Neither has a built-in
// value; each comes from its environment variable or else its stored preference, and without
// one the bubble shows its grey background (no tiles) or opens nothing.
struct MapSources {
    static constexpr const char* tileTemplateKey = "map_tile_url";
    static constexpr const char* tileTemplateVariable = "VELTRO_MAP_TILE_URL";
    static constexpr const char* webMapOriginKey = "web_map_origin";
    static constexpr const char* webMapOriginVariable = "VELTRO_WEB_MAP_ORIGIN";

    QString tileTemplate;  // empty: no tiles
    QUrl webMapOrigin;     // empty: no web map

    // The template as given when it is an http(s) address with a host whose path ends in
    // "/{z}/{x}/{y}.png"; empty otherwise.
    static QString parseTileTemplate(const QString& text);
    // "scheme://host[:port]" of an http(s) address with a host and no more than a "/" path;
    // empty otherwise.
    static QUrl parseWebMapOrigin(const QString& text);

    // A refused value is logged and skipped.
    static MapSources resolve(const platform::Preferences* preferences);
};

}  // namespace veltro
