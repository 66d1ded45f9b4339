/*
 * Reads and writes one id under a fixed preferences key and lets no std::exception out: a failed
 * read looks like a missing record, a failed write leaves only a debug line. Callers therefore
 * cannot tell a failure from an unknown owner.
 */
#include "features/auth/local_data_owner.h"

#include "core/logging/log_categories.h"

namespace veltro {

LocalDataOwner::LocalDataOwner(std::shared_ptr<platform::Preferences> preferences)
    : m_preferences(std::move(preferences)) {}

std::optional<QString> LocalDataOwner::read() const {
    try {
        auto id = m_preferences->getString(QString::fromLatin1(key));
        // An empty stored id counts as no owner, so a returned value has text in it.
        if (id && id->isEmpty()) return std::nullopt;
        return id;
    } catch (const std::exception& error) {
        qCDebug(lcAuth).noquote() << "localDataOwner: read failed: " +
                                         QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

void LocalDataOwner::write(const QString& userId) {
    try {
        m_preferences->setString(QString::fromLatin1(key), userId);
    } catch (const std::exception& error) {
        qCDebug(lcAuth).noquote() << "localDataOwner: write failed: " +
                                         QString::fromUtf8(error.what());
    }
}

}  // namespace veltro
