/*
 * Implements the StartupRegistry interface over the Win32 registry, so that callers of the
 * interface handle std::wstring and Bytes rather than Win32 types and status codes.
 */
#pragma once

#include "core/desktop/startup_registry.h"

namespace veltro {

// The current user's registry (HKEY_CURRENT_USER) through the Win32 calls; Windows only.
class Win32StartupRegistry final : public StartupRegistry {
public:
    // None when the value is missing; a value of a type other than REG_SZ throws.
    std::optional<std::wstring> readString(const std::wstring& key,
                                           const std::wstring& name) override;
    std::optional<Bytes> readBinary(const std::wstring& key, const std::wstring& name) override;
    void writeString(const std::wstring& key, const std::wstring& name,
                     const std::wstring& value) override;
    void writeBinary(const std::wstring& key, const std::wstring& name,
                     const Bytes& value) override;
    void deleteValue(const std::wstring& key, const std::wstring& name) override;
};

}  // namespace veltro
