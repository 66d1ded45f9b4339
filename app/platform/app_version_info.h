#pragma once

#include "platform/version_info.h"

#include <QCoreApplication>

namespace veltro::platform {

// Reads the version that the runner set from its version block ("1.1.9+19").
class AppVersionInfo final : public VersionInfo {
public:
    QString version() const override { return part(0); }
    QString buildNumber() const override { return part(1); }

private:
    static QString part(int index) {
        return QCoreApplication::applicationVersion().section(QLatin1Char('+'), index, index);
    }
};

}  // namespace veltro::platform
