#pragma once

#include "platform/preferences.h"

#include <QString>

#include <memory>
#include <optional>

namespace veltro {

// Remembers the account the local chat data was last written for. Kept in the preferences, not
// in the secure store: the id is no secret, and the record must outlive exactly the cases where
// the secure store is gone (a locked or reset keyring, tokens kept in memory over a persistent
// database), so that another account never inherits the data. Failures count as "unknown".
class LocalDataOwner {
public:
    static constexpr const char* key = "local_store_owner";

    explicit LocalDataOwner(std::shared_ptr<platform::Preferences> preferences);

    std::optional<QString> read() const;
    void write(const QString& userId);

private:
    std::shared_ptr<platform::Preferences> m_preferences;
};

}  // namespace veltro
