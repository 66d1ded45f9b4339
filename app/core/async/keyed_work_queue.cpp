#include "core/async/keyed_work_queue.h"

#include "core/async/start_detached.h"

#include <algorithm>

namespace veltro {

struct KeyedWorkQueue::State {
    struct Lane {
        std::deque<Work> waiting;
        bool running = false;
    };
    int maxRunning = 1;
    int running = 0;
    int waiting = 0;
    bool pumping = false;
    QHash<QString, Lane> lanes;
    std::deque<QString> ready;  // keys with waiting work and no run, in the order they got it
    KeyedWorkQueue* owner = nullptr;
};

KeyedWorkQueue::KeyedWorkQueue(int maxRunning) : m_state(std::make_shared<State>()) {
    m_state->maxRunning = std::max(1, maxRunning);
    m_state->owner = this;
}

KeyedWorkQueue::~KeyedWorkQueue() {
    // Runs still under way end without touching this object.
    m_state->owner = nullptr;
}

void KeyedWorkQueue::post(const QString& key, Work work) {
    State::Lane& lane = m_state->lanes[key];
    lane.waiting.push_back(std::move(work));
    ++m_state->waiting;
    if (!lane.running && lane.waiting.size() == 1) m_state->ready.push_back(key);
    pump();
}

void KeyedWorkQueue::clear() {
    for (auto it = m_state->lanes.begin(); it != m_state->lanes.end();) {
        it->waiting.clear();
        it = it->running ? std::next(it) : m_state->lanes.erase(it);
    }
    m_state->ready.clear();
    m_state->waiting = 0;
}

int KeyedWorkQueue::running() const {
    return m_state->running;
}
int KeyedWorkQueue::waiting() const {
    return m_state->waiting;
}

void KeyedWorkQueue::pump() {
    State& s = *m_state;
    // A run that ends at once (its awaits already done) lands here again through finished():
    // the loop below takes over instead of recursing once per queued item.
    if (s.pumping) return;
    s.pumping = true;
    while (s.running < s.maxRunning && !s.ready.empty()) {
        const QString key = s.ready.front();
        s.ready.pop_front();
        State::Lane& lane = s.lanes[key];
        Work work = std::move(lane.waiting.front());
        lane.waiting.pop_front();
        --s.waiting;
        lane.running = true;
        ++s.running;
        startDetached(runOne(m_state, key, std::move(work)));
    }
    s.pumping = false;
}

QCoro::Task<> KeyedWorkQueue::runOne(std::shared_ptr<State> state, QString key, Work work) {
    try {
        QCoro::Task<> task = work();
        co_await std::move(task);
    } catch (...) {
        finished(*state, key);
        throw;
    }
    finished(*state, key);
}

void KeyedWorkQueue::finished(State& state, const QString& key) {
    --state.running;
    const auto lane = state.lanes.find(key);
    if (lane != state.lanes.end()) {
        lane->running = false;
        if (lane->waiting.empty()) {
            state.lanes.erase(lane);
        } else {
            state.ready.push_back(key);
        }
    }
    if (state.owner) state.owner->pump();
}

}  // namespace veltro
