#pragma once

#include <QHash>

#include <iterator>
#include <list>
#include <utility>

namespace veltro {

// A map that keeps insertion order: replacing a value leaves its key in place, a key removed and
// added again goes to the end. Lookups, inserts and removals take constant time.
template <class Key, class Value>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::list<Entry>::const_iterator;

    InsertionOrderedMap() = default;
    // The index points into the list, so a copy would point into the original.
    InsertionOrderedMap(const InsertionOrderedMap&) = delete;
    InsertionOrderedMap& operator=(const InsertionOrderedMap&) = delete;
    InsertionOrderedMap(InsertionOrderedMap&&) noexcept = default;
    InsertionOrderedMap& operator=(InsertionOrderedMap&&) noexcept = default;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    qsizetype size() const { return m_index.size(); }
    bool isEmpty() const { return m_index.isEmpty(); }
    bool contains(const Key& key) const { return m_index.contains(key); }

    const Value* find(const Key& key) const {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &it.value()->second;
    }
    Value* find(const Key& key) {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it.value()->second;
    }
    // The value under `key`, inserted default-constructed at the end when missing.
    Value& operator[](const Key& key) {
        if (Value* value = find(key)) return *value;
        m_entries.emplace_back(key, Value());
        m_index.insert(key, std::prev(m_entries.end()));
        return m_entries.back().second;
    }
    void insert(const Key& key, Value value) { (*this)[key] = std::move(value); }
    bool remove(const Key& key) {
        const auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        m_entries.erase(it.value());
        m_index.erase(it);
        return true;
    }
    template <class Predicate>
    qsizetype removeIf(Predicate predicate) {
        qsizetype removed = 0;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (predicate(*it)) {
                m_index.remove(it->first);
                it = m_entries.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

private:
    std::list<Entry> m_entries;
    QHash<Key, typename std::list<Entry>::iterator> m_index;
};

}  // namespace veltro
