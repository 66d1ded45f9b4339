// GLib's headers come before Qt's, whose "signals" keyword would break them.
#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include "webrtc_peer_connection.h"

#include "platform/video_output.h"
#include "webrtc_ice_addresses.h"
#include "webrtc_ice_servers.h"
#include "webrtc_parse_bin.h"
#include "webrtc_sdp.h"

#include <QCoroFuture>
#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace veltro::plugins {

using platform::MediaKind;
using platform::PeerConnectionState;
using platform::WebRtcError;

// What the GStreamer callbacks work with; they get a raw pointer to it as their signal data.
// `handlers` and `localSdp` are touched on the connection's thread alone, without a lock.
// `speaker`, `pipeline` and the views are read on streaming threads, so they have to be set before
// media arrives. The counters are written there and read by received(), hence atomic.
struct GstPeerConnection::Shared {
    QObject context;  // on the connection's thread: callbacks are queued through it
    Handlers handlers;
    QString localSdp;
    QString speaker;
    GstElement* pipeline = nullptr;
    // Neither view is owned. Streaming threads call them through these pointers, so both must live
    // until close() has stopped the pipeline.
    platform::VideoFrameSink* localView = nullptr;
    platform::VideoFrameSink* remoteView = nullptr;
    std::atomic<qint64> audioBuffers{0};
    std::atomic<qint64> videoFrames{0};

    // Runs `work` on the connection's thread, unless the connection has gone by then.
    template <class Work>
    void post(Work work) {
        // Qt drops calls still queued for `context` when it is destroyed, and it lives inside
        // Shared, so a raw `shared` captured by the work is valid whenever the work runs. Queuing
        // never waits for the connection's thread, which matters because close() blocks that
        // thread while it joins the streaming threads.
        QMetaObject::invokeMethod(
            &context, [work = std::move(work)]() mutable { work(); }, Qt::QueuedConnection);
    }
};

namespace {

// What a webrtcbin promise answered: a description's text, or why it failed.
struct Outcome {
    QString sdp;
    // Empty on success; otherwise createDescription() and applyDescription() throw it as a
    // WebRtcError.
    QString error;
};
using OutcomePromise = QPromise<Outcome>;

// Called from the promise's change function, when the promise is no longer pending, so the wait
// returns at once. A null `field` means that the operation answers with no description and success
// is an empty Outcome.
Outcome outcomeOf(GstPromise* promise, const char* field) {
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return {{}, QStringLiteral("the connection was closed")};
    const GstStructure* reply = gst_promise_get_reply(promise);
    // A failed operation also counts as replied: the failure is an "error" field within the reply,
    // so it has to be looked for before the description.
    if (reply && gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        Outcome out{{}, error ? QString::fromUtf8(error->message) : QStringLiteral("failed")};
        if (error) g_error_free(error);
        return out;
    }
    if (!field) return {};
    // gst_structure_get hands out a copy of the description, which is freed below once its text is
    // taken.
    GstWebRTCSessionDescription* description = nullptr;
    if (!reply ||
        !gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                           nullptr) ||
        !description)
        return {{}, QStringLiteral("no %1 was made").arg(QLatin1String(field))};
    gchar* text = gst_sdp_message_as_text(description->sdp);
    Outcome out{QString::fromUtf8(text), {}};
    g_free(text);
    gst_webrtc_session_description_free(description);
    return out;
}

// Belongs to the GstPromise, whose destroy notify deletes it. That drops the shared QPromise, and
// a QPromise destroyed unfinished cancels its future. `field` is kept as a bare pointer, so it
// must be a string literal or live as long.
struct PromiseCall {
    std::shared_ptr<OutcomePromise> promise;
    const char* field;
};

GstPromise* newPromise(const std::shared_ptr<OutcomePromise>& target, const char* field) {
    auto* call = new PromiseCall{target, field};
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            // Runs on whichever thread answers the promise. It touches nothing but the QPromise,
            // which may be filled from another thread than the one that awaits it.
            auto* call = static_cast<PromiseCall*>(data);
            call->promise->addResult(outcomeOf(promise, call->field));
            call->promise->finish();
        },
        call, [](gpointer data) { delete static_cast<PromiseCall*>(data); });
}

// Starts a promise that only webrtcbin holds: when it lets go unanswered, the future ends
// cancelled instead of waiting for ever.
GstPromise* startPromise(QFuture<Outcome>& future, const char* field) {
    auto promise = std::make_shared<OutcomePromise>();
    promise->start();
    future = promise->future();
    return newPromise(promise, field);
}

QCoro::Task<Outcome> awaitOutcome(QFuture<Outcome> future) {
    co_await future;
    // A cancelled future holds no result, and result() must not be called on it. Letting go of the
    // promise unanswered therefore reads as a closed connection.
    if (future.isCanceled() || future.resultCount() == 0)
        co_return Outcome{{}, QStringLiteral("the connection was closed")};
    co_return future.result();
}

PeerConnectionState stateOf(GstWebRTCPeerConnectionState state) {
    switch (state) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
            return PeerConnectionState::Connecting;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
            return PeerConnectionState::Connected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
            return PeerConnectionState::Disconnected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
            return PeerConnectionState::Failed;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
            return PeerConnectionState::Closed;
        // The NEW state comes here too, as does a value this switch does not know.
        default:
            return PeerConnectionState::New;
    }
}

// The end of a pipeline branch that feeds a view: frames scaled to the width the view shows
// them at, then handed over as QImage::Format_RGB32 (BGRx in memory).
constexpr const char* kViewCaps = "video/x-raw,format=BGRx,pixel-aspect-ratio=1/1";
// The names "viewsize" and "view" are what feedView() looks up. With sync=false frames are shown
// as they come rather than by the clock, and one droppable buffer means that a slow view loses old
// frames instead of holding up the pipeline.
const QString kViewTail = QStringLiteral(
                              "videoscale ! videoconvert ! capsfilter name=viewsize caps=\"%1\" ! "
                              "appsink name=view sync=false max-buffers=1 drop=true")
                              .arg(QLatin1String(kViewCaps));

// Lives as long as the appsink's callbacks, which own it. `width` needs no lock: feedView() sets
// it before the branch runs, and after that the appsink's streaming thread alone uses it.
struct ViewFeed {
    platform::VideoFrameSink* sink = nullptr;
    GstElement* size = nullptr;  // the capsfilter before the appsink
    int width = 0;               // what the filter asks for now

    ~ViewFeed() {
        if (size) gst_object_unref(size);
    }

    // A view that grew or shrank gets its frames at its new width from the next one on.
    void followShownWidth() {
        // A width of 0 leaves the caps without one, so frames keep their own size. Otherwise only
        // the width is fixed and videoscale picks the height that keeps the shape: 640x480 frames
        // shown 320 wide become 320x240. A shown width of 5000 is held at 3840.
        const int wanted = std::clamp(sink->shownWidth(), 0, 3840);  // no wider than a 4K screen
        // New caps make the branch renegotiate, so they are set on a change and not with each
        // frame.
        if (wanted == width) return;
        width = wanted;
        GstCaps* caps = gst_caps_from_string(kViewCaps);
        if (wanted > 0) gst_caps_set_simple(caps, "width", G_TYPE_INT, wanted, nullptr);
        g_object_set(size, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
};

GstFlowReturn onViewSample(GstAppSink* appsink, gpointer data) {
    auto* feed = static_cast<ViewFeed*>(data);
    GstSample* sample = gst_app_sink_pull_sample(appsink);
    // There is no sample once the stream has ended or the appsink is stopping.
    if (!sample) return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        // The QImage only wraps the mapped buffer. The stride is passed along because rows may be
        // padded beyond width * 4 bytes.
        const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                           GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                           GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
        // The copy is needed because the pixels are unmapped right after, while the view may keep
        // the image.
        feed->sink->present(image.copy());
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    feed->followShownWidth();
    return GST_FLOW_OK;
}

// Connects the view tail inside `bin` to `sink`.
void feedView(GstElement* bin, platform::VideoFrameSink* sink) {
    GstElement* appsink = gst_bin_get_by_name(GST_BIN(bin), "view");
    // gst_bin_get_by_name returns a reference. This one stays with the feed until its destructor,
    // whereas the appsink's is given back below: the feed belongs to the appsink and needs no hold
    // on it.
    auto* feed = new ViewFeed{sink, gst_bin_get_by_name(GST_BIN(bin), "viewsize")};
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onViewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, feed,
                               [](gpointer data) { delete static_cast<ViewFeed*>(data); });
    gst_object_unref(appsink);
    // Sets the width before the first frame; later changes are picked up after each sample.
    feed->followShownWidth();
}

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer counter) {
    static_cast<std::atomic<qint64>*>(counter)->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

// A decoded remote stream: played (audio) or taken (video), each buffer counted.
void onDecodedPad(GstElement*, GstPad* pad, gpointer data) {
    auto* shared = static_cast<GstPeerConnection::Shared*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A new pad may have no negotiated caps yet; what it could produce still tells audio from
    // video.
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    const bool audio = name.startsWith(QLatin1String("audio/"));
    if (!audio && !name.startsWith(QLatin1String("video/"))) return;
    GstElement* sink = nullptr;
    try {
        // The last element depends on the kind: the configured speaker, the view tail, or a
        // fakesink when no view is set. The fakesink keeps a video nobody shows flowing, so that
        // it is still counted. The view is chosen here once, so setting another later does not
        // change a running stream.
        sink = parseBin(audio ? QStringLiteral("queue ! audioconvert ! audioresample ! ") +
                                    shared->speaker
                        : shared->remoteView ? QStringLiteral("queue ! ") + kViewTail
                                             : QStringLiteral("queue ! fakesink sync=false"));
    } catch (const WebRtcError&) {
        // A C++ exception must not unwind through GLib's C frames. The pad stays unlinked and
        // remoteTrack is not called.
        return;
    }
    if (!audio && shared->remoteView) feedView(sink, shared->remoteView);
    gst_bin_add(GST_BIN(shared->pipeline), sink);
    // An element added to a running pipeline does not start by itself. It is brought to the
    // pipeline's state before the link, so that it accepts the first buffer.
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    // Counts on the decoder's pad, ahead of the queue and the appsink, so frames the view drops
    // are counted as well.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer,
                      audio ? &shared->audioBuffers : &shared->videoFrames, nullptr);
    const MediaKind kind = audio ? MediaKind::Audio : MediaKind::Video;
    shared->post([shared, kind] {
        if (shared->handlers.remoteTrack) shared->handlers.remoteTrack(kind);
    });
}

void onRemotePad(GstElement*, GstPad* pad, gpointer data) {
    // webrtcbin also adds sink pads, those that addLocalMedia() requests; remote media comes out
    // of source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto* shared = static_cast<GstPeerConnection::Shared*>(data);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    // Connected before the decoder starts, or a pad it adds early would go unnoticed. decodebin
    // finds the depayloader and decoder from the pad's caps.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onDecodedPad), shared);
    gst_bin_add(GST_BIN(shared->pipeline), decoder);
    gst_element_sync_state_with_parent(decoder);
    GstPad* sinkPad = gst_element_get_static_pad(decoder, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

void onIceCandidate(GstElement*, guint mlineIndex, gchar* candidate, gpointer data) {
    auto* shared = static_cast<GstPeerConnection::Shared*>(data);
    // Copied now, since the candidate's text belongs to the emission and the posted work runs
    // after it.
    const QString text = QString::fromUtf8(candidate);
    if (text.isEmpty()) return;  // the end of gathering
    shared->post([shared, text, line = int(mlineIndex)] {
        if (!shared->handlers.localCandidate) return;
        // The mid is looked up here rather than in the callback because `localSdp` is written on
        // this thread.
        shared->handlers.localCandidate({text, sdpMidOfLine(shared->localSdp, line), line});
    });
}

void onConnectionState(GstElement* webrtc, GParamSpec*, gpointer data) {
    auto* shared = static_cast<GstPeerConnection::Shared*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    // Read before posting, so the handler gets the state as it was at the notification, not as it
    // is when the queued call runs.
    g_object_get(webrtc, "connection-state", &state, nullptr);
    shared->post([shared, mapped = stateOf(state)] {
        if (shared->handlers.connectionState) shared->handlers.connectionState(mapped);
    });
}

// Gathers on `addresses` alone and asks no router for a port mapping.
void pinTo(GstElement* webrtc, const QStringList& addresses) {
    // Both the ICE object and the NiceAgent come out of g_object_get as references, which are
    // given back here. All this has to happen before gathering starts, for the agent to keep to
    // these addresses.
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice) throw WebRtcError("webrtcbin has no ICE agent");
    g_object_set(ice, "ice-tcp", FALSE, nullptr);
    NiceAgent* agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent) throw WebRtcError("the ICE agent is not libnice's");
    g_object_set(agent, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
    bool added = true;
    for (const QString& address : addresses) {
        NiceAddress local;
        nice_address_init(&local);
        // `added` stands last so that the remaining addresses are still tried after one has
        // failed. A single failure is enough to throw below.
        added = nice_address_set_from_string(&local, address.toUtf8().constData()) &&
                nice_agent_add_local_address(agent, &local) && added;
    }
    g_object_unref(agent);
    if (!added) throw WebRtcError(("cannot restrict ICE to " + addresses.join(", ")).toStdString());
}

// Any type but "answer" is taken as an offer.
GstWebRTCSDPType sdpType(const QString& type) {
    return type == QLatin1String("answer") ? GST_WEBRTC_SDP_TYPE_ANSWER : GST_WEBRTC_SDP_TYPE_OFFER;
}

}  // namespace

GstPeerConnection::GstPeerConnection(const GstWebRtcSettings& settings,
                                     const QJsonObject& configuration)
    : m_settings(settings), m_shared(std::make_shared<Shared>()) {
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_pipeline || !m_webrtc) {
        // Neither element is in a bin yet, so each is released by itself. Below, the pipeline
        // takes over webrtcbin's reference and `m_webrtc` is valid just as long as the pipeline.
        if (m_webrtc) gst_object_unref(m_webrtc);
        if (m_pipeline) gst_object_unref(m_pipeline);
        m_pipeline = m_webrtc = nullptr;
        throw WebRtcError("webrtcbin is missing");
    }
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    m_shared->pipeline = m_pipeline;
    m_shared->speaker = settings.speaker;
    // All media shares one transport, so one set of candidates serves audio and video.
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
    const WebRtcBinIceServers servers =
        webRtcBinIceServers(configuration.value("iceServers").toArray());
    if (!servers.stunServer.isEmpty())
        g_object_set(m_webrtc, "stun-server", servers.stunServer.toUtf8().constData(), nullptr);
    for (const QString& turn : servers.turnServers) {
        // The signal returns a gboolean, so the emission needs a place to write it.
        gboolean added = FALSE;
        g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
    }
    try {
        const IceAddresses ice = iceAddresses(settings.iceAddresses);
        // Known now rather than when the call gives up unconnected.
        if (ice.usable.isEmpty()) throw WebRtcError("no network address to connect from");
        if (ice.pinned) pinTo(m_webrtc, ice.usable);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the pipeline has
        // to be released here.
        close();
        throw;
    }
    // Connected last, when nothing here can throw any more. The callbacks get Shared and not
    // `this`.
    Shared* shared = m_shared.get();
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), shared);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onRemotePad), shared);
    g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(onConnectionState), shared);
}

GstPeerConnection::~GstPeerConnection() {
    close();
}

void GstPeerConnection::requireOpen() const {
    // A null pipeline is the mark of a closed connection, set by close().
    if (!m_pipeline) throw WebRtcError("the connection is closed");
}

void GstPeerConnection::setHandlers(Handlers handlers) {
    // Must run on the connection's thread, where the posted callbacks read the handlers without a
    // lock.
    m_shared->handlers = std::move(handlers);
}

void GstPeerConnection::setVideoSinks(platform::VideoFrameSink* local,
                                      platform::VideoFrameSink* remote) {
    // Takes effect for branches built afterwards: the local view has to be set before
    // addLocalMedia(), the remote one before the peer's video arrives.
    m_shared->localView = local;
    m_shared->remoteView = remote;
}

// Has to run before the offer or answer is made for the local streams to be in it, since
// requesting a webrtcbin sink pad is what adds a media line.
QCoro::Task<void> GstPeerConnection::addLocalMedia(QJsonObject constraints) {
    requireOpen();
    // A bin whose one unlinked source pad sends into webrtcbin.
    auto addBranch = [this](const QString& description) {
        GstElement* branch = parseBin(description);
        gst_bin_add(GST_BIN(m_pipeline), branch);
        GstPad* source = gst_element_get_static_pad(branch, "src");
        // Giving back this reference later does not remove the pad: webrtcbin keeps it.
        GstPad* sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
        const bool linked = source && sink && gst_pad_link(source, sink) == GST_PAD_LINK_OK;
        if (source) gst_object_unref(source);
        if (sink) gst_object_unref(sink);
        if (!linked) throw WebRtcError("cannot send the local stream");
        return branch;
    };
    if (constraints.value("audio").toBool()) {
        GstElement* branch =
            addBranch(m_settings.microphone +
                      " ! audioconvert ! audioresample ! volume name=mic ! queue ! opusenc ! "
                      "rtpopuspay pt=111 ! "
                      "application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! queue");
        // Muting happens at this volume element, ahead of the encoder, so a muted microphone goes
        // on sending silence instead of stopping the stream.
        m_microphoneVolume = gst_bin_get_by_name(GST_BIN(branch), "mic");
    }
    // An object of constraints asks for video just as `true` does; its values are not read, and
    // the size stays 640x480.
    if (constraints.value("video").isObject() || constraints.value("video").toBool()) {
        // The own preview branches off before the valve: it goes on while the camera is off
        // for the peer. The camera itself stands in front of the branch, so that switching
        // cameras swaps that one element; the fixed size keeps what the encoder gets unchanged.
        const QString preview =
            m_shared->localView
                ? QStringLiteral(" camera. ! queue leaky=downstream max-size-buffers=1 ! ") +
                      kViewTail
                : QString();
        // The first videoconvert has no source, so its sink pad becomes the bin's "sink", where
        // plugCamera() links the camera. Both sides of the tee have their own queue and thus their
        // own thread, so that encoding and preview do not hold each other up. The preview's queue
        // keeps one frame and throws away older ones.
        GstElement* branch = addBranch(
            "videoconvert ! videoscale ! video/x-raw,width=640,height=480 ! tee name=camera"
            " ! queue ! valve name=cam ! queue ! vp8enc deadline=1 ! rtpvp8pay pt=96 !"
            " application/x-rtp,media=video,encoding-name=VP8,payload=96 ! queue" +
            preview);
        m_cameraValve = gst_bin_get_by_name(GST_BIN(branch), "cam");
        // Held for the whole call: it stays the same pad while the cameras in front of it change.
        m_cameraInput = gst_element_get_static_pad(branch, "sink");
        if (m_shared->localView) feedView(branch, m_shared->localView);
        if (!plugCamera(describedCamera(m_settings.camera)()))
            throw WebRtcError("the camera cannot be linked");
    }
    // Also done when neither kind was asked for: webrtcbin must be running to negotiate and to
    // receive.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw WebRtcError("the microphone or camera cannot start");
    co_return;
}

// Both names must be string literals, since `field` is read when webrtcbin answers. The signal's
// null argument stands for no options.
QCoro::Task<QString> GstPeerConnection::createDescription(const char* signal, const char* field) {
    requireOpen();
    QFuture<Outcome> future;
    GstPromise* promise = startPromise(future, field);
    g_signal_emit_by_name(m_webrtc, signal, nullptr, promise);
    // Gives up our reference so that webrtcbin's is the last one. Keeping it would leave the
    // future waiting if webrtcbin dropped the promise unanswered.
    gst_promise_unref(promise);
    QCoro::Task<Outcome> waiting = awaitOutcome(future);
    // The connection may be closed or destroyed during this wait; what follows uses locals alone
    // and must not touch members.
    const Outcome outcome = co_await std::move(waiting);
    if (!outcome.error.isEmpty()) throw WebRtcError(outcome.error.toStdString());
    co_return outcome.sdp;
}

QCoro::Task<QString> GstPeerConnection::createOffer() {
    return createDescription("create-offer", "offer");
}

QCoro::Task<QString> GstPeerConnection::createAnswer() {
    return createDescription("create-answer", "answer");
}

QCoro::Task<void> GstPeerConnection::applyDescription(const char* signal, QString type,
                                                      QString sdp) {
    requireOpen();
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    if (!message) throw WebRtcError("the session description cannot be read");
    // Takes ownership of `message`, so freeing the description below frees both.
    GstWebRTCSessionDescription* description =
        gst_webrtc_session_description_new(sdpType(type), message);
    QFuture<Outcome> future;
    // No field: applying a description answers with success or an error and nothing to read.
    GstPromise* promise = startPromise(future, nullptr);
    g_signal_emit_by_name(m_webrtc, signal, description, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
    QCoro::Task<Outcome> waiting = awaitOutcome(future);
    const Outcome outcome = co_await std::move(waiting);
    if (!outcome.error.isEmpty()) throw WebRtcError(outcome.error.toStdString());
}

QCoro::Task<void> GstPeerConnection::setLocalDescription(QString type, QString sdp) {
    // The mids of the local candidates come from this description.
    m_shared->localSdp = sdp;
    // The text is stored before this call because gathering starts with the local description, and
    // candidates may be reported before the returned task ends.
    return applyDescription("set-local-description", std::move(type), std::move(sdp));
}

QCoro::Task<void> GstPeerConnection::setRemoteDescription(QString type, QString sdp) {
    return applyDescription("set-remote-description", std::move(type), std::move(sdp));
}

QCoro::Task<void> GstPeerConnection::addIceCandidate(platform::IceCandidate candidate) {
    requireOpen();
    // The index goes on as an unsigned number, where -1 would become 4294967295. webrtcbin is
    // given the line index and not the mid.
    if (candidate.sdpMLineIndex < 0) throw WebRtcError("candidate without a media line");
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex),
                          candidate.candidate.toUtf8().constData());
    co_return;
}

std::optional<bool> GstPeerConnection::localTracksEnabled(MediaKind kind) const {
    if (kind == MediaKind::Audio) {
        // No microphone branch was made, which is different from a muted one; the camera is
        // handled likewise.
        if (!m_microphoneVolume) return std::nullopt;
        gboolean muted = FALSE;
        g_object_get(m_microphoneVolume, "mute", &muted, nullptr);
        return !muted;
    }
    if (!m_cameraValve) return std::nullopt;
    gboolean dropping = FALSE;
    g_object_get(m_cameraValve, "drop", &dropping, nullptr);
    return !dropping;
}

void GstPeerConnection::setLocalTracksEnabled(MediaKind kind, bool enabled) {
    if (kind == MediaKind::Audio && m_microphoneVolume)
        g_object_set(m_microphoneVolume, "mute", !enabled, nullptr);
    // The valve drops frames ahead of the encoder, so nothing is encoded while the camera is off.
    // Without a branch of that kind the call does nothing.
    if (kind == MediaKind::Video && m_cameraValve)
        g_object_set(m_cameraValve, "drop", !enabled, nullptr);
}

bool GstPeerConnection::plugCamera(GstElement* source) {
    // The pipeline takes over a floating reference, or adds its own to one the caller holds. On
    // failure it drops that reference again, so a floating source is gone after a false, while a
    // caller with its own reference still has the element.
    gst_bin_add(GST_BIN(m_pipeline), source);
    GstPad* output = gst_element_get_static_pad(source, "src");
    const bool linked = output && gst_pad_link(output, m_cameraInput) == GST_PAD_LINK_OK;
    if (output) gst_object_unref(output);
    if (!linked) {
        gst_bin_remove(GST_BIN(m_pipeline), source);
        return false;
    }
    // A second reference beside the pipeline's, so that unplugCamera() can take the source out and
    // still hand it on alive.
    m_camera = GST_ELEMENT(gst_object_ref(source));
    return true;
}

GstElement* GstPeerConnection::unplugCamera() {
    // There must be a camera plugged in. Its reference moves from the member to the caller, and
    // the gst_bin_remove below drops the pipeline's.
    GstElement* source = m_camera;
    m_camera = nullptr;
    // Stopped first: its streaming thread is gone before the link is.
    gst_element_set_state(source, GST_STATE_NULL);
    GstPad* output = gst_element_get_static_pad(source, "src");
    gst_pad_unlink(output, m_cameraInput);
    gst_object_unref(output);
    gst_bin_remove(GST_BIN(m_pipeline), source);
    return source;
}

bool GstPeerConnection::startCamera(GstElement* source) {
    if (!plugCamera(source)) return false;
    // The pipeline is already playing when cameras are switched, so the new source has to be
    // brought to its state explicitly.
    if (gst_element_sync_state_with_parent(source)) return true;
    // Drops the reference that plugCamera() took. The caller needs one of its own to use `source`
    // after a failure.
    gst_object_unref(unplugCamera());
    return false;
}

// The next camera that starts takes the old one's place in front of the same branch, at the
// same size: the encoder and the peer see one stream going on, and nothing is negotiated again.
// When none of the others starts, the old one goes on.
void GstPeerConnection::switchCamera() {
    if (!m_cameraInput) return;  // no video
    const QList<CameraSource> cameras =
        m_settings.cameras ? m_settings.cameras() : QList<CameraSource>();
    GstElement* previous = nullptr;
    // Starts behind the current camera, wraps round and never reaches the current one: with 3
    // cameras and index 2 it tries 0, then 1. With no other camera in the list the loop does not
    // run.
    for (qsizetype step = 1; step < cameras.size(); ++step) {
        const qsizetype next = (m_cameraIndex + step) % cameras.size();
        GstElement* source = nullptr;
        try {
            // A reference of our own keeps the source alive through a failed start and is given
            // back after each try.
            source = GST_ELEMENT(gst_object_ref_sink(cameras.at(next)()));
        } catch (const WebRtcError&) {
            continue;
        }
        // One that cannot even open is passed over while the current one still sends: stopping
        // and restarting that one could leave the call without frames.
        if (gst_element_set_state(source, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            // An element has to be back in the NULL state before its last reference goes.
            gst_element_set_state(source, GST_STATE_NULL);
            gst_object_unref(source);
            continue;
        }
        // Done once, for the first candidate that opens. After a failed start `m_camera` is null
        // and `previous` still holds the old camera for later.
        if (!previous && m_camera) previous = unplugCamera();
        const bool started = startCamera(source);
        gst_object_unref(source);
        if (started) {
            m_cameraIndex = next;
            if (previous) gst_object_unref(previous);
            return;
        }
    }
    // No candidate could be opened, so the current camera was never stopped.
    if (!previous) return;
    // `m_cameraIndex` changes on success alone, so it still names the camera put back here.
    startCamera(previous);
    gst_object_unref(previous);
}

platform::MediaCounters GstPeerConnection::received() const {
    return {m_shared->audioBuffers.load(), m_shared->videoFrames.load()};
}

void GstPeerConnection::close() {
    // A second call does nothing, so the destructor may follow an explicit close().
    if (!m_pipeline) return;
    // Work already queued still runs afterwards, but finds no handler to call.
    m_shared->handlers = {};
    // Stopping joins the streaming threads: no callback runs after this.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(m_webrtc, m_shared.get());
    if (m_microphoneVolume) gst_object_unref(m_microphoneVolume);
    if (m_cameraValve) gst_object_unref(m_cameraValve);
    if (m_camera) gst_object_unref(m_camera);
    if (m_cameraInput) gst_object_unref(m_cameraInput);
    // webrtcbin goes with the pipeline that owns it and is not released separately; the elements
    // and the pad above had references of their own.
    gst_object_unref(m_pipeline);
    // Null pointers make requireOpen() throw, localTracksEnabled() answer nothing and
    // switchCamera() return at once.
    m_pipeline = m_webrtc = m_microphoneVolume = m_cameraValve = m_camera = nullptr;
    m_cameraInput = nullptr;
}

}  // namespace veltro::plugins
