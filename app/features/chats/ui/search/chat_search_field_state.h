#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The chat list's search text, shared by every search field of the process: the field writes
// what is typed, untrimmed, and follows a clearing done elsewhere.
class ChatSearchFieldState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit ChatSearchFieldState(ScreenServices* services = nullptr,
                                  ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

signals:
    void textChanged();

protected:
    void attach() override;
};

}  // namespace veltro
