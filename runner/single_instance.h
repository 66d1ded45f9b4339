#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace veltro::runner {

// One running program per user and data folder: a second one would open the same database and
// keyring and send the same outbox. The first launch holds a lock file and listens on a local
// socket beside it; a later launch hands its arguments over that socket and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock and the socket lie in the session's runtime folder (private to the user) when
    // there is one, else in "instance" under `dataFolder`, open to the user alone.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this launch is now the running program and listens for later ones.
    bool claim();
    // Hands `arguments` to the running program and waits until it has taken them; false when no
    // program took them within `timeoutMs` (it may be hung).
    bool handOver(const QStringList& arguments, int timeoutMs) const;

signals:
    // A later launch's arguments (without its program name).
    void launched(const QStringList& arguments);

private:
    void accept();

    QString m_socketName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace veltro::runner
