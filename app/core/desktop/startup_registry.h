#pragma once

// No Qt here: the Windows program's tests compile this with the cross compiler.
#include <optional>
#include <string>
#include <vector>

namespace veltro {

// The values of the current user's registry that start at login reads and writes (under
// HKEY_CURRENT_USER on Windows). Every failure other than a missing value throws
// std::runtime_error.
class StartupRegistry {
public:
    using Bytes = std::vector<unsigned char>;

    virtual ~StartupRegistry() = default;
    // The text up to its first NUL; nothing when the value is missing.
    virtual std::optional<std::wstring> readString(const std::wstring& key,
                                                   const std::wstring& name) = 0;
    virtual std::optional<Bytes> readBinary(const std::wstring& key, const std::wstring& name) = 0;
    // Create the key when it is missing and overwrite the value.
    virtual void writeString(const std::wstring& key, const std::wstring& name,
                             const std::wstring& value) = 0;
    virtual void writeBinary(const std::wstring& key, const std::wstring& name,
                             const Bytes& value) = 0;
    // A missing value or key is no failure.
    virtual void deleteValue(const std::wstring& key, const std::wstring& name) = 0;
};

}  // namespace veltro
