#pragma once

#include "features/chats/data/message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace veltro {

class ChatsApi;

// The search inside one chat as its search bar shows it.
struct MessageSearchState {
    QString query{};  // as typed
    QList<Message> results{};
    bool loading = false;
    int activeIndex = -1;

    std::optional<Message> active() const {
        if (activeIndex < 0 || activeIndex >= results.size()) return std::nullopt;
        return results.at(activeIndex);
    }
    bool hasQuery() const { return !query.trimmed().isEmpty(); }
};

// Asks the server for one chat's matching messages once the user pauses typing, and steps
// through the matches. Only the reply of the latest search started (and not cleared since) is
// applied.
class MessageSearchNotifier : public QObject {
    Q_OBJECT
public:
    MessageSearchNotifier(QString chatId, ChatsApi& api,
                          std::chrono::milliseconds pause = std::chrono::milliseconds(300),
                          QObject* parent = nullptr);
    ~MessageSearchNotifier() override;

    QString chatId() const { return m_chatId; }
    const MessageSearchState& state() const { return m_state; }

    void setQuery(const QString& query);
    std::optional<Message> next();
    std::optional<Message> prev();
    void selectIndex(int index);
    void clear();

signals:
    void stateChanged();

private:
    void runSearch(QString text);
    void setState(MessageSearchState state);
    std::optional<Message> step(int delta);

    QString m_chatId;
    ChatsApi& m_api;
    QTimer m_pause;
    QString m_pendingText;
    quint64 m_generation = 0;
    MessageSearchState m_state;
};

}  // namespace veltro
