#pragma once

#include "core/desktop/autostart_controller.h"

#include <QString>

namespace veltro {

// Start at login through the system's own registration: on Linux an XDG autostart entry
// (<config>/autostart/<name>.desktop), on Windows the per-user Run value with its
// StartupApproved companion. The registered command runs the program with "--start-minimized".
class LaunchAtStartupHost final : public AutostartHost {
public:
    struct Options {
        QString entryName = QStringLiteral("Lumora");
        // Empty: the running program.
        QString executablePath;
    };

    LaunchAtStartupHost();
    explicit LaunchAtStartupHost(Options options);

    QCoro::Task<void> enable() override;
    QCoro::Task<void> disable() override;
    QCoro::Task<bool> isEnabled() override;

    // The command line that enable() registers: the quoted program path and the flag.
    QString command();
#ifndef Q_OS_WIN
    QString entryPath();
    // The Exec value of the entry, escaped as a desktop entry requires.
    static QString execValue(const QString& executablePath);
#endif

private:
    void setUp();

    Options m_options;
    bool m_setUp = false;
};

}  // namespace veltro
