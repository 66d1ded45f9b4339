#include "secure_storage_plugin.h"

#include <qt6keychain/keychain.h>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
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

[[noreturn]] void fail(const KeychainSecureStorage::Outcome& outcome) {
    throw platform::SecureStorageError(
        QStringLiteral("secure storage error %1: %2").arg(outcome.error).arg(outcome.errorString).toStdString());
}
}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

void KeychainSecureStorage::connectEarly() {
    QMetaObject::invokeMethod(keyringContext(), [] {
        auto* probe = new QKeychain::ReadPasswordJob(QStringLiteral("ru.veltro.keyring-probe"));
        probe->setKey(QStringLiteral("never-written"));
        probe->setAutoDelete(true);
        probe->start();
    });
}

QCoro::Task<KeychainSecureStorage::Outcome> KeychainSecureStorage::run(std::function<QKeychain::Job*()> makeJob) {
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
            answer->addResult(outcome);
            answer->finish();
        });
        job->start();
    });
    Outcome outcome = co_await answered;
    co_return outcome;
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    const QString service = m_service;
    auto make = [service, key]() -> QKeychain::Job* {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await run(std::move(make));
    if (outcome.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (outcome.error != QKeychain::NoError) fail(outcome);
    const std::optional<QString> secret = outcome.text;
    co_return secret;
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    const QString service = m_service;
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
    auto make = [service, key]() -> QKeychain::Job* {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await run(std::move(make));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) fail(outcome);
}

}  // namespace veltro::plugins
