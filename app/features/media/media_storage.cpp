/*
 * Keeps the media files in one folder with owner-only permissions. Names pass through pathOf,
 * which checks them and has mediaDir() prepare the folder. Both write and copyIn go through
 * QSaveFile, so a file appears under its final name only once it is complete. Reading and writing
 * run on the calling thread, while copying goes to a worker.
 */
#include "features/media/media_storage.h"

#include "core/async/run_on_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace veltro {

IoMediaStorage::IoMediaStorage(QString folder) : m_dir(std::move(folder)) {}

namespace {
// What the user picked, recorded and received is theirs alone, as the database beside it is.
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens `file` for writing, readable by the user alone from its first byte.
void openPrivately(QSaveFile& file, const QString& path) {
    // The permissions are set on the temporary file before any content is written to it. On
    // failure the exception leaves the file uncommitted, and QSaveFile discards it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile)) {
        throw std::runtime_error(
            ("cannot write " + path + ": " + file.errorString()).toStdString());
    }
}
}  // namespace

QString IoMediaStorage::mediaDir() {
    // An empty folder name is resolved on first use and then kept; a folder given to the
    // constructor is used as it is.
    if (m_dir.isEmpty()) {
        m_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                QStringLiteral("/media");
    }
    // A folder made by an earlier version, open to everyone, is closed too.
    if (!QDir().mkpath(m_dir) || !QFile::setPermissions(m_dir, kPrivateFolder)) {
        throw std::runtime_error(("cannot create " + m_dir).toStdString());
    }
    return m_dir;
}

// Refuses names such as "a/b.jpg" and "..", with the backslash barred on every platform. The check
// precedes mediaDir(), so a bad name does not even create the folder.
QString IoMediaStorage::pathOf(const QString& name) {
    // A bare file name only: the media folder is the one place this writes to.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..")) {
        throw std::invalid_argument(("not a media file name: " + name).toStdString());
    }
    return QDir(mediaDir()).absoluteFilePath(name);
}

QCoro::Task<QString> IoMediaStorage::write(QString name, QByteArray bytes) {
    const QString path = pathOf(name);
    QSaveFile file(path);
    openPrivately(file, path);
    // A short write or a failed commit leaves an older file of the same name as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            ("cannot write " + path + ": " + file.errorString()).toStdString());
    }
    co_return path;
}

// Loads the entire file into memory and blocks the caller meanwhile, so the file's size matters
// here.
QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    }
    return file.readAll();
}

QCoro::Task<QByteArray> IoMediaStorage::read(QString path) {
    QByteArray bytes = readWholeFile(path);
    co_return bytes;
}

namespace {
// Blocking: run off the UI thread.
void copyFile(const QString& sourcePath, const QString& path) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            ("cannot read " + sourcePath + ": " + source.errorString()).toStdString());
    }
    QSaveFile file(path);
    openPrivately(file, path);
    // A piece is 1048576 bytes, which bounds the memory a copy takes whatever the file's size. A
    // file of 2.5 such pieces typically takes three reads with data, and a fourth that returns 0
    // ends the loop.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(piece.data(), kPiece);
        if (got < 0) {
            throw std::runtime_error(
                ("cannot read " + sourcePath + ": " + source.errorString()).toStdString());
        }
        if (got == 0) break;
        if (file.write(piece.constData(), got) != got) {
            throw std::runtime_error(
                ("cannot write " + path + ": " + file.errorString()).toStdString());
        }
    }
    // Until this succeeds nothing stands under the final name, so an error halfway through leaves
    // no partial copy there.
    if (!file.commit())
        throw std::runtime_error(
            ("cannot write " + path + ": " + file.errorString()).toStdString());
}
}  // namespace

QCoro::Task<QString> IoMediaStorage::copyIn(QString name, QString sourcePath) {
    // Resolved before the worker starts: a bad name fails at once, and m_dir is not touched from
    // the worker. The lambda owns copies of both paths.
    const QString path = pathOf(name);
    auto copy = [sourcePath, path] { copyFile(sourcePath, path); };
    co_await runOnWorker(std::move(copy));
    co_return path;
}

std::shared_ptr<MediaStorage> createMediaStorageImpl() {
    return std::make_shared<IoMediaStorage>();
}

}  // namespace veltro
