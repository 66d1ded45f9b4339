#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace veltro {

// The application's folder of picked and recorded media.
class MediaStorage {
public:
    virtual ~MediaStorage() = default;
    // Writes the file `name` into the media folder (flushed, replacing one of the same name) and
    // answers its full path. Failures throw std::runtime_error.
    virtual QCoro::Task<QString> write(QString name, QByteArray bytes) = 0;
    // The whole content of the file at any path. Failures throw std::runtime_error.
    virtual QCoro::Task<QByteArray> read(QString path) = 0;
    // Copies the file at `sourcePath` into the media folder as `name`, piece by piece (never
    // whole in memory), flushed and replacing one of the same name; answers the copy's path.
    virtual QCoro::Task<QString> copyIn(QString name, QString sourcePath) = 0;
};

// The whole file at `path`; throws std::runtime_error ("cannot read ...") when it cannot be
// opened. Blocking: run off the UI thread.
QByteArray readWholeFile(const QString& path);

// The media folder on disk: "media" under the application's data folder unless `folder` is
// given; created with its parents on the first write.
class IoMediaStorage final : public MediaStorage {
public:
    explicit IoMediaStorage(QString folder = {});
    QCoro::Task<QString> write(QString name, QByteArray bytes) override;
    QCoro::Task<QByteArray> read(QString path) override;
    QCoro::Task<QString> copyIn(QString name, QString sourcePath) override;

private:
    QString mediaDir();
    // The full path of `name` in the media folder; refuses anything but a bare file name.
    QString pathOf(const QString& name);

    QString m_dir;
};

std::shared_ptr<MediaStorage> createMediaStorageImpl();

}  // namespace veltro
