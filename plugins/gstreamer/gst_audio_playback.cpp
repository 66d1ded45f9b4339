/*
 * Plays audio from web addresses through a GStreamer playbin, one pipeline per player. Setting a
 * source brings the pipeline to paused and returns a task that ends once the bus reports the
 * stream ready or failed, or the load timeout runs out. Streaming threads only queue a call; the
 * bus is read on the thread that made the player, and the handlers run there. Resume and pause
 * take effect only once a source has become ready, and a stream error shuts them off again.
 */
#include "gst_audio_playback.h"

#include "platform/web_address.h"

#include <gst/gst.h>

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace veltro::plugins {

using platform::AudioPlaybackError;

namespace {

// playbin's "flags": audio only, with its own volume element.
constexpr guint kAudioOnly = 0x2 | 0x10;

// Rounds down to whole milliseconds, so 1,999,999 ns gives 1 ms; a negative time counts as 0.
std::chrono::milliseconds toMs(gint64 nanoseconds) {
    return std::chrono::milliseconds(std::max<gint64>(0, nanoseconds) / GST_MSECOND);
}

// One source being loaded: finished when it is ready to play, or with the reason it is not.
struct Load {
    QPromise<void> promise;
    QString error;
    bool done = false;

    Load() { promise.start(); }
    // The first outcome wins: a timeout that fires after the stream is ready, or a release after
    // an error, changes nothing. The error is stored before the promise finishes because the
    // waiter reads it as soon as it wakes.
    void finish(const QString& why = {}) {
        if (done) return;
        done = true;
        error = why;
        promise.finish();
    }
};

// Takes the load by value, so the coroutine keeps it alive even after the player has dropped it or
// is gone. An empty error means success.
QCoro::Task<void> awaitLoad(std::shared_ptr<Load> load) {
    QFuture<void> ready = load->promise.future();
    co_await ready;
    if (!load->error.isEmpty()) throw AudioPlaybackError(load->error.toStdString());
}

class GstAudioPlayer final : public platform::AudioPlayer {
public:
    GstAudioPlayer(GstElement* pipeline, const GstAudioPlaybackSettings& settings)
        : m_pipeline(pipeline), m_settings(settings) {
        m_bus = gst_element_get_bus(m_pipeline);
        // Messages come from the streaming threads; they are read on the player's thread.
        gst_bus_set_sync_handler(
            m_bus,
            [](GstBus*, GstMessage*, gpointer self) {
                auto* player = static_cast<GstAudioPlayer*>(self);
                // Queued through m_receiver, which lives on the player's thread; calls still
                // waiting when it is destroyed are dropped, so none reaches a dead player.
                QMetaObject::invokeMethod(
                    player->m_receiver.get(), [player] { player->drainBus(); },
                    Qt::QueuedConnection);
                // PASS leaves the message on the bus for drainBus to pop.
                return GST_BUS_PASS;
            },
            this, nullptr);
        m_positionTimer.setInterval(m_settings.positionInterval);
        QObject::connect(&m_positionTimer, &QTimer::timeout, m_receiver.get(),
                         [this] { reportPosition(); });
    }

    ~GstAudioPlayer() override {
        // Cleared first, so that nothing below can call back into the owner.
        m_handlers = {};
        m_positionTimer.stop();
        // No streaming thread posts once the pipeline is down; then the handler can go.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
        // Wakes whoever still awaits the source, with an error; a load that is already done
        // ignores this.
        if (m_load) m_load->finish(QStringLiteral("the player was released"));
        gst_object_unref(m_bus);
        gst_object_unref(m_pipeline);
    }

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    void setReleaseMode(platform::AudioReleaseMode) override {}  // "stop" is the only mode

    QCoro::Task<void> setSourceUrl(QString url) override {
        // Only one load is pending at a time: the earlier caller's task fails instead of waiting
        // for a stream that will never be reported.
        if (m_load) m_load->finish(QStringLiteral("another source was set"));
        m_load = std::make_shared<Load>();
        // Checked before the pipeline is touched, so a refused address never reaches playbin and
        // the previous stream stays as it was.
        if (!GstAudioPlayback::isAllowedUrl(url)) {
            m_load->finish(QStringLiteral("audio playback: address refused"));
            return awaitLoad(std::exchange(m_load, nullptr));
        }
        // playbin takes a new uri only when it is stopped, hence the drop to NULL before the
        // property is set.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_playing = false;
        const QByteArray uri = url.toUtf8();
        g_object_set(m_pipeline, "uri", uri.constData(), nullptr);
        // Going to PAUSED makes playbin open and preroll the stream in the background. Only an
        // immediate failure shows here; later results arrive on the bus in handle.
        if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            m_load->finish(QStringLiteral("audio playback: the stream cannot be opened"));
        } else {
            // The timer holds the load weakly and has m_receiver as its context, so it neither
            // prolongs a replaced load nor fires after the player is gone.
            QTimer::singleShot(
                m_settings.loadTimeout, m_receiver.get(), [load = std::weak_ptr<Load>(m_load)] {
                    if (const auto pending = load.lock())
                        pending->finish(
                            QStringLiteral("audio playback: the stream did not load in time"));
                });
        }
        return awaitLoad(m_load);
    }

    void resume() override {
        // A call made before the source is ready is ignored, not remembered for later.
        if (m_ready) gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }

    void pause() override {
        if (m_ready) gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    }

private:
    void drainBus() {
        // Empties the bus, so one call may handle messages that several queued calls were posted
        // for; those then find nothing.
        while (GstMessage* message = gst_bus_pop(m_bus)) {
            handle(message);
            gst_message_unref(message);
        }
    }

    void handle(GstMessage* message) {
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ASYNC_DONE:
                // Flushing seeks post ASYNC_DONE too, such as the rewind at the end of the stream;
                // only the one that completes a pending load counts.
                if (m_load && !m_load->done) {
                    m_ready = true;
                    reportDuration();
                    m_load->finish();
                }
                break;
            case GST_MESSAGE_DURATION_CHANGED:
                reportDuration();
                break;
            case GST_MESSAGE_ERROR: {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                const QString why = QStringLiteral("audio playback: ") +
                                    QString::fromUtf8(error ? error->message : "stream error");
                if (error) g_error_free(error);
                // Blocks resume and pause until another source has loaded.
                m_ready = false;
                gst_element_set_state(m_pipeline, GST_STATE_NULL);
                setPlaying(false);
                if (m_load) m_load->finish(why);
                break;
            }
            case GST_MESSAGE_EOS:
                // Release mode "stop": the source stays loaded, back at its beginning.
                gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
                gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                        0);
                // Listeners hear that playing stopped before they hear that it completed.
                setPlaying(false);
                if (m_handlers.completed) m_handlers.completed();
                break;
            case GST_MESSAGE_STATE_CHANGED:
                // Each element inside playbin posts its own state changes; only the pipeline's own
                // tell whether the player is playing.
                if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline)) {
                    GstState now = GST_STATE_NULL;
                    gst_message_parse_state_changed(message, nullptr, &now, nullptr);
                    setPlaying(now == GST_STATE_PLAYING);
                }
                break;
            default:
                break;
        }
    }

    // The position timer follows every call, but playingChanged is called only on a real change,
    // so stopping at the end and the later PAUSED message give one report.
    void setPlaying(bool playing) {
        if (playing) {
            m_positionTimer.start();
        } else {
            m_positionTimer.stop();
        }
        if (playing == m_playing) return;
        m_playing = playing;
        if (m_handlers.playingChanged) m_handlers.playingChanged(playing);
    }

    void reportPosition() {
        gint64 at = 0;
        // The query can fail while the pipeline has no position yet; that tick is skipped.
        if (gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &at) && m_handlers.position) {
            m_handlers.position(toMs(at));
        }
    }

    void reportDuration() {
        gint64 length = 0;
        // An unknown or zero length is not reported; a DURATION_CHANGED message brings another
        // try.
        if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &length) && length > 0 &&
            m_handlers.duration) {
            m_handlers.duration(toMs(length));
        }
    }

    GstElement* m_pipeline;
    GstBus* m_bus = nullptr;
    GstAudioPlaybackSettings m_settings;
    Handlers m_handlers;
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    QTimer m_positionTimer;
    std::shared_ptr<Load> m_load;
    bool m_ready = false;
    bool m_playing = false;
};

}  // namespace

GstAudioPlayback::GstAudioPlayback(GstAudioPlaybackSettings settings)
    : m_settings(std::move(settings)) {}

// Strict parsing makes a malformed address invalid instead of mending it into something else.
bool GstAudioPlayback::isAllowedUrl(const QString& url) {
    return platform::isWebAddress(QUrl(url, QUrl::StrictMode));
}

std::unique_ptr<platform::AudioPlayer> GstAudioPlayback::createPlayer() {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const std::string why = error ? error->message : "GStreamer did not start";
        if (error) g_error_free(error);
        throw AudioPlaybackError("audio playback: " + why);
    }
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) throw AudioPlaybackError("audio playback: no playbin");
    const QByteArray sinkDescription = m_settings.audioSink.toUtf8();
    // TRUE gives the bin ghost pads for its unlinked ones, which playbin needs to connect the
    // sink.
    GstElement* sink = gst_parse_bin_from_description(sinkDescription.constData(), TRUE, &error);
    if (!sink) {
        const std::string why = error ? error->message : "no audio sink";
        if (error) g_error_free(error);
        gst_object_unref(pipeline);
        throw AudioPlaybackError("audio playback: " + why);
    }
    g_object_set(pipeline, "audio-sink", sink, "flags", kAudioOnly, nullptr);
    // The player takes over the pipeline reference and releases it in its destructor.
    return std::make_unique<GstAudioPlayer>(pipeline, m_settings);
}

}  // namespace veltro::plugins
