#pragma once

#include <QJsonObject>
#include <QObject>

namespace veltro {

class WsEventRouter;

// The chats feature's one claim on the socket's "message" frames, which two of its parts read:
// the synchronisation applies each message, and the typing sign of the chat clears when its
// typist's message comes. One per router, made by whichever part asks first; the parts are
// handed each frame in the order they connected to `arrived`.
class MessageFrames : public QObject {
    Q_OBJECT
public:
    static MessageFrames& of(WsEventRouter& router);
    static QString frameType() { return QStringLiteral("message"); }

signals:
    void arrived(const QJsonObject& frame);

private:
    explicit MessageFrames(WsEventRouter& router);
};

}  // namespace veltro
