/*
 * Keeps a map of chat id to read position as one JSON object in the preferences, with the owner's
 * user id in a second entry. Both methods reach the preferences through prefs() and swallow
 * exceptions, so a caller sees a failure only as an empty map or as nothing saved. The two entries
 * belong together: load() reads the queue only when the stored owner equals m_owner, and save()
 * writes both or removes both.
 */
#include "features/chats/data/sync_unacked_reads_store.h"

#include "core/data/json_read.h"
#include "platform/preferences.h"

#include <cmath>

namespace veltro {

PrefsUnackedReadsStore::PrefsUnackedReadsStore(std::function<platform::Preferences*()> preferences,
                                               QString ownerUserId)
    : m_source(std::move(preferences)), m_owner(std::move(ownerUserId)) {}

platform::Preferences* PrefsUnackedReadsStore::prefs() {
    // A null result is not remembered, so the next call asks the source again.
    if (!_p && m_source) _p = m_source();
    return _p;
}

QCoro::Task<UnackedReads> PrefsUnackedReadsStore::load() {
    UnackedReads reads;
    try {
        platform::Preferences* p = prefs();
        const std::optional<QString> text =
            p ? p->getString(QString::fromLatin1(key)) : std::nullopt;
        if (!text || text->isEmpty()) co_return reads;
        // The owner is checked before the text is decoded; an empty m_owner matches nothing, not
        // even an empty stored owner.
        if (p->getString(QString::fromLatin1(ownerKey)) != m_owner || m_owner.isEmpty()) {
            p->remove(QString::fromLatin1(key));
            p->remove(QString::fromLatin1(ownerKey));
            co_return reads;
        }
        const std::optional<Json> json = decodeJson(text->toUtf8());
        if (!json || !json->is_object()) co_return reads;
        for (auto it = json->begin(); it != json->end(); ++it) {
            if (!it.value().is_number()) continue;
            const double value = it.value().get<double>();
            // Written as a negation so that NaN is skipped too; the bound lies below the qint64
            // maximum of about 9.22e18, which keeps the cast defined.
            if (!(std::abs(value) < 9.0e18)) continue;
            reads.insert(QString::fromStdString(it.key()), static_cast<qint64>(value));
        }
    } catch (...) {
        // Drops the entries read before the exception, so a partial queue is never returned.
        reads.clear();
    }
    co_return reads;
}

QCoro::Task<> PrefsUnackedReadsStore::save(UnackedReads reads) {
    try {
        platform::Preferences* p = prefs();
        if (!p) co_return;
        if (reads.isEmpty() || m_owner.isEmpty()) {
            p->remove(QString::fromLatin1(key));
            p->remove(QString::fromLatin1(ownerKey));
            co_return;
        }
        Json object = Json::object();
        for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
            object[it.key().toStdString()] = it.value();
        }
        p->setString(QString::fromLatin1(ownerKey), m_owner);
        p->setString(QString::fromLatin1(key), QString::fromUtf8(encodeJson(object)));
    } catch (...) {
        // A queue that cannot be saved is sent again from memory at the next connection.
    }
}

}  // namespace veltro
