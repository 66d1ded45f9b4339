#pragma once

#include "platform/audio_playback.h"

#include <QString>

#include <chrono>

namespace veltro::plugins {

struct GstAudioPlaybackSettings {
    // The sink, as a GStreamer launch description; tests use "fakesink sync=true", which plays
    // in real time without a sound server.
    QString audioSink = QStringLiteral("autoaudiosink");
    std::chrono::milliseconds positionInterval{200};  // how often a playing position is reported
    std::chrono::milliseconds loadTimeout{15000};     // a source not ready by then fails
};

// Voice messages through a GStreamer playbin that reads only http(s) addresses. A playbin
// with an injectable sink plays the same way with and without a sound server, so the tests
// hear the real decoding path offscreen.
class GstAudioPlayback final : public platform::AudioPlayback {
public:
    explicit GstAudioPlayback(GstAudioPlaybackSettings settings = {});

    std::unique_ptr<platform::AudioPlayer> createPlayer() override;

    static bool isAllowedUrl(const QString& url);

private:
    GstAudioPlaybackSettings m_settings;
};

}  // namespace veltro::plugins
