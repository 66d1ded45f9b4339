#include "lazy_gst_plugins.h"

#include <QDebug>
#include <QLibrary>

#include <stdexcept>

namespace veltro::plugins {

namespace {

// The real plug-in of the module, made on the first call; a failed load throws `Error` and the
// next call tries again.
template <class Error, class Plugin, class Make>
Plugin& madeOnce(std::mutex& mutex, std::shared_ptr<Plugin>& real, GstModuleLoader& module, Make make) {
    const std::lock_guard lock(mutex);
    if (!real) {
        try {
            real = make(module.entry());
        } catch (const std::exception& error) {
            throw Error(error.what());
        }
        if (!real) throw Error("the GStreamer module made no plug-in");
    }
    return *real;
}

}  // namespace

GstModuleLoader::GstModuleLoader(QString path) : m_path(std::move(path)) {}

const GstModuleEntry& GstModuleLoader::entry() {
    const std::lock_guard lock(m_mutex);
    if (m_entry) return *m_entry;
    QLibrary library(m_path);
    const auto function = reinterpret_cast<GstModuleEntryFunction>(library.resolve(kGstModuleEntrySymbol));
    const GstModuleEntry* entry = function ? function() : nullptr;
    if (!entry) {
        const QString why = QStringLiteral("GStreamer module not loaded: %1").arg(library.errorString());
        qWarning().noquote() << why;
        throw std::runtime_error(why.toStdString());
    }
    // QLibrary leaves the module loaded when it goes; it is never unloaded.
    m_entry = entry;
    return *m_entry;
}

std::unique_ptr<platform::PeerConnection> LazyWebRtc::createPeerConnection(QJsonObject configuration) {
    return madeOnce<platform::WebRtcError>(m_mutex, m_real, *m_module,
                                           [](const GstModuleEntry& e) { return e.webRtc(); })
        .createPeerConnection(std::move(configuration));
}

std::unique_ptr<platform::AudioPlayer> LazyAudioPlayback::createPlayer() {
    return madeOnce<platform::AudioPlaybackError>(m_mutex, m_real, *m_module,
                                                  [](const GstModuleEntry& e) { return e.audioPlayback(); })
        .createPlayer();
}

std::unique_ptr<platform::AudioRecorder> LazyAudioRecording::createRecorder() {
    return madeOnce<platform::AudioRecordingError>(m_mutex, m_real, *m_module,
                                                   [](const GstModuleEntry& e) { return e.audioRecording(); })
        .createRecorder();
}

}  // namespace veltro::plugins
