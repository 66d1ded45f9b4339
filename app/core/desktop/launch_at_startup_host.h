#pragma once

#include "core/desktop/autostart_controller.h"
#include "core/desktop/startup_registry.h"

#include <QString>

#include <memory>

namespace veltro {

// Start at login through the system's own registration: on Windows the per-user Run value with
// its StartupApproved companion, elsewhere an XDG autostart entry
// (<config>/autostart/<name>.desktop). The registered command runs the program with
// "--start-minimized".
class LaunchAtStartupHost final : public AutostartHost {
public:
    struct Options {
        QString entryName = QStringLiteral("Lumora");
        // Empty: the running program.
        QString executablePath;
        // Where given, the registration is the Run value in it; none: the system's per-user
        // registry on Windows, the XDG autostart entry elsewhere.
        std::shared_ptr<StartupRegistry> registry = nullptr;
    };

    LaunchAtStartupHost();
    explicit LaunchAtStartupHost(Options options);

    QCoro::Task<void> enable() override;
    QCoro::Task<void> disable() override;
    QCoro::Task<bool> isEnabled() override;

    // The command line that enable() registers: the quoted program path and the flag.
    QString command();
    QString entryPath();
    // The Exec value of the entry, escaped as a desktop entry requires.
    static QString execValue(const QString& executablePath);

private:
    // Fixes the program's path (and on Windows the registry) once, at the first operation.
    void setUp();
    void writeEntry();
    void removeEntry();
    bool entryEnabled();

    Options m_options;
    bool m_setUp = false;
};

}  // namespace veltro
