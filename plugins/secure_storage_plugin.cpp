#include "secure_storage_plugin.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

namespace veltro::plugins {

namespace {
[[noreturn]] void fail(const QKeychain::Job& job) {
    throw platform::SecureStorageError(QStringLiteral("secure storage error %1: %2")
                                           .arg(int(job.error()))
                                           .arg(job.errorString())
                                           .toStdString());
}
}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::ReadPasswordJob> owner(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) fail(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::WritePasswordJob> owner(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) fail(*job);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::DeletePasswordJob> owner(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) fail(*job);
}

}  // namespace veltro::plugins
