#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>

namespace veltro {

namespace platform {
class Preferences;
}

using UnackedReads = QMap<QString, qint64>;  // chat id -> read position not yet acknowledged

// Keeps the read positions the server has not acknowledged across restarts.
class UnackedReadsStore {
public:
    virtual ~UnackedReadsStore() = default;
    // Empty when nothing is stored.
    virtual QCoro::Task<UnackedReads> load() = 0;
    // Replaces what is stored.
    virtual QCoro::Task<> save(UnackedReads reads) = 0;
};

// The queue as a JSON object under the preference "unacked_reads_v1". Failures of the
// preferences are ignored: an unreadable value loads as an empty queue.
//
// The queue belongs to one account: its owner's user id is kept beside it, and a queue of
// another account (or of an unknown one) loads as empty and is dropped, so that one account's
// read positions are never sent or merged under another's name.
class PrefsUnackedReadsStore : public UnackedReadsStore {
public:
    static constexpr const char* key = "unacked_reads_v1";
    static constexpr const char* ownerKey = "unacked_reads_owner";

    // The preferences are obtained on first use and kept.
    PrefsUnackedReadsStore(std::function<platform::Preferences*()> preferences,
                           QString ownerUserId);

    QCoro::Task<UnackedReads> load() override;
    QCoro::Task<> save(UnackedReads reads) override;

private:
    platform::Preferences* prefs();

    std::function<platform::Preferences*()> m_source;
    QString m_owner;
    platform::Preferences* _p = nullptr;
};

}  // namespace veltro
