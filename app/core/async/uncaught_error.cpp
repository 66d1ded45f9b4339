/*
 * Describes exceptions and logs those that reach it, together with the call stack. The trace is
 * taken while reporting, so it shows the path to the report and not the place of the throw.
 */
#include "core/async/uncaught_error.h"

#include "core/logging/log_categories.h"

#include <QDebug>

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace veltro {

namespace {
QString stackTrace() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols allocates one block for all the strings, so a single free releases them.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    QStringList lines;
    // Frame 0 is this function and is left out; without symbols the trace stays empty.
    for (int i = 1; i < count && symbols; ++i) lines << QString::fromLocal8Bit(symbols.get()[i]);
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

QString describeException(std::exception_ptr error) {
    try {
        // A null pointer skips the rethrow and ends at "unknown error".
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void reportUncaughtError(const QString& error) {
    qCDebug(lcUncaught).noquote() << QStringLiteral("veltro startup/uncaught error: ") + error +
                                         QLatin1Char('\n') + stackTrace();
}

void reportUncaughtError(std::exception_ptr error) {
    reportUncaughtError(describeException(error));
}

}  // namespace veltro
