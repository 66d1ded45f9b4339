#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace veltro {

// A listener's view of one of the store's data sets: after start() it emits the current value,
// then a fresh value after the changes the store signals. However many changes one turn of the
// event loop brings, the value is read once after it. Storage failures arrive as `failed`.

// Runs `flush` once in the next turn of the event loop after any number of `schedule` calls.
class TurnCoalescer : public QObject {
    Q_OBJECT
public:
    explicit TurnCoalescer(std::function<void()> flush, QObject* parent = nullptr);
    void schedule();

private:
    std::function<void()> m_flush;
    bool m_scheduled = false;
};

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
    TurnCoalescer m_turn;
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
    TurnCoalescer m_turn;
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
    TurnCoalescer m_turn;
};

// The chats one turn's changes named: those still stored, as they are now, and the ids of
// those that are gone.
struct ChatRowsPatch {
    QList<Chat> stored;
    QSet<QString> removed;
};

// The chat list for a listener that keeps its own rows: `reset` with the list in chat order
// after start() and after a change of every chat; otherwise, once per turn, `patched` with only
// the chats that turn's changes named. The cost of a change follows the chats it touched, not
// the length of the list. A list longer than kTopChats comes as its top first (the `reset`) and
// the rest after it as one `patched` of the chats below, each chat read and decoded once.
class ChatRowsWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kTopChats = 1000;

    explicit ChatRowsWatch(LocalStore* store);
    void start();

signals:
    void reset(const QList<veltro::Chat>& chats);
    void patched(const veltro::ChatRowsPatch& patch);
    void failed(const QString& error);

private:
    void flush();
    QPointer<LocalStore> m_store;
    bool m_started = false;
    ChangedChats m_pending;
    TurnCoalescer m_turn;
};

// The messages of one chat one turn's changes named, by seq: every seq named, and those of them
// that are visible now as they are stored. A named seq without a visible message is gone (or
// hidden), and so is its row.
struct MessageRowsPatch {
    QSet<qint64> named;
    QList<Message> visible;
};

// A message window for a listener that keeps its own rows: `reset` with the newest `limit`
// visible messages (with a `ceiling` above 0: the newest `limit` confirmed ones up to that seq)
// after start() and after a change of every message of the chat; otherwise, once per turn,
// `patched` with the messages that turn's changes named, whether or not they fall inside the
// window (the listener knows its rows). A listener that lost rows asks for the messages before
// its oldest one with readBefore; one that pages towards the newest end reads after its newest.
class MessageRowsWatch : public QObject {
    Q_OBJECT
public:
    MessageRowsWatch(LocalStore* store, QString chatId, int limit, qint64 ceiling = 0);
    void start();
    const QString& chatId() const { return m_chatId; }
    int limit() const { return m_limit; }
    qint64 ceiling() const { return m_ceiling; }
    // Reads the whole window again now (nothing before start()).
    void refresh();
    // Reads the newest `count` visible confirmed messages before `beforeSeq`; they arrive as
    // `olderRead`.
    void readBefore(qint64 beforeSeq, int count);
    // Reads a page of up to `count` visible confirmed messages next to `fromSeq`: the newest
    // ones before it when `older`, else the oldest ones after it; they arrive as `pageRead`.
    // Unlike readBefore it leaves the window as it is.
    void readPage(qint64 fromSeq, int count, bool older);

signals:
    void reset(const QList<veltro::Message>& window);
    void patched(const veltro::MessageRowsPatch& patch);
    // Answers readBefore: the messages in display order, and how many were asked for.
    void olderRead(const QList<veltro::Message>& older, int asked);
    // Answers readPage: the messages in display order, how many were asked for, and which way.
    void pageRead(const QList<veltro::Message>& page, int asked, bool older);
    void failed(const QString& error);

private:
    void flush();
    QPointer<LocalStore> m_store;
    QString m_chatId;
    int m_limit;
    bool m_started = false;
    qint64 m_ceiling;
    ChangedMessages m_pending;
    TurnCoalescer m_turn;
};

}  // namespace veltro

Q_DECLARE_METATYPE(veltro::ChatRowsPatch)
Q_DECLARE_METATYPE(veltro::MessageRowsPatch)
