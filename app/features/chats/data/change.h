#pragma once

#include <optional>
#include <utility>

namespace veltro {

// Marks an optional field that a copy clears.
struct Clear {};

// An argument of `copyWith` for a field that can be kept, replaced or cleared:
// default-constructed it keeps the value, from a value it replaces it, from `Clear{}` (or an empty
// std::optional) it clears it.
template <class T>
class Change {
public:
    Change() = default;
    Change(T value) : m_given(true), m_value(std::move(value)) {}
    Change(Clear) : m_given(true) {}
    Change(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    bool given() const { return m_given; }
    std::optional<T> applyTo(const std::optional<T>& current) const {
        return m_given ? m_value : current;
    }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

}  // namespace veltro
