// Idle: the real program signed in with 1,000 chats in the store, left alone after its first
// frame that paints chat tiles, against the bare window with one line of text left alone after
// its first frame, both spawned at the same time. After the settling time (30 s by default) both
// are watched for the same window (30 s): the CPU time and the context switches (voluntary and
// not) of all their threads, read from /proc/<pid>/task/*, and their resident memory at the
// window's start and end.
//
//   bench_idle [--settle SECONDS] [--window SECONDS] [--chats N]
//
// Needs a D-Bus session with an unlocked Secret Service: run it as
// scripts/with-keyring.sh build/<dir>/bin/bench_idle.

#include "signed_in_home.h"
#include "spawned_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kStartTimeoutMs = 60'000;
constexpr int kSampleEveryMs = 500;

struct Options {
    int settleSeconds = 30;
    int windowSeconds = 30;
    int chats = 1000;
};

Options parse(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        bool ok = false;
        const int value = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : 0;
        ok = ok && value >= 0;
        if (name == QLatin1String("--settle"))
            options.settleSeconds = value;
        else if (name == QLatin1String("--window"))
            options.windowSeconds = value;
        else if (name == QLatin1String("--chats"))
            options.chats = value;
        else
            ok = false;
        if (!ok || options.windowSeconds <= 0 || options.chats <= 0)
            throw std::runtime_error("usage: bench_idle [--settle S] [--window S] [--chats N]");
        ++i;
    }
    return options;
}

// One thread's counters as /proc tells them.
struct ThreadCounters {
    QString name;
    double cpuMs = 0;     // schedstat: time on a CPU
    qint64 switches = 0;  // voluntary + nonvoluntary context switches
};

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusField(const QByteArray& status, const QByteArray& field) {
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith(field + ':')) continue;
        return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QMap<QString, ThreadCounters> readThreads(qint64 pid) {
    QMap<QString, ThreadCounters> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + QLatin1Char('/') + tid;
        const QByteArray status = readProcFile(task + QStringLiteral("/status"));
        const QByteArray schedstat = readProcFile(task + QStringLiteral("/schedstat"));
        if (status.isEmpty() || schedstat.isEmpty()) continue;  // it just ended
        ThreadCounters counters;
        counters.name = QString::fromUtf8(readProcFile(task + QStringLiteral("/comm")).trimmed());
        counters.cpuMs = double(schedstat.split(' ').value(0).toLongLong()) / 1e6;
        counters.switches = statusField(status, "voluntary_ctxt_switches") +
                            statusField(status, "nonvoluntary_ctxt_switches");
        threads.insert(tid, counters);
    }
    return threads;
}

qint64 residentKb(qint64 pid) {
    return statusField(readProcFile(QStringLiteral("/proc/%1/status").arg(pid)), "VmRSS");
}

// What one process did in the window, thread by thread. The threads are read every half second,
// so that one that ends in the window keeps what it did until shortly before.
class IdleWatch {
public:
    explicit IdleWatch(qint64 pid) : m_pid(pid), m_first(readThreads(pid)), m_last(m_first) {
        m_residentBeforeKb = residentKb(pid);
    }
    void sample() {
        for (const auto& [tid, counters] : readThreads(m_pid).asKeyValueRange())
            m_last[tid] = counters;
    }
    void finish() {
        sample();
        m_residentAfterKb = residentKb(m_pid);
    }
    double cpuMs() const {
        return sum([](const ThreadCounters& c) { return c.cpuMs; });
    }
    qint64 switches() const {
        return qint64(sum([](const ThreadCounters& c) { return double(c.switches); }));
    }
    qint64 residentBeforeKb() const { return m_residentBeforeKb; }
    qint64 residentAfterKb() const { return m_residentAfterKb; }
    // The threads that ran in the window: name, CPU and switches.
    void printThreads(const char* who) const {
        for (const auto& [tid, last] : m_last.asKeyValueRange()) {
            const ThreadCounters first = m_first.value(tid);
            const qint64 switches = last.switches - first.switches;
            if (switches == 0) continue;
            std::printf("  %s thread %s (%s): %lld switches, %.2f ms CPU%s\n", who, qPrintable(tid),
                        qPrintable(last.name), static_cast<long long>(switches),
                        last.cpuMs - first.cpuMs,
                        m_first.contains(tid) ? "" : " (started in the window)");
        }
    }

private:
    template <class Field>
    double sum(Field field) const {
        double total = 0;
        for (const auto& [tid, last] : m_last.asKeyValueRange())
            total += field(last) - (m_first.contains(tid) ? field(m_first[tid]) : 0);
        return total;
    }

    qint64 m_pid;
    QMap<QString, ThreadCounters> m_first;
    QMap<QString, ThreadCounters> m_last;
    qint64 m_residentBeforeKb = 0;
    qint64 m_residentAfterKb = 0;
};

// Runs this process's event loop (the spawned programs' output is read meanwhile) for `ms`,
// calling `tick` every half second.
void spend(int ms, const std::function<void()>& tick = {}) {
    QEventLoop loop;
    QTimer ticker;
    if (tick) {
        QObject::connect(&ticker, &QTimer::timeout, &loop, tick);
        ticker.start(kSampleEveryMs);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int run(const Options& options) {
    const SignedInHome home(options.chats);
    home.restoreStore();
    const QProcessEnvironment environment = home.environment(
        QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.chatlist.debug=true\n"
                       "veltro.router.debug=true"));
    const QByteArray listedLine = home.chatListLoadedLine();

    SpawnedProgram program(QStringLiteral(VELTRO_PROGRAM_PATH), environment);
    SpawnedProgram bare(QStringLiteral(BARE_WINDOW_PATH), environment, {QStringLiteral("--stay")});
    bool onChatShell = false;
    bool tileMade = false;
    bool listed = false;
    bool drawn = false;
    program.waitForLine(
        [&](const QByteArray& line) {
            if (line.contains("veltro.router: location: /chats"))
                onChatShell = true;
            else if (line.contains(listedLine))
                listed = true;
            else if (line.contains("veltro.chatlist: first chat tile made"))
                tileMade = true;
            else if (onChatShell && tileMade && line.toLower().contains("frame rendered"))
                drawn = true;
            return drawn && listed;
        },
        kStartTimeoutMs);
    bare.waitForLine([](const QByteArray& line) { return line.trimmed() == "first frame"; },
                     kStartTimeoutMs);

    spend(options.settleSeconds * 1000);
    IdleWatch programWatch(program.pid());
    IdleWatch bareWatch(bare.pid());
    QElapsedTimer window;
    window.start();
    spend(options.windowSeconds * 1000, [&] {
        programWatch.sample();
        bareWatch.sample();
    });
    programWatch.finish();
    bareWatch.finish();
    const double seconds = double(window.nsecsElapsed()) / 1e9;
    const double per30 = 30.0 / seconds;

    std::printf("idle with %d chats, %d s after the first frame, watched for %.1f s:\n",
                options.chats, options.settleSeconds, seconds);
    programWatch.printThreads("program");
    bareWatch.printThreads("bare window");
    const auto report = [&](const char* who, const IdleWatch& watch) {
        std::printf(
            "  %-12s %.2f ms CPU, %.1f wake-ups per 30 s; resident %lld kB -> %lld kB (%+lld kB)\n",
            who, watch.cpuMs() * per30, double(watch.switches()) * per30,
            static_cast<long long>(watch.residentBeforeKb()),
            static_cast<long long>(watch.residentAfterKb()),
            static_cast<long long>(watch.residentAfterKb() - watch.residentBeforeKb()));
    };
    report("program", programWatch);
    report("bare window", bareWatch);
    std::printf(
        "RATIO idle CPU per 30 s: program %.2f ms against bare window %.2f ms (target "
        "program <= 10 ms)\n",
        programWatch.cpuMs() * per30, bareWatch.cpuMs() * per30);
    std::printf(
        "RATIO idle wake-ups per 30 s: program %.1f against bare window %.1f (target "
        "program <= 3)\n",
        double(programWatch.switches()) * per30, double(bareWatch.switches()) * per30);
    std::printf(
        "RATIO idle resident memory change: program %+lld kB against bare window %+lld kB "
        "(target: unchanged)\n",
        static_cast<long long>(programWatch.residentAfterKb() - programWatch.residentBeforeKb()),
        static_cast<long long>(bareWatch.residentAfterKb() - bareWatch.residentBeforeKb()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        return veltro::bench::run(veltro::bench::parse(application.arguments()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "idle bench: %s\n", error.what());
        return 1;
    }
}
