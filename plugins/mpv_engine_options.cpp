/*
 * Hands a fixed table of options, then the caller's own, to an engine handle one by one, and turns
 * a refusal that matters into an exception. The first throw ends the run with the earlier options
 * already set, so destroying the handle is left to the caller.
 */
#include "mpv_engine_options.h"

#include "platform/media_player.h"

#include <string>

namespace veltro::plugins {

namespace {

// Those that keep outside code and files away are required: without them no player starts.
constexpr MpvOption kSharedOptions[] = {
    {"config", "no", true},
    {"load-scripts", "no", true},
    {"ytdl", "no", true},
    {"access-references", "no", true},
    {"demuxer-lavf-o", "protocol_whitelist=[file,http,https,tcp,tls,crypto]", true},
    {"vo", "libmpv", true},
    {"osc", "no", false},
    {"load-stats-overlay", "no", false},
    {"load-osd-console", "no", false},
    {"load-auto-profiles", "no", false},
    {"input-default-bindings", "no", false},
    {"input-vo-keyboard", "no", false},
    {"terminal", "no", false},
    {"sub-auto", "no", false},
    {"audio-file-auto", "no", false},
    {"cover-art-auto", "no", false},
    {"hwdec", "auto-copy-safe",
     false},  // the shared video configuration: hardware decoding that copies back
};

void apply(const MpvLibrary& mpv, mpv_handle* handle, const MpvOption& option) {
    const int status = mpv.setOptionString(handle, option.name, option.value);
    // An optional option is forgiven only for being unknown to the engine; a bad value for a known
    // one still throws.
    if (status >= 0 || (!option.required && status == MPV_ERROR_OPTION_NOT_FOUND)) return;
    throw platform::MediaPlayerError(std::string("media engine: ") + option.name + ": " +
                                     mpv.errorString(status));
}

}  // namespace

void applyEngineOptions(const MpvLibrary& mpv, mpv_handle* handle,
                        const std::vector<MpvOption>& extra) {
    for (const MpvOption& option : kSharedOptions) apply(mpv, handle, option);
    // These come last, so a name that is also in the shared table ends up with the later value.
    for (const MpvOption& option : extra) apply(mpv, handle, option);
}

}  // namespace veltro::plugins
