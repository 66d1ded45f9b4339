#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace veltro::plugins {

// Every entry the keyring library wrote for `service`, read from the Secret Service in one search
// over D-Bus (with the secrets of all found entries in one more call), instead of one lookup per
// entry. Blocks the calling thread for the round trips.
struct SecretServiceEntries {
    // Whether the answer can stand for the keyring's: the search succeeded, none of the service's
    // entries is locked, and the default keyring (where the entries are written) is unlocked, so
    // an entry missing here is not there. Otherwise each entry has to be asked for.
    bool complete = false;
    QHash<QString, QString> texts;  // key -> secret text, of the entries that were read
};

SecretServiceEntries searchSecretService(const QString& service);

}  // namespace veltro::plugins
