/*
 * Draws one poster frame of a video and reads its size and length with a libmpv player that lives
 * only for the call. readVideoStill loads the source paused and pumps the player until a first
 * frame is drawn, then seeks, pumps on for the settling time and renders once more for the JPEG.
 * Events and drawing run on the calling thread; the render callback only cuts the event wait
 * short. Engine errors up to the end of settling are thrown as MediaPlayerError, while a failed
 * render or property after that only leaves its part of the still unset.
 */
#include "mpv_video_still.h"

#include "mpv_engine_options.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace veltro::plugins {

namespace {

using platform::MediaPlayerError;

// A still's longer side at most this: it only becomes a small poster.
constexpr int kMaxStillSide = 1280;

class Player {
public:
    explicit Player(const MpvLibrary& mpv) : m_mpv(mpv) {
        m_handle = mpv.create();
        if (!m_handle) throw MediaPlayerError("media engine: no player");
        // A constructor that throws gets no destructor call, so whatever setUp had made by then is
        // released here.
        try {
            setUp();
        } catch (...) {
            release();
            throw;
        }
    }

    ~Player() { release(); }

    // A copy would free the same handles twice, and the render callback keeps this object's
    // address.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

private:
    void setUp() {
        const MpvLibrary& mpv = m_mpv;
        applyEngineOptions(mpv, m_handle,
                           {{"audio", "no", false},
                            {"pause", "yes", true},
                            // a video shorter than the seek still shows its last frame
                            {"keep-open", "always", false},
                            {"idle", "yes", true}});
        check(mpv.initialize(m_handle), "initialize");
        char apiType[] = MPV_RENDER_API_TYPE_SW;
        // The engine reads parameters up to the MPV_RENDER_PARAM_INVALID entry, so that entry must
        // stay last.
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        check(mpv.renderCreate(&m_render, m_handle, params), "render context");
        // A new frame wakes the event wait below.
        mpv.renderSetUpdateCallback(
            m_render, [](void* handle) { static_cast<Player*>(handle)->wake(); }, this);
    }

public:
    void command(std::initializer_list<const char*> words) {
        std::vector<const char*> args(words);
        // libmpv finds the end of the arguments by the null pointer. The first word is also the
        // name put in the error text, so the list must not be empty.
        args.push_back(nullptr);
        check(m_mpv.command(m_handle, args.data()), args.front());
    }

    // Handles events and frames for at most `wait`; true once the first frame was drawn.
    // Throws when the file ended in error.
    void pump(std::chrono::milliseconds wait) {
        // libmpv takes seconds: 20 ms goes in as 0.02. Only this first call waits; the ones in the
        // loop pass 0 and empty the queue. An event's data lasts until the next waitEvent, so it
        // is read before that.
        const mpv_event* event = m_mpv.waitEvent(m_handle, double(wait.count()) / 1000.0);
        for (; event && event->event_id != MPV_EVENT_NONE; event = m_mpv.waitEvent(m_handle, 0)) {
            if (event->event_id == MPV_EVENT_SHUTDOWN)
                throw MediaPlayerError("media engine shut down");
            if (event->event_id == MPV_EVENT_END_FILE) {
                const auto* end = static_cast<const mpv_event_end_file*>(event->data);
                // A file may also end for other reasons, such as being stopped; those do not
                // throw.
                if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                    throw MediaPlayerError(std::string("media engine cannot open the video: ") +
                                           m_mpv.errorString(end->error));
                }
            }
        }
        // Checked after every wait, since a wakeup brings no event of its own. m_rendered stays
        // true from the first drawn frame on, so it cannot tell whether the seek has finished;
        // settling goes by time instead.
        if (m_mpv.renderUpdate(m_render) & MPV_RENDER_UPDATE_FRAME) {
            if (!render().isNull()) m_rendered = true;
        }
    }

    bool rendered() const { return m_rendered; }

    // The frame shown now, at the video's display size (bounded); null before the size is known.
    QImage render() {
        const std::optional<int> width = integer("dwidth");
        const std::optional<int> height = integer("dheight");
        if (!width || !height) return {};
        QSize size(*width, *height);
        // A 3840x2160 video is drawn at 1280x720; a smaller one keeps its size.
        if (std::max(size.width(), size.height()) > kMaxStillSide) {
            size.scale(kMaxStillSide, kMaxStillSide, Qt::KeepAspectRatio);
        }
        // Scaling can round the short side down to nothing: 5000x1 becomes 1280x0, which is raised
        // to 1280x1.
        QImage frame(size.expandedTo(QSize(1, 1)), QImage::Format_RGBX8888);
        int sizeParam[2] = {frame.width(), frame.height()};
        // Four bytes a pixel in the order red, green, blue, unused, which is the memory layout of
        // Format_RGBX8888. The two must change together.
        char format[] = "rgb0";
        size_t stride = size_t(frame.bytesPerLine());
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (m_mpv.renderRender(m_render, params) < 0) return {};
        return frame;
    }

    std::optional<int> integer(const char* name) {
        int64_t value = 0;
        // A size of zero or less counts as not known yet, so callers get either nothing or at
        // least 1.
        if (m_mpv.getProperty(m_handle, name, MPV_FORMAT_INT64, &value) < 0 || value < 1)
            return std::nullopt;
        return int(value);
    }

    std::optional<qint64> durationMs() {
        double seconds = 0;
        if (m_mpv.getProperty(m_handle, "duration", MPV_FORMAT_DOUBLE, &seconds) < 0)
            return std::nullopt;
        // Written as a negated comparison so that NaN is turned away along with zero and negative
        // lengths.
        if (!(seconds >= 1e-6)) return std::nullopt;
        // Rounded down: 12.3456 seconds gives 12345 ms.
        return qint64(std::floor(seconds * 1000.0));
    }

private:
    // The render context goes before the player it draws.
    void release() {
        if (m_render) m_mpv.renderFree(std::exchange(m_render, nullptr));
        if (m_handle) m_mpv.terminateDestroy(std::exchange(m_handle, nullptr));
    }

    // If no wait is under way, libmpv ends the next one at once, so a frame that comes between two
    // pumps is not slept through.
    void wake() { m_mpv.wakeup(m_handle); }

    void check(int status, const char* what) {
        // libmpv reports errors as negative numbers; zero and above is success.
        if (status < 0) {
            throw MediaPlayerError(std::string("media engine: ") + what + ": " +
                                   m_mpv.errorString(status));
        }
    }

    // Only referred to, so the library must outlive the player.
    const MpvLibrary& m_mpv;
    mpv_handle* m_handle = nullptr;
    mpv_render_context* m_render = nullptr;
    bool m_rendered = false;
};

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    // An image that cannot be written gives an empty array, which readVideoStill takes as no
    // poster.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
    return bytes;
}

// Pumps for `span`, in short waits so that frames are drawn as they come.
void pumpFor(Player& player, std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        const auto left = span - std::chrono::milliseconds(clock.elapsed());
        // Time passes between the loop's test and this line, so what is left may already be zero
        // or less; the lower bound keeps the wait positive. With 50 ms left it waits at most 20,
        // with 5 left at most 5.
        player.pump(std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(20)));
    }
}

}  // namespace

platform::VideoStill readVideoStill(const MpvLibrary& mpv, const QString& source,
                                    const platform::VideoStillSettings& settings) {
    Player player(mpv);
    const QByteArray path = source.toUtf8();
    player.command({"loadfile", path.constData()});
    QElapsedTimer clock;
    clock.start();
    while (!player.rendered()) {
        const auto left = settings.firstFrameTimeout - std::chrono::milliseconds(clock.elapsed());
        // The limit covers loading and decoding together, counted from the loadfile command.
        if (left <= std::chrono::milliseconds(0))
            throw MediaPlayerError("media engine: no first frame in time");
        player.pump(std::min(left, std::chrono::milliseconds(20)));
    }
    // Seconds with three decimals and a point in every locale: 1500 ms becomes "1.500".
    const QByteArray seekTo = QByteArray::number(double(settings.seekTo.count()) / 1000.0, 'f', 3);
    // Sent only after a first frame, because a seek fails while no file is loaded.
    player.command({"seek", seekTo.constData(), "absolute"});
    pumpFor(player, settings.settleAfterSeek);

    platform::VideoStill still;
    // The frames pump drew were dropped, so the one shown now is drawn again.
    const QImage frame = player.render();
    if (!frame.isNull()) {
        const QByteArray poster = jpeg(frame);
        if (!poster.isEmpty()) still.posterJpeg = poster;
    }
    // The video's own display size, not the poster's, which may have been scaled down.
    still.width = player.integer("dwidth");
    still.height = player.integer("dheight");
    still.durationMs = player.durationMs();
    return still;
}

}  // namespace veltro::plugins
