// One new message arriving: the chat list of 5,000 chats and an open window of 10,000 messages
// take it as the smallest row change, against a full reset of the same model in the same run.
// A small consumer stands in for a view: it re-reads the rows a signal tells it of (every row
// after a reset), as a view or proxy must.
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/message_list_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace veltro;

namespace {

constexpr int kChats = 5000;
constexpr int kMessages = 10000;

// Reads the display roles of every row it is told changed.
class RowReader {
public:
    explicit RowReader(QAbstractItemModel* model) : m_model(model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] {
            readRows(0, m_model->rowCount() - 1);
        });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { readRows(first, last); });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             readRows(from.row(), to.row());
                         });
    }
    qint64 reads() const { return m_reads; }

private:
    void readRows(int first, int last) {
        const auto roles = m_model->roleNames().keys();
        for (int row = first; row <= last; ++row) {
            for (int role : roles) benchmark::DoNotOptimize(m_model->index(row, 0).data(role));
            ++m_reads;
        }
    }
    QAbstractItemModel* m_model;
    qint64 m_reads = 0;
};

Chat chatNumber(int i, qint64 minute) {
    Chat chat;
    chat.id = QStringLiteral("chat-%1").arg(i);
    chat.type = QStringLiteral("group");
    chat.title = QStringLiteral("Group %1").arg(i);
    LastMessagePreview preview;
    preview.seq = minute;
    preview.text = QStringLiteral("last line %1").arg(minute);
    preview.createdAt = DateTime::fromMicros(minute * 60'000'000);
    chat.lastMessage = preview;
    return chat;
}

Message messageNumber(qint64 seq) {
    Message m;
    m.chatId = QStringLiteral("chat-0");
    m.seq = seq;
    m.senderId = QStringLiteral("user-%1").arg(seq % 3);
    m.text = QStringLiteral("message number %1 with a little text").arg(seq);
    m.createdAt = DateTime::fromMicros(seq * 1'000'000);
    m.clientMsgId = QStringLiteral("client-%1").arg(seq);
    return m;
}

// Two states of the chat list: before, and after chat at the bottom got a new message.
struct ChatLists {
    QList<Chat> before, after;
    ChatLists() {
        for (int i = 0; i < kChats; ++i) before << chatNumber(i, kChats - i);
        after = before;
        Chat moved = chatNumber(kChats - 1, kChats + 1);
        moved.unreadCount = 1;
        after.removeLast();
        after.prepend(moved);
    }
};

// The window before and after one new message: the oldest leaves, the new one comes last.
struct Windows {
    QList<Message> before, after;
    Windows() {
        for (int i = 1; i <= kMessages; ++i) before << messageNumber(i);
        after = before.mid(1);
        after << messageNumber(kMessages + 1);
    }
};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <class Model, class Lists, class Apply>
void compare(benchmark::State& state, Model& model, const Lists& lists, Apply applyChange) {
    RowReader reader(&model);
    double updateTime = 0, resetTime = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.resetTo(lists.before);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        applyChange(model, lists.after);
        updateTime += seconds(std::chrono::steady_clock::now() - start);

        state.PauseTiming();
        model.resetTo(lists.before);
        const auto resetStart = std::chrono::steady_clock::now();
        model.resetTo(lists.after);
        resetTime += seconds(std::chrono::steady_clock::now() - resetStart);
        state.ResumeTiming();
        ++rounds;
    }
    state.counters["update_us"] = updateTime / double(rounds) * 1e6;
    state.counters["reset_us"] = resetTime / double(rounds) * 1e6;
    state.counters["reset_over_update"] = resetTime / updateTime;
}

void BM_ChatListNewMessage(benchmark::State& state) {
    static const ChatLists lists;
    ChatListModel model;
    compare(state, model, lists,
            [](ChatListModel& m, const QList<Chat>& next) { m.setChats(next); });
}

void BM_MessageWindowNewMessage(benchmark::State& state) {
    static const Windows lists;
    MessageListModel model(QStringLiteral("chat-0"), kMessages);
    compare(state, model, lists,
            [](MessageListModel& m, const QList<Message>& next) { m.setMessages(next); });
}

}  // namespace

BENCHMARK(BM_ChatListNewMessage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MessageWindowNewMessage)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
