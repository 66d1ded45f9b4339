#pragma once

#include "mpv_library.h"
#include "platform/media_player.h"

namespace veltro::plugins {

// One player's whole life for one still (blocking; run it on a worker thread): open paused,
// wait for the first frame, seek, let it settle, render the frame shown, read the video's size
// and duration, destroy the player.
platform::VideoStill readVideoStill(const MpvLibrary& mpv, const QString& source,
                                    const platform::VideoStillSettings& settings);

}  // namespace veltro::plugins
