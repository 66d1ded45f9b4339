#include "core/desktop/launch_at_startup_host.h"

#ifdef Q_OS_WIN

#include <windows.h>

#include <optional>

#include <stdexcept>
#include <string>
#include <vector>

namespace veltro {

namespace {
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

std::wstring wide(const QString& text) { return text.toStdWString(); }

void check(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(status));
}

// The value's bytes, or nothing when it is missing.
std::optional<std::vector<BYTE>> readValue(const wchar_t* key, const std::wstring& name, DWORD flags) {
    DWORD size = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), flags, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    check(status, "RegGetValueW");
    std::vector<BYTE> data(size);
    status = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), flags, nullptr, data.data(), &size);
    check(status, "RegGetValueW");
    data.resize(size);
    return data;
}
}  // namespace

QCoro::Task<void> LaunchAtStartupHost::enable() {
    const std::wstring name = wide(m_options.entryName);
    const std::wstring value = wide(command());
    check(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, value.c_str(),
                          DWORD((value.size() + 1) * sizeof(wchar_t))),
          "RegSetKeyValueW(Run)");
    const BYTE approved[12] = {0x02};
    check(RegSetKeyValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(), REG_BINARY, approved, sizeof approved),
          "RegSetKeyValueW(StartupApproved)");
    co_return;
}

QCoro::Task<void> LaunchAtStartupHost::disable() {
    setUp();
    const std::wstring name = wide(m_options.entryName);
    check(RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str()), "RegDeleteKeyValueW(Run)");
    check(RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str()), "RegDeleteKeyValueW(StartupApproved)");
    co_return;
}

QCoro::Task<bool> LaunchAtStartupHost::isEnabled() {
    const std::wstring name = wide(m_options.entryName);
    const auto run = readValue(kRunKey, name, RRF_RT_REG_SZ);
    if (!run) co_return false;
    const auto text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(run->data()),
                                              int(run->size() / sizeof(wchar_t)))
                          .section(QChar(0), 0, 0);
    const QString unquoted = m_options.executablePath + QStringLiteral(" --start-minimized");
    if (text != command() && text != unquoted) co_return false;
    const auto approved = readValue(kApprovedKey, name, RRF_RT_REG_BINARY);
    co_return !approved || approved->size() < 2 || ((*approved)[0] & 1) == 0;
}

}  // namespace veltro

#endif
