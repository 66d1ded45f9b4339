/*
 * Answers the version and build number from public fields, so a test can set other values before
 * the code reads them.
 */
#pragma once

#include "platform/version_info.h"

namespace veltro::test {

class FakeVersionInfo final : public platform::VersionInfo {
public:
    QString versionName = QStringLiteral("1.1.9");
    QString build = QStringLiteral("19");
    QString version() const override { return versionName; }
    QString buildNumber() const override { return build; }
};

}  // namespace veltro::test
