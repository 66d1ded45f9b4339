#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace veltro {

class TypingIndicator;
class WsEventRouter;

// Hands the socket's "typing" frames, and the messages that end a typist's sign, to the typing
// sign of their chat, if one is shown. Claims "typing" for as long as it lives.
class TypingFrames : public QObject {
    Q_OBJECT
public:
    // The live sign of a chat, or null.
    using FindIndicator = std::function<std::shared_ptr<TypingIndicator>(const QString& chatId)>;

    TypingFrames(WsEventRouter& router, FindIndicator find, QObject* parent = nullptr);

private:
    void onTyping(const QJsonObject& frame);
    void onMessage(const QJsonObject& frame);

    FindIndicator m_find;
};

}  // namespace veltro
