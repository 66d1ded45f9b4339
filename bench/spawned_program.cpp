/*
 * Starts a program, gathers its output and reports how long after the start a given line came.
 * waitForLine() runs a local event loop that new output, the program's end or a timer can wake.
 * The clock and the unread output last as long as the object, so successive waits continue from
 * one another.
 */
#include "spawned_program.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace veltro::bench {

bool traced() {
    // Read once; later changes to the variable have no effect.
    static const bool on = qEnvironmentVariableIntValue("VELTRO_BENCH_TRACE") == 1;
    return on;
}

SpawnedProgram::SpawnedProgram(const QString& program, const QProcessEnvironment& environment,
                               const QStringList& arguments)
    : m_program(program) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Started before the process, so the cost of the spawn itself counts.
    m_clock.start();
    m_process.start(program, arguments);
}

SpawnedProgram::~SpawnedProgram() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

double SpawnedProgram::waitForLine(const std::function<bool(const QByteArray&)>& done,
                                   int timeoutMs) {
    QEventLoop loop;
    double elapsedMs = -1;
    const auto readLines = [&] {
        m_pending += m_process.readAll();
        qsizetype end;
        // Only whole lines are tested: of "ab\ncd", "cd" stays pending until its newline comes.
        // Lines after an accepted one stay for the next wait.
        while (elapsedMs < 0 && (end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            if (traced())
                std::printf("%8.1f ms  %s\n", double(m_clock.nsecsElapsed()) / 1e6,
                            line.constData());
            if (done(line)) {
                elapsedMs = double(m_clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        }
    };
    const auto reading = QObject::connect(&m_process, &QProcess::readyRead, &loop, readLines);
    const auto ending = QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Output already buffered sends no new signal, so without this the loop could wait for a line
    // that is already here.
    readLines();  // what came while nobody waited
    if (elapsedMs < 0) loop.exec();
    QObject::disconnect(reading);
    QObject::disconnect(ending);
    if (elapsedMs < 0) {
        std::fprintf(stderr, "%s never showed the awaited line; its output ended with:\n%s\n",
                     qPrintable(m_program), m_pending.right(2000).constData());
        throw std::runtime_error("the awaited line never came");
    }
    return elapsedMs;
}

}  // namespace veltro::bench
