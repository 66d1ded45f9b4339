#pragma once
// A program the benchmark spawns and reads line by line, timed from the spawn on this process's
// clock. Killed when it goes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace veltro::bench {

class SpawnedProgram {
public:
    SpawnedProgram(const QString& program, const QProcessEnvironment& environment,
                   const QStringList& arguments = {});
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    // Milliseconds from the spawn until `done` accepts a line of the program's output (stdout and
    // stderr merged). Throws when none does within `timeoutMs` or the program ends first.
    double waitForLine(const std::function<bool(const QByteArray&)>& done, int timeoutMs);

    qint64 pid() const { return m_process.processId(); }

private:
    QString m_program;
    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_pending;
};

// VELTRO_BENCH_TRACE=1 prints every line of the spawned programs' output with the milliseconds
// since the spawn, as this process reads it: where a start spends its time.
bool traced();

}  // namespace veltro::bench
