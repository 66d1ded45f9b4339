#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The broadcast section: the announcement's text, its question, and the one send at a time
// (the button is disabled while busy).
class AdminBroadcastState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit AdminBroadcastState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // Asks first (`confirmationRequested`) when the trimmed text is not empty; else nothing.
    Q_INVOKABLE void send();
    // The answer to the question; yes sends the trimmed text.
    Q_INVOKABLE void answer(bool confirmed);

signals:
    void textChanged();
    void confirmationRequested(const QString& question);

private:
    QString m_text;
    QString m_asked;  // the trimmed text of the open question
};

}  // namespace veltro
