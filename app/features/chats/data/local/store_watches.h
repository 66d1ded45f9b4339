#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace veltro {

// A listener's view of one of the store's data sets: after start() it emits the current value,
// then a fresh value after every change the store signals. Storage failures arrive as `failed`.

class ChatsWatch : public QObject {
    Q_OBJECT
public:
    explicit ChatsWatch(LocalStore* store);
    void start();

signals:
    void changed(const QList<veltro::Chat>& chats);
    void failed(const QString& error);

private:
    void refresh();
    QPointer<LocalStore> m_store;
    bool m_started = false;
};

class MessagesWatch : public QObject {
    Q_OBJECT
public:
    MessagesWatch(LocalStore* store, QString chatId, int limit);
    void start();
    const QString& chatId() const { return m_chatId; }
    int limit() const { return m_limit; }
    // Reads the window again now (nothing before start()), as after a change of its messages.
    void refresh();

signals:
    // The newest `limit` visible messages of the chat in display order.
    void changed(const QList<veltro::Message>& messages);
    void failed(const QString& error);

private:
    QPointer<LocalStore> m_store;
    QString m_chatId;
    int m_limit;
    bool m_started = false;
};

class DraftsWatch : public QObject {
    Q_OBJECT
public:
    explicit DraftsWatch(LocalStore* store);
    void start();

signals:
    void changed(const veltro::DraftMap& drafts);
    void failed(const QString& error);

private:
    void refresh();
    QPointer<LocalStore> m_store;
    bool m_started = false;
};

}  // namespace veltro
