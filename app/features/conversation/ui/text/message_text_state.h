#pragma once

#include "features/conversation/ui/text/message_tokens.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace veltro {

class ChatsProviders;
class ScreenServices;

// The text of one message (`MessageTextState`): its links and mentions from our own tokenizer,
// and what a tap on one does.
class MessageTextState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Whether the text holds a link or a mention.
    Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY textChanged)
public:
    // QML finds the services and providers of its engine when a mention is tapped; a test passes
    // them.
    explicit MessageTextState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                              QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool hasLinks() const { return m_hasLinks; }
    const QList<TextToken>& tokens() const { return m_tokens; }

    // A tap on the piece whose index in tokens() is `target`: opens the address, or the chat
    // the mention leads to. `windowWidth` decides how the chat opens.
    Q_INVOKABLE void activate(const QString& target, double windowWidth);

signals:
    void textChanged();

private:
    ScreenServices* services() const;
    ChatsProviders* chats() const;
    QCoro::Task<void> openMention(QString name, bool wide);

    QPointer<ScreenServices> m_services;
    QPointer<ChatsProviders> m_chats;
    QString m_text;
    QList<TextToken> m_tokens;
    bool m_hasLinks = false;
};

}  // namespace veltro
