#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace veltro::bench {

// Where a benchmark keeps its database files: a memory-backed folder when the system has one,
// so that a commit's flush to disk (milliseconds, and the same for every commit) does not hide
// what grows with the data.
inline QString ramFolderTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("veltro-bench-XXXXXX"));
}

}  // namespace veltro::bench
