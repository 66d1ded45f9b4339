#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace veltro {

class Router;

// How the chat list, its search results and its channel card open a chat: in a wide window the
// content pane beside the list switches to it (the location is replaced, nothing is pushed); in a
// narrow one the chat is pushed over the list. The title is the page's extra value.
// `wide` is the layout of the window the chat is opened from (isWideLayout).
void openChat(Router& router, bool wide, const QString& chatId, const QString& title);

// How the new chat screen, the contact list and the profile sheet open a chat: pushed over the
// screen that opens it, whatever the width.
void pushChat(Router& router, const QString& chatId, const QString& title);

// `openChat` for the screens (QML singleton `ChatOpening`).
class ChatOpening : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ChatOpening(Router* router, QObject* parent = nullptr);
    static ChatOpening* create(QQmlEngine* engine, QJSEngine*);

    Q_INVOKABLE void open(double windowWidth, const QString& chatId, const QString& title) const;

private:
    Router* m_router;
};

}  // namespace veltro
