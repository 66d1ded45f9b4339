/*
 * Plays one source in one engine player. Opening builds the engine handle and its render context
 * on a worker, then starts them and loads the source once the wait is over. From there two paths
 * run: event wake-ups are queued to the owner's thread and drained into the handlers, while frame
 * signals wake a render thread that draws an image and passes it to the sink. A shared Engine
 * holds the state of both, and its shutdown() takes them apart in a fixed order.
 */
#include "mpv_video_player.h"

#include "mpv_engine_options.h"
#include "mpv_library.h"
#include "mpv_media_player.h"
#include "platform/video_output.h"

#include <QCoroFuture>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace veltro::plugins {

using platform::MediaPlayerError;

namespace {

// Given to observeProperty and returned with each change, these ids tell propertyChanged which
// property it has. Counting starts at 1.
enum Observed : uint64_t { kWidth = 1, kPause, kTimePos, kDuration, kIdle };

// Rounds down to whole milliseconds and lifts a negative time to 0: 1.2345 gives 1234, -0.02 gives
// 0.
std::chrono::milliseconds fromSeconds(double seconds) {
    return std::chrono::milliseconds(qint64(std::floor(std::max(0.0, seconds) * 1000.0)));
}

}  // namespace

// Everything the player shares with its open() coroutine, the engine's wake-ups and the render
// thread; it stays alive while any of them may still reach it.
struct MpvVideoPlayer::Engine : std::enable_shared_from_this<MpvVideoPlayer::Engine> {
    Setup setup;
    Handlers handlers;
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();  // lives on the owner's thread
    std::shared_ptr<const MpvLibrary> mpv;
    mpv_handle* handle = nullptr;
    mpv_render_context* render = nullptr;
    // Set by shutdown() and never cleared. openOn reads it after its wait to learn that the player
    // went away meanwhile.
    bool released = false;
    // This and the volume can be set before there is an engine; openOn turns them into start
    // options.
    bool endless = false;
    int volume = 100;

    // Playing is worked out from these three, which start out as not playing; reportedPlaying is
    // what the handler was last told.
    bool fileLoaded = false;
    bool paused = true;
    bool idle = true;
    bool reportedPlaying = false;

    // The render thread's share, under frameMutex.
    std::mutex frameMutex;
    std::condition_variable frameWanted;
    // A flag and not a count: several signals before the render thread wakes lead to one pass.
    bool frameWaiting = false;
    bool stopping = false;
    platform::VideoFrameSink* sink = nullptr;
    std::thread renderThread;

    ~Engine() { shutdown(); }

    // True from start() until shutdown(). Outside that span setProperty and command do nothing.
    bool open() const { return handle != nullptr && !released; }

    void setProperty(const char* name, const QByteArray& value) {
        if (open()) mpv->setPropertyString(handle, name, value.constData());
    }

    void command(std::initializer_list<const char*> words) {
        if (!open()) return;
        std::vector<const char*> args(words);
        // The engine reads words up to a null pointer. As each word is passed apart, a path with
        // spaces or quotes needs no escaping.
        args.push_back(nullptr);
        mpv->command(handle, args.data());
    }

    // Takes over a freshly made engine player: events, frames, then the source.
    void start(mpv_handle* madeHandle, mpv_render_context* madeRender) {
        handle = madeHandle;
        render = madeRender;
        // Set before the properties are observed, since each of them queues a first event with its
        // current value. The callback gets a bare pointer, so shutdown() has to clear it before
        // the Engine goes.
        mpv->setWakeupCallback(
            handle, [](void* self) { static_cast<Engine*>(self)->wake(); }, this);
        mpv->observeProperty(handle, kWidth, "dwidth", MPV_FORMAT_INT64);
        mpv->observeProperty(handle, kPause, "pause", MPV_FORMAT_FLAG);
        mpv->observeProperty(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
        mpv->observeProperty(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
        mpv->observeProperty(handle, kIdle, "idle-active", MPV_FORMAT_FLAG);
        mpv->renderSetUpdateCallback(
            render, [](void* self) { static_cast<Engine*>(self)->frameReady(); }, this);
        // A frame signal that came before this thread waits is not lost: frameWaiting holds it,
        // and the wait tests the flag first.
        renderThread = std::thread([this] { renderLoop(); });
    }

    // From the engine's threads: the events are handled on the owner's thread.
    void wake() {
        // The engine's API must not be called from inside this callback, hence the queued call. It
        // holds a bare `this`; the receiver goes with the Engine, and calls still pending are
        // dropped with it.
        QMetaObject::invokeMethod(
            receiver.get(), [this] { drainEvents(); }, Qt::QueuedConnection);
    }

    // Only raises the flag, as the render API must not be called from inside its own update
    // callback.
    void frameReady() {
        {
            const std::lock_guard lock(frameMutex);
            frameWaiting = true;
        }
        frameWanted.notify_one();
    }

    void drainEvents() {
        // A handler may release the player; this stays until the loop is done.
        const std::shared_ptr<Engine> keep = shared_from_this();
        // One wake-up may stand for several events, so the queue is emptied. open() is asked each
        // round because a handler may have shut the engine down, which leaves handle null.
        while (open()) {
            const mpv_event* event = mpv->waitEvent(handle, 0);
            if (!event || event->event_id == MPV_EVENT_NONE) break;
            onEvent(*event);
        }
    }

    void onEvent(const mpv_event& event) {
        switch (event.event_id) {
            case MPV_EVENT_FILE_LOADED:
                fileLoaded = true;
                reportPlaying();
                break;
            case MPV_EVENT_END_FILE: {
                const auto* end = static_cast<const mpv_event_end_file*>(event.data);
                // Only an error counts here. A file that plays out is held by the keep-open option
                // and paused, so that stop arrives through kPause.
                if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                    fileLoaded = false;
                    reportPlaying();
                    if (handlers.failed)
                        handlers.failed(QString::fromUtf8(mpv->errorString(end->error)));
                }
                break;
            }
            case MPV_EVENT_PROPERTY_CHANGE:
                propertyChanged(event.reply_userdata,
                                *static_cast<const mpv_event_property*>(event.data));
                break;
            default:
                break;
        }
    }

    void propertyChanged(uint64_t id, const mpv_event_property& property) {
        // A property without a value comes with no data, as when nothing is loaded. Width is then
        // reported as 0, pause and idle count as true, and position and duration are not reported.
        const bool known = property.format != MPV_FORMAT_NONE && property.data;
        switch (id) {
            case kWidth:
                if (handlers.videoWidth)
                    handlers.videoWidth(known ? int(*static_cast<int64_t*>(property.data)) : 0);
                break;
            case kPause:
                paused = !known || *static_cast<int*>(property.data) != 0;
                reportPlaying();
                break;
            case kIdle:
                idle = !known || *static_cast<int*>(property.data) != 0;
                reportPlaying();
                break;
            case kTimePos:
                if (known && handlers.position)
                    handlers.position(fromSeconds(*static_cast<double*>(property.data)));
                break;
            case kDuration:
                if (known && handlers.duration)
                    handlers.duration(fromSeconds(*static_cast<double*>(property.data)));
                break;
            default:
                break;
        }
    }

    void reportPlaying() {
        // The handler hears only of flips. If the file is loaded and not paused when idle turns
        // false, playing goes from false to true and is told once; a repeated pause value then
        // changes nothing.
        const bool playing = fileLoaded && !paused && !idle;
        if (playing == reportedPlaying) return;
        reportedPlaying = playing;
        if (handlers.playingChanged) handlers.playingChanged(playing);
    }

    void renderLoop() {
        for (;;) {
            platform::VideoFrameSink* target = nullptr;
            {
                std::unique_lock lock(frameMutex);
                frameWanted.wait(lock, [this] { return stopping || frameWaiting; });
                // Tested before the frame flag is used, so a waiting frame does not delay
                // shutdown().
                if (stopping) return;
                frameWaiting = false;
                // Copied under the lock, so the drawing can run without it and a slow frame does
                // not hold up frameReady().
                target = sink;
            }
            // Not every signal brings a new frame; the flags returned here tell.
            if (!(mpv->renderUpdate(render) & MPV_RENDER_UPDATE_FRAME)) continue;
            const QImage frame = renderFrame(target ? target->shownWidth() : 0, target != nullptr);
            if (target && !frame.isNull()) {
                const std::lock_guard lock(frameMutex);
                // The sink may have been changed meanwhile; the frame goes only to the one asked.
                if (sink == target) target->present(frame);
            }
        }
    }

    // The frame at `width` (the video's own when 0, never wider), its aspect kept. Without a
    // sink a tiny frame keeps the engine going.
    QImage renderFrame(int width, bool wanted) {
        int64_t videoWidth = 0;
        int64_t videoHeight = 0;
        // A failed read leaves the 0 from above, and no frame is drawn.
        mpv->getProperty(handle, "dwidth", MPV_FORMAT_INT64, &videoWidth);
        mpv->getProperty(handle, "dheight", MPV_FORMAT_INT64, &videoHeight);
        if (videoWidth < 1 || videoHeight < 1) return {};
        // A 1920x1080 video asked for at width 640 gives 640x360; at 4000 it stays 1920x1080;
        // without a sink it is 16x9.
        int shown = wanted ? int(videoWidth) : 16;
        if (wanted && width > 0) shown = std::min<int>(width, int(videoWidth));
        const int height =
            std::max(1, int(std::lround(double(shown) * double(videoHeight) / double(videoWidth))));
        QImage frame(std::max(1, shown), height, QImage::Format_RGB32);
        int size[2] = {frame.width(), frame.height()};
        char format[] = "bgr0";  // the byte order of Format_RGB32 on this platform
        size_t stride = size_t(frame.bytesPerLine());
        // The list ends at the INVALID entry. Its pointers lead to locals and to the image's own
        // memory, which must stay in place until the render call returns.
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv->renderRender(render, params) < 0) return {};
        // The engine leaves the fourth byte 0; Format_RGB32 wants it 0xff, or the picture is
        // drawn as if transparent.
        for (int y = 0; y < frame.height(); ++y) {
            auto* pixel = reinterpret_cast<quint32*>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x) pixel[x] |= 0xff000000u;
        }
        return frame;
    }

    // Stops the wake-ups, the render thread, the render context and the engine's player, in
    // that order; the render context goes before the player it draws.
    void shutdown() {
        // Runs from the player's destructor and again from ~Engine; the null and joinable checks
        // leave the second run nothing to do.
        released = true;
        if (handle) mpv->setWakeupCallback(handle, nullptr, nullptr);
        if (renderThread.joinable()) {
            {
                // Set under the mutex, so the render thread cannot test the old value and fall
                // asleep after the notification.
                const std::lock_guard lock(frameMutex);
                stopping = true;
            }
            frameWanted.notify_one();
            // The render thread uses handle and render without a lock, so it must have ended
            // before either is freed.
            renderThread.join();
        }
        if (render) mpv->renderFree(std::exchange(render, nullptr));
        if (handle) mpv->terminateDestroy(std::exchange(handle, nullptr));
    }
};

namespace {

// The worker's result: without an error both pointers are set. It is written before the promise
// finishes and read after the wait, so it needs no lock.
struct Made {
    mpv_handle* handle = nullptr;
    mpv_render_context* render = nullptr;
    std::exception_ptr error;
};

// On a worker: the library (loaded once), a new engine player with its options, and its render
// context. Throws MediaPlayerError.
void makeEngine(const MpvLibrary& mpv, const QByteArrayList& options, Made& made) {
    mpv_handle* handle = mpv.create();
    if (!handle) throw MediaPlayerError("media engine: no player");
    try {
        std::vector<MpvOption> extra;
        // The list holds name, value, name, value; a last name without a value would be skipped.
        // The entries only borrow the strings, so options must outlive extra.
        for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
            extra.push_back({options[i].constData(), options[i + 1].constData(), true});
        }
        applyEngineOptions(mpv, handle, extra);
        if (const int status = mpv.initialize(handle); status < 0) {
            throw MediaPlayerError(std::string("media engine: initialize: ") +
                                   mpv.errorString(status));
        }
        char apiType[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // The last step that can fail, so the catch block has only the handle to destroy.
        if (const int status = mpv.renderCreate(&made.render, handle, params); status < 0) {
            throw MediaPlayerError(std::string("media engine: render context: ") +
                                   mpv.errorString(status));
        }
    } catch (...) {
        mpv.terminateDestroy(handle);
        throw;
    }
    made.handle = handle;
}

// The engine is taken by value: the coroutine keeps it alive even if its MpvVideoPlayer is
// destroyed during the wait.
QCoro::Task<void> openOn(std::shared_ptr<MpvVideoPlayer::Engine> engine, QString source,
                         bool play) {
    if (!MpvMediaPlayer::isAllowedSource(source))
        throw MediaPlayerError("media engine: source refused");
    // The library pointer is set before the wait, so a second open is refused even while the first
    // is under way. If load() throws, it stays null and open may be tried again.
    if (engine->mpv) throw MediaPlayerError("media engine: the player is already open");
    engine->mpv = MpvLibrary::load(engine->setup.libraryName);
    // The engine refuses to start under a locale that writes numbers differently.
    std::setlocale(LC_NUMERIC, "C");

    // Name and value in turn, as makeEngine reads them. With idle the engine stays up without a
    // file; with keep-open it rests at the end of the file, which play() counts on.
    QByteArrayList options = {"pause",         play ? "no" : "yes",
                              "idle",          "yes",
                              "keep-open",     "yes",
                              "loop-file",     "no",
                              "loop-playlist", engine->endless ? "inf" : "no",
                              "volume",        QByteArray::number(engine->volume)};
    if (!engine->setup.audioOutput.isEmpty()) options << "ao" << engine->setup.audioOutput.toUtf8();

    auto made = std::make_shared<Made>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> answer = promise->future();
    const std::shared_ptr<const MpvLibrary> mpv = engine->mpv;
    QThreadPool* workers =
        engine->setup.workers ? engine->setup.workers : QThreadPool::globalInstance();
    workers->start([mpv, options, made, promise] {
        try {
            makeEngine(*mpv, options, *made);
        } catch (...) {
            made->error = std::current_exception();
        }
        promise->finish();
    });
    co_await answer;
    if (made->error) std::rethrow_exception(made->error);
    // start() has not run, so shutdown() knows nothing of these two and they have to be freed
    // here.
    if (engine->released) {
        // The view went away meanwhile: the new player goes too, unused.
        mpv->renderFree(made->render);
        mpv->terminateDestroy(made->handle);
        co_return;
    }
    // Started before the file is loaded, so the callbacks are in place for its first events.
    engine->start(made->handle, made->render);
    const QByteArray path = source.toUtf8();
    engine->command({"loadfile", path.constData()});
}

}  // namespace

MpvVideoPlayer::MpvVideoPlayer(Setup setup) : m_engine(std::make_shared<Engine>()) {
    m_engine->setup = std::move(setup);
}

MpvVideoPlayer::~MpvVideoPlayer() {
    // Cleared first, so no handler is called into a view that is going; the Engine itself may live
    // on in openOn.
    m_engine->handlers = {};
    m_engine->shutdown();
}

void MpvVideoPlayer::setHandlers(Handlers handlers) {
    // The handlers are read on the owner's thread without a lock, so they must be set from that
    // thread.
    m_engine->handlers = std::move(handlers);
}

void MpvVideoPlayer::setFrameSink(platform::VideoFrameSink* sink) {
    // present() runs under this mutex, so this waits for one under way, and the earlier sink gets
    // no frame after it returns. For the same reason present() must not call back into this
    // method.
    const std::lock_guard lock(m_engine->frameMutex);
    m_engine->sink = sink;
}

void MpvVideoPlayer::setLoopEndlessly(bool endless) {
    // Kept for an opening still to come; the two calls below reach only an engine that already
    // runs.
    m_engine->endless = endless;
    m_engine->setProperty("loop-file", "no");
    m_engine->setProperty("loop-playlist", endless ? "inf" : "no");
}

void MpvVideoPlayer::setVolume(int volume) {
    // 130 is kept as 100 and -5 as 0.
    m_engine->volume = std::clamp(volume, 0, 100);
    m_engine->setProperty("volume", QByteArray::number(m_engine->volume));
}

QCoro::Task<void> MpvVideoPlayer::open(QString source, bool play) {
    return openOn(m_engine, std::move(source), play);
}

void MpvVideoPlayer::play() {
    if (!m_engine->open()) return;
    int ended = 0;
    m_engine->mpv->getProperty(m_engine->handle, "eof-reached", MPV_FORMAT_FLAG, &ended);
    // At the end of the file, lifting the pause alone would not play again, so it goes back to the
    // start first. A failed read leaves ended at 0 and skips this.
    if (ended) m_engine->command({"seek", "0", "absolute"});
    m_engine->setProperty("pause", "no");
}

void MpvVideoPlayer::pause() {
    m_engine->setProperty("pause", "yes");
}

void MpvVideoPlayer::seek(std::chrono::milliseconds position) {
    // 1500 ms becomes "1.500" and a negative position "0.000". The fixed form keeps large values
    // out of exponent notation.
    const QByteArray seconds =
        QByteArray::number(double(std::max<qint64>(0, position.count())) / 1000.0, 'f', 3);
    m_engine->command({"seek", seconds.constData(), "absolute"});
}

std::optional<double> MpvVideoPlayer::engineNumber(const char* name) const {
    // Empty before the engine starts, after it is shut down, and when it cannot give the property
    // as a double.
    if (!m_engine->open()) return std::nullopt;
    double value = 0;
    if (m_engine->mpv->getProperty(m_engine->handle, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

}  // namespace veltro::plugins
