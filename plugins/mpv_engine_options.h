#pragma once

#include "mpv_library.h"

#include <vector>

namespace veltro::plugins {

// One engine option. An option this engine build does not know (a feature it was built
// without) is left out unless it is required.
struct MpvOption {
    const char* name;
    const char* value;
    bool required;
};

// Sets, before mpv_initialize, the options every player of the program starts with, so that
// nothing from outside the program runs or is read, then `extra`. Throws
// platform::MediaPlayerError when a required option is refused.
void applyEngineOptions(const MpvLibrary& mpv, mpv_handle* handle,
                        const std::vector<MpvOption>& extra);

}  // namespace veltro::plugins
