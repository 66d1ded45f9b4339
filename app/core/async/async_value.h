#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace veltro {

// The signal half of AsyncValue (templates cannot declare signals).
class AsyncState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The state moved: loading, a value, or an error.
    void changed();
};

// The state of a value computed by one asynchronous operation: loading, a value, or an error
// (the operation's failure, kept as it was thrown).
template <class T>
class AsyncValue : public AsyncState {
public:
    using AsyncState::AsyncState;

    bool isLoading() const { return !m_value && !m_error; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Null unless the state holds a value.
    const T* value() const { return m_value ? &*m_value : nullptr; }
    std::exception_ptr error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    void setValue(T value) {
        m_value = std::move(value);
        m_error = nullptr;
        m_errorText.clear();
        emit changed();
    }
    void setError(std::exception_ptr error, QString text) {
        m_value.reset();
        m_error = std::move(error);
        m_errorText = std::move(text);
        emit changed();
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_errorText;
};

}  // namespace veltro
