#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace veltro {

// What a location shows: a top-level screen, or the chat shell with an inner screen.
struct RouteMatch {
    QString name;           // the route's path pattern, e.g. "/chats/:id"
    QUrl screen;            // the QML file of the screen (for shell routes: the inner screen)
    QVariantMap arguments;  // the screen's properties
    bool inShell = false;
    QString pageKey;  // identity of the page: a different key makes a new screen
    // Pushed onto a shell page, the page is shown over it and that page stays alive beneath
    // (a group's or channel's information over its conversation).
    bool coversPageBelow = false;
};

// The QML file of the chat shell that wraps every shell route.
QUrl shellScreen();
// The page shown for a location that matches no route.
QUrl missingRouteScreen();

// The route of a path (without query), first match wins; `extra` is the value given with the
// navigation (the chat title for "/chats/:id" when it is a text). None when nothing matches.
std::optional<RouteMatch> matchRoute(const QString& path, const QVariant& extra = {});

}  // namespace veltro
