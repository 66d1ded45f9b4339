// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "gst_audio_recording.h"

#include "gst_device_probe.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <initializer_list>
#include <utility>
#include <vector>

namespace veltro::plugins {

using platform::AudioRecordingError;
using platform::AudioRecordingSettings;

namespace {

constexpr std::chrono::milliseconds kBusPoll{10};

// One recording's pipeline and the file it writes.
struct Capture {
    GstElement* pipeline = nullptr;
    QString path;
    // Cancelled or disposed: whoever waits on the bus gives up.
    bool ended = false;

    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        halt();
        if (pipeline) gst_object_unref(pipeline);
    }
    // Lets go of the device and the file at once.
    void halt() {
        if (pipeline) gst_element_set_state(pipeline, GST_STATE_NULL);
    }
};

QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    QString text =
        error ? QString::fromUtf8(error->message) : QStringLiteral("the recording failed");
    g_clear_error(&error);
    g_free(debug);
    return text;
}

// The first of `names` that is installed.
GstElement* firstElement(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (GstElement* element = gst_element_factory_make(name, nullptr)) return element;
    }
    return nullptr;
}

// The capture's own processing (gain control, echo cancellation, noise suppression) would be
// elements of their own here; none is added, so all of it stays off.
std::shared_ptr<Capture> buildCapture(const QString& path, const AudioRecordingSettings& settings) {
    struct Part {
        const char* what;
        GstElement* element;
    };
    const std::vector<Part> parts{
        {"audio source", firstElement({"pulsesrc", "autoaudiosrc"})},
        {"audioconvert", gst_element_factory_make("audioconvert", nullptr)},
        {"audioresample", gst_element_factory_make("audioresample", nullptr)},
        {"capsfilter", gst_element_factory_make("capsfilter", nullptr)},
        {"AAC encoder", firstElement({"avenc_aac", "voaacenc", "fdkaacenc"})},
        {"mp4mux", gst_element_factory_make("mp4mux", nullptr)},
        {"filesink", gst_element_factory_make("filesink", nullptr)},
    };
    QString missing;
    for (const Part& part : parts) {
        if (!part.element && missing.isEmpty()) missing = QString::fromLatin1(part.what);
    }
    if (!missing.isEmpty()) {
        for (const Part& part : parts) {
            if (part.element) gst_object_unref(part.element);
        }
        throw AudioRecordingError(("no GStreamer element for the " + missing).toStdString());
    }

    auto capture = std::make_shared<Capture>();
    capture->path = path;
    capture->pipeline = gst_pipeline_new("voice-recording");
    for (const Part& part : parts) gst_bin_add(GST_BIN(capture->pipeline), part.element);

    GstCaps* format = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, settings.sampleRate,
                                          "channels", G_TYPE_INT, settings.channels, nullptr);
    g_object_set(parts[3].element, "caps", format, nullptr);
    gst_caps_unref(format);
    // Each of the encoders takes its rate in bits per second; all of them encode AAC-LC.
    g_object_set(parts[4].element, "bitrate", settings.bitRate, nullptr);
    g_object_set(parts[6].element, "location", QFile::encodeName(path).constData(), nullptr);

    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!gst_element_link(parts[i].element, parts[i + 1].element)) {
            throw AudioRecordingError(std::string("cannot link the ") + parts[i].what + " to the " +
                                      parts[i + 1].what);
        }
    }
    return capture;
}

// A recording may sit in a shared temporary folder: its file is made here for the owner alone,
// and never through a file or link that is already there.
void createPrivateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner)) {
        throw AudioRecordingError(
            ("cannot create " + path + ": " + file.errorString()).toStdString());
    }
}

enum class BusOutcome { Reached, Failed, TimedOut, Ended };
struct BusResult {
    BusOutcome outcome = BusOutcome::TimedOut;
    QString error;
};

// Reads the pipeline's bus on this thread until `reached` accepts a message, an error comes,
// the capture ends or the time is up.
QCoro::Task<BusResult> waitOnBus(std::shared_ptr<Capture> capture,
                                 std::function<bool(GstMessage*)> reached,
                                 std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    GstBus* bus = gst_element_get_bus(capture->pipeline);
    BusResult result;
    bool done = false;
    while (!done) {
        if (capture->ended) {
            result.outcome = BusOutcome::Ended;
            break;
        }
        GstMessage* message = gst_bus_pop(bus);
        if (!message) {
            if (deadline.hasExpired()) break;
            co_await QCoro::sleepFor(kBusPoll);
            continue;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            result = {BusOutcome::Failed, errorText(message)};
            done = true;
        } else if (reached(message)) {
            result.outcome = BusOutcome::Reached;
            done = true;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    co_return result;
}

QString failureText(const BusResult& result, const char* timedOut) {
    return result.outcome == BusOutcome::Failed ? result.error : QString::fromLatin1(timedOut);
}

class GstAudioRecorder final : public platform::AudioRecorder {
public:
    explicit GstAudioRecorder(GstAudioRecordingSettings settings)
        : m_settings(std::move(settings)) {}
    ~GstAudioRecorder() override { dispose(); }

    // The first look loads GStreamer and its device providers, which takes about a second: it
    // runs off the UI thread.
    QCoro::Task<bool> hasPermission() override {
        auto answer = std::make_shared<QPromise<bool>>();
        QFuture<bool> future = answer->future();
        answer->start();
        const std::function<bool()> probe = m_settings.microphonePresent;
        const auto look = [answer, probe] {
            answer->addResult(probe());
            answer->finish();
        };
        QThreadPool::globalInstance()->start(look);
        co_await future;
        co_return future.resultCount() > 0 && future.result();
    }

    QCoro::Task<void> start(QString path, AudioRecordingSettings settings) override {
        if (m_disposed) throw AudioRecordingError("the recorder was disposed");
        discard();
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            const std::string message = error ? error->message : "GStreamer cannot start";
            g_clear_error(&error);
            throw AudioRecordingError(message);
        }
        createPrivateFile(path);
        std::shared_ptr<Capture> capture;
        try {
            capture = buildCapture(path, settings);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        m_capture = capture;
        gst_element_set_state(capture->pipeline, GST_STATE_PLAYING);
        // A live source records from the moment the pipeline plays; a device that cannot open
        // posts its error on the bus.
        GstElement* pipeline = capture->pipeline;
        const std::function<bool(GstMessage*)> playing = [pipeline](GstMessage* message) {
            if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STATE_CHANGED ||
                GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline))
                return false;
            GstState now = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &now, nullptr);
            return now == GST_STATE_PLAYING;
        };
        const BusResult result = co_await waitOnBus(capture, playing, m_settings.startTimeout);
        if (result.outcome == BusOutcome::Reached) co_return;
        if (m_capture == capture) discard();
        if (result.outcome == BusOutcome::Ended)
            throw AudioRecordingError("the recording was cancelled");
        throw AudioRecordingError(
            failureText(result, "the capture did not start in time").toStdString());
    }

    QCoro::Task<std::optional<QString>> stop() override {
        const std::shared_ptr<Capture> capture = m_capture;
        if (!capture) co_return std::nullopt;
        gst_element_send_event(capture->pipeline, gst_event_new_eos());
        const std::function<bool(GstMessage*)> finished = [](GstMessage* message) {
            return GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        };
        const BusResult result = co_await waitOnBus(capture, finished, m_settings.finishTimeout);
        if (m_capture == capture) m_capture.reset();
        capture->halt();
        if (result.outcome == BusOutcome::Ended) co_return std::nullopt;
        if (result.outcome != BusOutcome::Reached) {
            QFile::remove(capture->path);
            throw AudioRecordingError(
                failureText(result, "the recording did not finish in time").toStdString());
        }
        const std::optional<QString> path = capture->path;
        co_return path;
    }

    QCoro::Task<void> cancel() override {
        discard();
        co_return;
    }

    void dispose() override {
        m_disposed = true;
        discard();
    }

private:
    // Ends the current recording, if any, and deletes its file.
    void discard() {
        if (!m_capture) return;
        const std::shared_ptr<Capture> capture = std::exchange(m_capture, nullptr);
        capture->ended = true;
        capture->halt();
        QFile::remove(capture->path);
    }

    GstAudioRecordingSettings m_settings;
    std::shared_ptr<Capture> m_capture;
    bool m_disposed = false;
};

}  // namespace

GstAudioRecording::GstAudioRecording(GstAudioRecordingSettings settings)
    : m_settings(std::move(settings)) {
    // This platform asks nobody for the microphone: it counts as granted when a capture device
    // (a sound server's source) is present.
    if (!m_settings.microphonePresent) {
        m_settings.microphonePresent = [] {
            return gstDeviceFound(QStringLiteral("Audio/Source"));
        };
    }
}

std::unique_ptr<platform::AudioRecorder> GstAudioRecording::createRecorder() {
    return std::make_unique<GstAudioRecorder>(m_settings);
}

}  // namespace veltro::plugins
