/*
 * Routes Qt's logging through a process-wide message handler and category filter while a capture
 * lives. Qt takes both as plain functions with no object attached, so the captured lines and the
 * hooks to chain to sit in file-level statics under one mutex, and a new capture starts by
 * clearing them.
 */
#include "log_capture.h"

#include <QMutex>

namespace veltro::test {

namespace {
QMutex mutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
}  // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&mutex);
    captured.clear();
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    previousHandler = m_previous;
    previousFilter = QLoggingCategory::installFilter(&LogCapture::enableDebugLines);
}

LogCapture::~LogCapture() {
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(m_previous);
}

void LogCapture::enableDebugLines(QLoggingCategory* category) {
    // The earlier filter runs first because it may set every level afresh; enabling debug before
    // it could be undone.
    if (previousFilter) previousFilter(category);
    if (qstrncmp(category->categoryName(), "veltro.", 7) == 0)
        category->setEnabled(QtDebugMsg, true);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    {
        // The inner scope frees the mutex before the earlier handler prints, so slow output does
        // not block threads reading the lines.
        QMutexLocker lock(&mutex);
        captured << message;
    }
    if (previousHandler) previousHandler(type, context, message);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&mutex);
    return captured;
}

bool LogCapture::contains(const QString& fragment) const {
    const auto all = lines();
    for (const auto& line : all) {
        if (line.contains(fragment)) return true;
    }
    return false;
}

}  // namespace veltro::test
