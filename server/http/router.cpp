/*
 * Keeps routes in the order they were added and compares them segment by segment with a request;
 * the first one that fits in path and method wins. Patterns and request paths are both split
 * without empty segments, so leading, trailing and doubled slashes make no difference.
 */
#include "http/router.h"

#include "http/api_error.h"

#include <QUrl>

namespace veltro::server {

void Router::add(const QString& method, const QString& pattern, Handler handler) {
    routes_.push_back({method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler)});
}

const Router::Handler& Router::match(HttpRequest& request) const {
    const QStringList& segments = request.segments;
    bool pathMatched = false;
    for (const Route& route : routes_) {
        if (route.segments.size() != segments.size()) continue;
        QStringList args;
        bool fits = true;
        for (qsizetype i = 0; i < segments.size() && fits; ++i) {
            if (route.segments[i] == QLatin1String("{}")) {
                if (segments[i].isEmpty()) fits = false;
                args << segments[i];
            } else if (route.segments[i] != segments[i]) {
                fits = false;
            }
        }
        if (!fits) continue;
        // Remembered so that a known path with the wrong method ends as 405, not 404. The search
        // goes on, since a later route may have the same path with the right method.
        pathMatched = true;
        if (route.method != request.method) continue;
        request.args = args;
        return route.handler;
    }
    if (pathMatched) {
        throw ApiError(405, QStringLiteral("method_not_allowed"),
                       QStringLiteral("method %1 is not allowed here").arg(request.method));
    }
    throw notFound(QStringLiteral("no such endpoint"));
}

QStringList decodedSegments(const QByteArray& encodedPath) {
    QStringList out;
    for (const QByteArray& part : encodedPath.split('/')) {
        // Splitting comes before decoding: "a%2Fb" stays one segment, "a/b", where the reverse
        // order would make two.
        if (!part.isEmpty()) out << QUrl::fromPercentEncoding(part);
    }
    return out;
}

}  // namespace veltro::server
