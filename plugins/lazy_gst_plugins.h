#pragma once

#include "gst_module.h"

#include <QString>

#include <memory>
#include <mutex>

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

// One plug-in of the module, made by `make` on first use. Without the module, `get` throws
// `Error`, the interface's own error, as it does where GStreamer cannot start.
template <class Plugin, class Error>
class ModulePlugin {
public:
    using Make = std::shared_ptr<Plugin> (*GstModuleEntry::*)();

    ModulePlugin(std::shared_ptr<GstModuleLoader> module, Make make)
        : m_module(std::move(module)), m_make(make) {}

    Plugin& get() {
        const std::lock_guard lock(m_mutex);
        if (!m_plugin) {
            try {
                m_plugin = (m_module->entry().*m_make)();
            } catch (const std::exception& error) {
                throw Error(error.what());
            }
            if (!m_plugin) throw Error("the GStreamer module made no plug-in");
        }
        return *m_plugin;
    }

private:
    std::shared_ptr<GstModuleLoader> m_module;
    Make m_make;
    std::mutex m_mutex;
    std::shared_ptr<Plugin> m_plugin;
};

// The calls' plug-in, made by the module on the first peer connection.
class LazyWebRtc final : public platform::WebRtc {
public:
    explicit LazyWebRtc(std::shared_ptr<GstModuleLoader> module)
        : m_plugin(std::move(module), &GstModuleEntry::webRtc) {}
    std::unique_ptr<platform::PeerConnection> createPeerConnection(
        QJsonObject configuration) override {
        return m_plugin.get().createPeerConnection(std::move(configuration));
    }

private:
    ModulePlugin<platform::WebRtc, platform::WebRtcError> m_plugin;
};

// Voice playback, made by the module on the first player.
class LazyAudioPlayback final : public platform::AudioPlayback {
public:
    explicit LazyAudioPlayback(std::shared_ptr<GstModuleLoader> module)
        : m_plugin(std::move(module), &GstModuleEntry::audioPlayback) {}
    std::unique_ptr<platform::AudioPlayer> createPlayer() override {
        return m_plugin.get().createPlayer();
    }

private:
    ModulePlugin<platform::AudioPlayback, platform::AudioPlaybackError> m_plugin;
};

// Voice recording, made by the module on the first recorder.
class LazyAudioRecording final : public platform::AudioRecording {
public:
    explicit LazyAudioRecording(std::shared_ptr<GstModuleLoader> module)
        : m_plugin(std::move(module), &GstModuleEntry::audioRecording) {}
    std::unique_ptr<platform::AudioRecorder> createRecorder() override {
        return m_plugin.get().createRecorder();
    }

private:
    ModulePlugin<platform::AudioRecording, platform::AudioRecordingError> m_plugin;
};

}  // namespace veltro::plugins
