#include "core/desktop/launch_at_startup_host.h"

#include "core/desktop/run_value_registration.h"
#include "core/desktop/win32_startup_registry.h"

#include <QCoreApplication>
#include <QDir>

namespace veltro {

LaunchAtStartupHost::LaunchAtStartupHost() : LaunchAtStartupHost(Options{}) {}
LaunchAtStartupHost::LaunchAtStartupHost(Options options) : m_options(std::move(options)) {}

void LaunchAtStartupHost::setUp() {
    if (m_setUp) return;
    if (m_options.executablePath.isEmpty())
        m_options.executablePath =
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    if (!m_options.registry) m_options.registry = std::make_shared<Win32StartupRegistry>();
#endif
    m_setUp = true;
}

QString LaunchAtStartupHost::command() {
    setUp();
    return QString::fromStdWString(run_value::command(m_options.executablePath.toStdWString()));
}

QCoro::Task<void> LaunchAtStartupHost::enable() {
    setUp();
    if (m_options.registry) {
        run_value::enable(*m_options.registry, m_options.entryName.toStdWString(),
                          m_options.executablePath.toStdWString());
    } else {
        writeEntry();
    }
    co_return;
}

QCoro::Task<void> LaunchAtStartupHost::disable() {
    setUp();
    if (m_options.registry)
        run_value::disable(*m_options.registry, m_options.entryName.toStdWString());
    else
        removeEntry();
    co_return;
}

QCoro::Task<bool> LaunchAtStartupHost::isEnabled() {
    setUp();
    if (!m_options.registry) co_return entryEnabled();
    co_return run_value::isEnabled(*m_options.registry, m_options.entryName.toStdWString(),
                                   m_options.executablePath.toStdWString());
}

}  // namespace veltro
