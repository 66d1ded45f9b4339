#pragma once

#include "gst_module.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>

namespace veltro::plugins {

// Opens the GStreamer module once, on the first call that needs it, and keeps it for the life of
// the process (players on other threads may still run its code). A module that cannot be opened
// is logged and tried again on the next call, which fails the same way.
class GstModuleLoader {
public:
    explicit GstModuleLoader(QString path);

    // The module's entry; throws std::runtime_error with the reason when it cannot be opened.
    const GstModuleEntry& entry();

private:
    QString m_path;
    std::mutex m_mutex;
    const GstModuleEntry* m_entry = nullptr;
};

// The calls' plug-in, made by the module on the first peer connection. Without the module a
// connection fails with WebRtcError, as it does where GStreamer cannot start.
class LazyWebRtc final : public platform::WebRtc {
public:
    explicit LazyWebRtc(std::shared_ptr<GstModuleLoader> module) : m_module(std::move(module)) {}
    std::unique_ptr<platform::PeerConnection> createPeerConnection(QJsonObject configuration) override;

private:
    std::shared_ptr<GstModuleLoader> m_module;
    std::mutex m_mutex;
    std::shared_ptr<platform::WebRtc> m_real;
};

// Voice playback, made by the module on the first player; without it AudioPlaybackError.
class LazyAudioPlayback final : public platform::AudioPlayback {
public:
    explicit LazyAudioPlayback(std::shared_ptr<GstModuleLoader> module) : m_module(std::move(module)) {}
    std::unique_ptr<platform::AudioPlayer> createPlayer() override;

private:
    std::shared_ptr<GstModuleLoader> m_module;
    std::mutex m_mutex;
    std::shared_ptr<platform::AudioPlayback> m_real;
};

// Voice recording, made by the module on the first recorder; without it AudioRecordingError.
class LazyAudioRecording final : public platform::AudioRecording {
public:
    explicit LazyAudioRecording(std::shared_ptr<GstModuleLoader> module) : m_module(std::move(module)) {}
    std::unique_ptr<platform::AudioRecorder> createRecorder() override;

private:
    std::shared_ptr<GstModuleLoader> m_module;
    std::mutex m_mutex;
    std::shared_ptr<platform::AudioRecording> m_real;
};

}  // namespace veltro::plugins
