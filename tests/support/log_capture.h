#pragma once

#include <QLoggingCategory>
#include <QStringList>

namespace veltro::test {

// Collects every debug line written while it lives (and still prints them); the program's own
// categories write their debug lines meanwhile, which they do not by default.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void enableDebugLines(QLoggingCategory* category);
    QtMessageHandler m_previous;
};

}  // namespace veltro::test
