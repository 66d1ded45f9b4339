#pragma once

#include "core/update/update_status.h"

#include <QObject>

#include <optional>

namespace veltro {

// The update found by the start-up check, until the application root shows it.
class PendingUpdate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<UpdateAvailable>& value() const { return m_value; }
    // Every update set is announced, also one equal to the last.
    void set(std::optional<UpdateAvailable> value) {
        m_value = std::move(value);
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<UpdateAvailable> m_value;
};

}  // namespace veltro
