#pragma once

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace veltro {

// One instance per key for everyone who asks while any of them still holds it; the instance is
// released after its last holder lets go and built afresh on the next request. QObjects are
// deleted through deleteLater, so a holder may let go from inside the object's own signal.
template <class Key, class T>
class SharedByKey {
public:
    std::shared_ptr<T> get(const Key& key, const std::function<T*()>& make) {
        if (auto existing = m_items.value(key).lock()) return existing;
        std::shared_ptr<T> created(make(), [](T* object) {
            if constexpr (std::is_base_of_v<QObject, T>) {
                object->deleteLater();
            } else {
                delete object;
            }
        });
        m_items.insert(key, created);
        dropReleased();
        return created;
    }

    // The live instance of the key, or null.
    std::shared_ptr<T> find(const Key& key) const { return m_items.value(key).lock(); }
    bool isLive(const Key& key) const { return !m_items.value(key).expired(); }
    int liveCount() const {
        int live = 0;
        for (const auto& item : m_items) live += item.expired() ? 0 : 1;
        return live;
    }
    // Every live instance.
    template <class Visit>
    void forEachLive(Visit visit) const {
        for (const auto& item : m_items) {
            if (auto object = item.lock()) visit(*object);
        }
    }

private:
    void dropReleased() {
        for (auto it = m_items.begin(); it != m_items.end();) {
            it = it->expired() ? m_items.erase(it) : std::next(it);
        }
    }

    QHash<Key, std::weak_ptr<T>> m_items;
};

}  // namespace veltro
