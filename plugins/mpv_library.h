#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>

#include <memory>

namespace veltro::plugins {

// libmpv's entry points, resolved from the library opened at run time. Loading it maps a few
// hundred libraries, so it happens on the first media view that needs it, never at start-up;
// a missing or broken library fails that view instead of the program.
struct MpvLibrary {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_wakeup) wakeup = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_render_context_create) renderCreate = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_update) renderUpdate = nullptr;
    decltype(&::mpv_render_context_render) renderRender = nullptr;
    decltype(&::mpv_render_context_free) renderFree = nullptr;

    // The library of that file name, loaded once per process and kept; throws
    // platform::MediaPlayerError when it cannot be opened or lacks an entry point. A failed load
    // is tried again on the next call.
    static std::shared_ptr<const MpvLibrary> load(const QString& fileName);
};

}  // namespace veltro::plugins
