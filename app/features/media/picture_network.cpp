#include "features/media/picture_network.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QThread>

namespace veltro {

namespace {
struct PictureNetworkThread {
    QThread thread;
    QNetworkAccessManager* network = nullptr;  // lives on `thread`, made there
};

QMutex startingLock;
PictureNetworkThread* running = nullptr;

void stopPictureNetwork() {
    const QMutexLocker locker(&startingLock);
    if (!running) return;
    running->thread.quit();
    running->thread.wait();
    delete running;
    running = nullptr;
}
}  // namespace

QNetworkAccessManager* pictureNetwork() {
    const QMutexLocker locker(&startingLock);
    if (!running) {
        auto* started = new PictureNetworkThread;
        started->thread.setObjectName(QStringLiteral("picture network"));
        // Made on its thread, so that whatever it makes for itself lives there too; deleted there
        // as the thread ends.
        QSemaphore made;
        QObject::connect(&started->thread, &QThread::started, [started, &made] {
            started->network = new QNetworkAccessManager;
            QObject::connect(&started->thread, &QThread::finished, started->network,
                             &QObject::deleteLater);
            made.release();
        });
        started->thread.start();
        made.acquire();
        running = started;
        qAddPostRoutine(stopPictureNetwork);
    }
    return running->network;
}

}  // namespace veltro
