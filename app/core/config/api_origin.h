#pragma once

#include "platform/preferences.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace veltro {

// The origin (scheme, host, port) of the messaging server. It comes from, in this order, the
// environment variable VELTRO_API_ORIGIN, the stored preference "api_origin", or the built-in
// default. Tokens travel to it, so plain http is accepted only for a loopback host.
class ApiOrigin {
public:
    static constexpr const char* defaultOrigin = "https://api.veltro.example";
    static constexpr const char* preferenceKey = "api_origin";
    static constexpr const char* environmentVariable = "VELTRO_API_ORIGIN";

    // The origin in its normal form ("https://host[:port]"), or the reason it is refused.
    struct Parsed {
        std::optional<QUrl> origin;
        QString error;
    };
    static Parsed parse(const QString& text);

    // Whether the client may send data to `url` by the origin's own rule: https, or plain http
    // to a loopback host. Addresses the server hands out (upload targets) go through it too.
    static bool allowsTransport(const QUrl& url);

    // The origin to use. A refused environment value or stored value is logged and skipped.
    static QUrl resolve(const platform::Preferences* preferences);

    // Stores `text` as the user's origin; returns the reason when it is refused (nothing is
    // stored then).
    static std::optional<QString> store(platform::Preferences& preferences, const QString& text);
};

}  // namespace veltro
