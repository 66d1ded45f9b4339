#pragma once

namespace veltro::platform {

// File dialogs with named type filters.
// Its operations are declared with the feature that first calls them.
class FileDialogs {
public:
    static constexpr const char* registrationName = "file_dialogs";
    virtual ~FileDialogs() = default;
};

}  // namespace veltro::platform
