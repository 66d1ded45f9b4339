#include "features/media/photo_workers.h"

#include <QCoreApplication>

#include <algorithm>

namespace veltro {

QThreadPool& photoWorkers() {
    static QThreadPool* pool = [] {
        auto* workers = new QThreadPool();
        // Two pictures in flight keep the screens responsive and bound the memory of an album.
        workers->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 2));
        // The program does not end under a running worker: its teardown would pull the
        // libraries' state from under it.
        if (auto* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, workers,
                             [workers] { workers->waitForDone(); });
        }
        return workers;
    }();
    return *pool;
}

}  // namespace veltro
