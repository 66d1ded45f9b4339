#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/chats/ui/shell/server_chat_opening.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

namespace veltro {

// Opens what the search found, or the official channel: asks the server for the chat (a dialog
// with a person, a channel by its username), stores it so the list has it, then opens it. One
// opening at a time (`busy`); a failure is told in the bottom bar and leaves the search text.
class FoundChatOpener : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // Whether the window shows the list and the chat side by side.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
public:
    explicit FoundChatOpener(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    bool wide() const { return m_wide; }
    void setWide(bool wide);

    // A person found: opens the dialog with them and clears the search text.
    Q_INVOKABLE void openDialog(const QString& userId);
    // A channel found (clearing the search text) or the official channel (leaving it).
    Q_INVOKABLE void openChannel(const QString& username, bool clearSearch = true);

signals:
    void wideChanged();

private:
    void open(ChatFetch fetch, bool clearSearch, const QString& failureText);
    QCoro::Task<void> fetchAndOpen(ChatFetch fetch, bool clearSearch);

    bool m_wide = false;
};

}  // namespace veltro
