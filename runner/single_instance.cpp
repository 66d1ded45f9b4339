#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace veltro::runner {

namespace {
constexpr char kTaken = 1;

// The session's runtime folder when the session names one; else a folder of the data folder that
// only the user may enter. Never the shared temporary folder: another local user could take the
// names there first and keep the program from starting.
QString privateFolder(const QString& dataFolder) {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty()) return runtime;
    }
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("instance"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString socketBase(const QString& dataFolder) {
    // Hashed: a socket's path is limited to about a hundred bytes.
    const QByteArray folderHash =
        QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(privateFolder(dataFolder))
        .filePath(QStringLiteral("veltro-") + QString::fromLatin1(folderHash));
}
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_socketName(socketBase(dataFolder) + QStringLiteral(".socket")),
      m_lock(socketBase(dataFolder) + QStringLiteral(".lock")) {
    // Only a lock whose program has ended is taken over, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!m_lock.tryLock(0)) return false;
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(m_socketName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Without the socket later launches cannot reach this one, but the lock still keeps them
    // from running beside it.
    m_server->listen(m_socketName);
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QStringList arguments;
            in >> arguments;
            if (!in.commitTransaction()) return;  // the rest is still on its way
            socket->write(&kTaken, 1);
            socket->disconnectFromServer();
            emit launched(arguments);
        });
    }
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running program may have taken the lock a moment ago and not be listening yet.
    while (true) {
        socket.connectToServer(m_socketName);
        if (socket.waitForConnected(int(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == kTaken;
}

}  // namespace veltro::runner
