// One new message arriving: the chat list of 5,000 chats and an open window of 10,000 messages
// take it as the smallest row change, against a full reset of the same model in the same run.
// A small consumer stands in for a view: it re-reads the rows it shows (about a screenful) that a
// signal tells it of, and all of them after a reset, as a list view does.
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/message_list_model.h"
#include "ratio_reporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>

using namespace veltro;

namespace {

constexpr int kChats = 5000;
constexpr int kMessages = 10000;

// What a list view shows of a long list, and so reads: about a screenful of rows.
constexpr int kVisibleRows = 30;

// Stands in for a view showing kVisibleRows rows: the chat list's from the top, a conversation's
// from the bottom (its newest). It reads every role of the rows a signal tells it of, as far as
// it shows them, and after a reset every row it shows (a view creates those delegates again).
class ViewReader {
public:
    enum class Shows { top, bottom };

    ViewReader(QAbstractItemModel* model, Shows shows) : m_model(model), m_shows(shows) {
        QObject::connect(model, &QAbstractItemModel::modelReset,
                         [this] { readRows(0, m_model->rowCount() - 1); });
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { readRows(first, last); });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             readRows(from.row(), to.row());
                         });
        QObject::connect(
            model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                const int landed = to > last ? to - (last - first + 1) : to;
                readRows(landed, landed + last - first);
            });
        // A shown row that goes makes room for one that was hidden.
        QObject::connect(
            model, &QAbstractItemModel::rowsAboutToBeRemoved,
            [this](const QModelIndex&, int first, int last) { m_leaving = shownOf(first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] {
            const auto [first, last] = shown();
            if (m_leaving > 0) {
                readRows(m_shows == Shows::top ? last - m_leaving + 1 : first,
                         m_shows == Shows::top ? last : first + m_leaving - 1);
            }
            m_leaving = 0;
        });
    }
    qint64 reads() const { return m_reads; }

private:
    std::pair<int, int> shown() const {
        const int rows = m_model->rowCount();
        return m_shows == Shows::top ? std::pair{0, std::min(rows, kVisibleRows) - 1}
                                     : std::pair{std::max(0, rows - kVisibleRows), rows - 1};
    }
    int shownOf(int first, int last) const {
        const auto [from, to] = shown();
        return std::max(0, std::min(last, to) - std::max(first, from) + 1);
    }
    void readRows(int first, int last) {
        const auto [from, to] = shown();
        const auto roles = m_model->roleNames().keys();
        for (int row = std::max(first, from); row <= std::min(last, to); ++row) {
            for (int role : roles) benchmark::DoNotOptimize(m_model->index(row, 0).data(role));
            ++m_reads;
        }
    }
    QAbstractItemModel* m_model;
    Shows m_shows;
    int m_leaving = 0;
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

// Seconds per round of the row change and of the reset, by RATIO label.
std::map<std::string, std::pair<double, double>> figures;

template <class Model, class Lists, class Apply>
void compare(benchmark::State& state, const char* label, Model& model, ViewReader::Shows shows,
             const Lists& lists, Apply applyChange) {
    ViewReader reader(&model, shows);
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
    figures[label] = {updateTime / double(rounds), resetTime / double(rounds)};
}

void printRatio(const char* label) {
    const auto found = figures.find(label);
    if (found == figures.end()) return;
    bench::printRatio(label, found->second.first, found->second.second,
                      "target <= 1: no more than a reset a view reads after");
}

void BM_ChatListNewMessage(benchmark::State& state) {
    static const ChatLists lists;
    ChatListModel model;
    compare(state, "chat_list_new_message_row_change_vs_reset", model, ViewReader::Shows::top,
            lists, [](ChatListModel& m, const QList<Chat>& next) { m.setChats(next); });
}

void BM_MessageWindowNewMessage(benchmark::State& state) {
    static const Windows lists;
    MessageListModel model(QStringLiteral("chat-0"), kMessages);
    compare(state, "message_window_new_message_row_change_vs_reset", model,
            ViewReader::Shows::bottom, lists,
            [](MessageListModel& m, const QList<Message>& next) { m.setMessages(next); });
}

}  // namespace

BENCHMARK(BM_ChatListNewMessage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MessageWindowNewMessage)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    veltro::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio("chat_list_new_message_row_change_vs_reset");
    printRatio("message_window_new_message_row_change_vs_reset");
    benchmark::Shutdown();
    return veltro::bench::exitCode();
}
