#include "core/desktop/launch_at_startup_host.h"

#include <QCoreApplication>
#include <QDir>

namespace veltro {

LaunchAtStartupHost::LaunchAtStartupHost() : LaunchAtStartupHost(Options{}) {}
LaunchAtStartupHost::LaunchAtStartupHost(Options options) : m_options(std::move(options)) {}

void LaunchAtStartupHost::setUp() {
    if (m_setUp) return;
    if (m_options.executablePath.isEmpty())
        m_options.executablePath = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    m_setUp = true;
}

QString LaunchAtStartupHost::command() {
    setUp();
    return QLatin1Char('"') + m_options.executablePath + QStringLiteral("\" --start-minimized");
}

}  // namespace veltro
