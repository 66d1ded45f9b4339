#include "core/desktop/run_value_registration.h"

namespace veltro::run_value {

namespace {
const std::wstring kFlag = L" --start-minimized";
}  // namespace

std::wstring command(const std::wstring& executablePath) {
    return L'"' + executablePath + L'"' + kFlag;
}

void enable(StartupRegistry& registry, const std::wstring& name,
            const std::wstring& executablePath) {
    registry.writeString(kRunKey, name, command(executablePath));
    StartupRegistry::Bytes approved(12, 0);
    approved[0] = 0x02;
    registry.writeBinary(kApprovedKey, name, approved);
}

void disable(StartupRegistry& registry, const std::wstring& name) {
    registry.deleteValue(kRunKey, name);
    registry.deleteValue(kApprovedKey, name);
}

bool isEnabled(StartupRegistry& registry, const std::wstring& name,
               const std::wstring& executablePath) {
    const auto run = registry.readString(kRunKey, name);
    if (!run || (*run != command(executablePath) && *run != executablePath + kFlag)) return false;
    // The system's own switch: the lowest bit of the first byte set means switched off.
    const auto approved = registry.readBinary(kApprovedKey, name);
    return !approved || approved->size() < 2 || ((*approved)[0] & 1) == 0;
}

}  // namespace veltro::run_value
