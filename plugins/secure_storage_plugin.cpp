#include "secure_storage_plugin.h"

#include "secret_service_search.h"

#include <qt6keychain/keychain.h>

#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QSet>
#include <QThread>

#include <memory>

namespace veltro::plugins {

namespace {
// One keyring thread for the whole process: the keyring library keeps what it set up (its bus
// connection, its session) bound to the thread that first used it. It stops with the application.
struct KeyringThread {
    QThread thread;
    QObject* context = new QObject;  // lives on `thread`; the jobs are made there
};
KeyringThread* runningKeyringThread = nullptr;

void stopKeyringThread() {
    if (!runningKeyringThread) return;
    runningKeyringThread->thread.quit();
    runningKeyringThread->thread.wait();
    delete runningKeyringThread->context;
    delete runningKeyringThread;
    runningKeyringThread = nullptr;
}

QObject* keyringContext() {
    if (!runningKeyringThread) {
        runningKeyringThread = new KeyringThread;
        runningKeyringThread->thread.setObjectName(QStringLiteral("keyring"));
        runningKeyringThread->context->moveToThread(&runningKeyringThread->thread);
        runningKeyringThread->thread.start();
        qAddPostRoutine(stopKeyringThread);
    }
    return runningKeyringThread->context;
}

// Whether anything on the session bus answers for the Secret Service, now or once started. Without
// a bus, or with nothing to provide the service, no keyring will ever answer this process.
bool secretServiceOnBus() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names) return false;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    if (names->isServiceRegistered(service)) return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

// Whether the Secret Service's default keyring, where the entries are written, is locked. A
// locked entry that the user does not unlock at the keyring's prompt is reported as not found:
// this tells the two apart without asking for another prompt. No Secret Service, or no default
// keyring, is "not locked": the entry is then simply not there.
bool defaultKeyringLocked() {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// The read-ahead of each service, and the keys written or removed since it began, which it can
// no longer answer for.
struct ReadAhead {
    QFuture<SecretServiceEntries> entries;
    QSet<QString> changed;
};
QMutex readAheadsMutex;
QHash<QString, ReadAhead> readAheads;

std::optional<QFuture<SecretServiceEntries>> readAheadFor(const QString& service,
                                                          const QString& key) {
    const QMutexLocker lock(&readAheadsMutex);
    const auto found = readAheads.constFind(service);
    if (found == readAheads.constEnd() || found->changed.contains(key)) return std::nullopt;
    return found->entries;
}

void forgetReadAhead(const QString& service, const QString& key) {
    const QMutexLocker lock(&readAheadsMutex);
    if (const auto found = readAheads.find(service); found != readAheads.end())
        found->changed.insert(key);
}

[[noreturn]] void fail(const KeychainSecureStorage::Outcome& outcome) {
    const bool noKeyring = outcome.error == QKeychain::NoBackendAvailable ||
                           outcome.error == QKeychain::NotImplemented || outcome.noSecretService;
    throw platform::SecureStorageError(QStringLiteral("secure storage error %1: %2")
                                           .arg(outcome.error)
                                           .arg(outcome.errorString)
                                           .toStdString(),
                                       noKeyring ? platform::SecureStorageError::Kind::absent
                                                 : platform::SecureStorageError::Kind::unanswered);
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

void KeychainSecureStorage::readAhead(const QString& service) {
    auto answer = std::make_shared<QPromise<SecretServiceEntries>>();
    answer->start();
    {
        const QMutexLocker lock(&readAheadsMutex);
        readAheads.insert(service, ReadAhead{answer->future(), {}});
    }
    QMetaObject::invokeMethod(keyringContext(), [service, answer] {
        answer->addResult(searchSecretService(service));
        answer->finish();
    });
}

QCoro::Task<KeychainSecureStorage::Outcome> KeychainSecureStorage::run(
    std::function<QKeychain::Job*()> makeJob) {
    // The answer is kept in a promise, so it is not lost whether it comes before or after the
    // wait begins.
    auto answer = std::make_shared<QPromise<Outcome>>();
    answer->start();
    QFuture<Outcome> answered = answer->future();
    QMetaObject::invokeMethod(keyringContext(), [makeJob = std::move(makeJob), answer] {
        QKeychain::Job* job = makeJob();
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) {
            Outcome outcome{int(finished->error()), finished->errorString(), {}};
            if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                outcome.text = reading->textData();
            // Asked here, on the keyring's thread, where the keyring library keeps its bus.
            if (finished->error() == QKeychain::EntryNotFound) {
                outcome.keyringLocked = defaultKeyringLocked();
            } else if (finished->error() != QKeychain::NoError) {
                outcome.noSecretService = !secretServiceOnBus();
            }
            answer->addResult(outcome);
            answer->finish();
        });
        job->start();
    });
    Outcome outcome = co_await answered;
    co_return outcome;
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::readFromKeyring(QString key) {
    const QString service = m_service;
    auto make = [service, key]() -> QKeychain::Job* {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await run(std::move(make));
    if (outcome.error == QKeychain::EntryNotFound) {
        if (outcome.keyringLocked) throw platform::SecureStorageError("the keyring is locked");
        co_return std::nullopt;
    }
    if (outcome.error != QKeychain::NoError) fail(outcome);
    const std::optional<QString> secret = outcome.text;
    co_return secret;
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    if (std::optional<QFuture<SecretServiceEntries>> ahead = readAheadFor(m_service, key)) {
        const SecretServiceEntries entries = co_await *ahead;
        // Changed while the read-ahead was under way: it may hold the entry as it was.
        if (entries.complete && readAheadFor(m_service, key)) {
            const auto text = entries.texts.constFind(key);
            co_return text == entries.texts.constEnd() ? std::nullopt
                                                       : std::optional<QString>(*text);
        }
    }
    co_return co_await readFromKeyring(std::move(key));
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    const QString service = m_service;
    forgetReadAhead(service, key);
    auto make = [service, key, value]() -> QKeychain::Job* {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    };
    const Outcome outcome = co_await run(std::move(make));
    if (outcome.error != QKeychain::NoError) fail(outcome);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key) {
    const QString service = m_service;
    forgetReadAhead(service, key);
    auto make = [service, key]() -> QKeychain::Job* {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await run(std::move(make));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fail(outcome);
}

}  // namespace veltro::plugins
