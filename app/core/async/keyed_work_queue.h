#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace veltro {

// Runs asynchronous work in the order it was posted per key, one run at a time per key, and at
// most `maxRunning` runs at once over all keys. Work waiting for its turn is held as it was
// posted (nothing of it has started), so a burst costs the posted closures, not a running task
// each. A key waiting for a free run is served in the order it became ready, so no key starves.
// An error that escapes a run is reported like any detached work's, and the key goes on.
class KeyedWorkQueue {
public:
    using Work = std::function<QCoro::Task<>()>;

    explicit KeyedWorkQueue(int maxRunning);
    ~KeyedWorkQueue();
    KeyedWorkQueue(const KeyedWorkQueue&) = delete;
    KeyedWorkQueue& operator=(const KeyedWorkQueue&) = delete;

    void post(const QString& key, Work work);
    // Drops every run that has not started; runs under way finish.
    void clear();

    int running() const;
    int waiting() const;

private:
    struct State;
    void pump();
    QCoro::Task<> runOne(std::shared_ptr<State> state, QString key, Work work);
    static void finished(State& state, const QString& key);

    std::shared_ptr<State> m_state;
};

}  // namespace veltro
