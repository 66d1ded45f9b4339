// Matches a method and a path pattern ("/api/v1/chats/{}/messages") to a handler.
#pragma once

#include "http/http_types.h"

#include <functional>
#include <vector>

namespace veltro::server {

class Router {
public:
    using Handler = std::function<HttpResponse(HttpRequest&)>;

    void add(const QString& method, const QString& pattern, Handler handler);

    // Fills request.args and returns the handler; throws the 404/405 envelope when nothing fits.
    const Handler& match(HttpRequest& request) const;

private:
    struct Route {
        QString method;
        QStringList segments;
        Handler handler;
    };
    std::vector<Route> routes_;
};

// Splits a raw (percent-encoded) path into decoded segments.
QStringList decodedSegments(const QByteArray& encodedPath);

}  // namespace veltro::server
