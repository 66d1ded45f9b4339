/*
 * Blocks the caller in a nested event loop, so that timers, signals and posted work go on running
 * while a benchmark waits. One wait polls its condition on a repeating timer, another tests it
 * again only when a model signals a change, and the third just lets time pass.
 */
#include "waiting.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <array>

namespace veltro::bench {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        loop.exec();
    }
    return true;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForModel(const QAbstractItemModel& model, const std::function<bool()>& shows,
                  int timeoutMs) {
    if (shows()) return true;
    QEventLoop loop;
    // Once set, later signals no longer call `shows`; a timeout leaves it false.
    bool shown = false;
    const auto check = [&] {
        if (!shown && shows()) {
            shown = true;
            loop.quit();
        }
    };
    const std::array connections = {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &loop, check),
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, check),
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &loop, check),
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &loop, check),
        QObject::connect(&model, &QAbstractItemModel::modelReset, &loop, check),
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &loop, check),
    };
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    for (const auto& connection : connections) QObject::disconnect(connection);
    return shown;
}

QVariant valueAt(const QAbstractItemModel& model, int row, const QByteArray& role) {
    if (row < 0 || row >= model.rowCount()) return {};
    // An unknown role name becomes -1; the default of 0 would read Qt::DisplayRole instead.
    return model.index(row, 0).data(model.roleNames().key(role, -1));
}

}  // namespace veltro::bench
