#pragma once

#include <QString>

namespace veltro::platform {

// The application's version as the program's version block gives it.
class VersionInfo {
public:
    virtual ~VersionInfo() = default;
    virtual QString version() const = 0;      // "1.1.9"
    virtual QString buildNumber() const = 0;  // "19"
};

}  // namespace veltro::platform
