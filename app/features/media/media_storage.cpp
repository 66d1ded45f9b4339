#include "features/media/media_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace veltro {

IoMediaStorage::IoMediaStorage(QString folder) : m_dir(std::move(folder)) {}

QString IoMediaStorage::mediaDir() {
    if (m_dir.isEmpty()) {
        m_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/media");
    }
    if (!QDir().mkpath(m_dir)) throw std::runtime_error(("cannot create " + m_dir).toStdString());
    return m_dir;
}

QCoro::Task<QString> IoMediaStorage::write(QString name, QByteArray bytes) {
    // A bare file name only: the media folder is the one place this writes to.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..")) {
        throw std::invalid_argument(("not a media file name: " + name).toStdString());
    }
    const QString path = QDir(mediaDir()).absoluteFilePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    }
    co_return path;
}

QCoro::Task<QByteArray> IoMediaStorage::read(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    }
    QByteArray bytes = file.readAll();
    co_return bytes;
}

std::shared_ptr<MediaStorage> createMediaStorageImpl() { return std::make_shared<IoMediaStorage>(); }

}  // namespace veltro
