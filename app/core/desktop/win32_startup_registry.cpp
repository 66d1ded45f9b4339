/*
 * Reads, writes and deletes values under HKEY_CURRENT_USER. Both readers share one helper that
 * asks for the size first and then for the data; an absent value becomes nullopt there, while
 * other failures go through check and throw. No key handle or other state is kept between calls,
 * as each call names the key and value again.
 */
#include "core/desktop/win32_startup_registry.h"

#ifdef _WIN32

#include <windows.h>

#include <stdexcept>

namespace veltro {

namespace {
// The registry functions return their error code directly, so the status itself goes into the
// message, as in "RegGetValueW failed: 5".
void check(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(status));
}

// The value's bytes as stored, or nothing when the value or its key is missing.
std::optional<StartupRegistry::Bytes> readValue(const std::wstring& key, const std::wstring& name,
                                                DWORD typeFlags) {
    DWORD size = 0;
    // With a null buffer the call only reports the size in bytes.
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), typeFlags, nullptr,
                                  nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    // This also throws for a value whose stored type does not match typeFlags.
    check(status, "RegGetValueW");
    StartupRegistry::Bytes data(size);
    status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), typeFlags, nullptr,
                          data.data(), &size);
    check(status, "RegGetValueW");
    // The first size may leave room for a terminating null that RegGetValueW would add to a
    // string, so the buffer is cut to the bytes really copied.
    data.resize(size);
    return data;
}
}  // namespace

std::optional<std::wstring> Win32StartupRegistry::readString(const std::wstring& key,
                                                             const std::wstring& name) {
    const auto data = readValue(key, name, RRF_RT_REG_SZ);
    if (!data) return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(data->data()),
                      data->size() / sizeof(wchar_t));
    // The stored terminator is cut off here: "Run" arrives as 8 bytes, thus 4 characters, and ends
    // at index 3. Without a null, find gives npos and the whole text is kept.
    return text.substr(0, text.find(L'\0'));
}

std::optional<StartupRegistry::Bytes> Win32StartupRegistry::readBinary(const std::wstring& key,
                                                                       const std::wstring& name) {
    return readValue(key, name, RRF_RT_REG_BINARY);
}

void Win32StartupRegistry::writeString(const std::wstring& key, const std::wstring& name,
                                       const std::wstring& value) {
    // The size counts bytes and includes the terminating null: "abc" gives (3 + 1) * 2 = 8.
    check(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                          DWORD((value.size() + 1) * sizeof(wchar_t))),
          "RegSetKeyValueW");
}

void Win32StartupRegistry::writeBinary(const std::wstring& key, const std::wstring& name,
                                       const Bytes& value) {
    check(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_BINARY, value.data(),
                          DWORD(value.size())),
          "RegSetKeyValueW");
}

void Win32StartupRegistry::deleteValue(const std::wstring& key, const std::wstring& name) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str());
    // A missing value or key counts as deleted, so deleting twice is no error.
    if (status != ERROR_FILE_NOT_FOUND) check(status, "RegDeleteKeyValueW");
}

}  // namespace veltro

#endif
