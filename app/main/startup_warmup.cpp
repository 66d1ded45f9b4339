#include "main/startup_warmup.h"

#include "core/async/run_on_worker.h"
#include "core/async/start_detached.h"
#include "core/theme/app_fonts.h"
#include "features/chats/ui/list/chat_tile_face.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QQuickWindow>
#include <QtNetwork/qtnetwork-config.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace veltro {

namespace {
// A shown window renders within a frame or two; this only bounds one that never does.
constexpr std::chrono::milliseconds kFrameWait{250};

void loadPngCodec() {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    QByteArray png;
    QBuffer out(&png);
    QImageWriter(&out, "png").write(pixel);
    QBuffer in(&png);
    QImageReader(&in, "png").read();
}
}  // namespace

QCoro::Task<void> warmUpForFirstScreens(QQuickWindow* window) {
    QPointer<QQuickWindow> shownIn = window;
    // Needed later than the fonts, so not waited for.
    const auto loadCodecAndTls = [] {
        loadPngCodec();
#if QT_CONFIG(ssl)
        QSslConfiguration::defaultConfiguration();
#endif
    };
    startDetached(runOnWorker(loadCodecAndTls));
    const auto loadFonts = [] { loadAppFonts(); };
    co_await runOnWorker(loadFonts);
    // A window told that fonts were added drops every font engine of its thread at its next
    // frame and lays out all its text again. Let that frame pass while the window is still
    // empty, or the engines made below and the first screen's layout would be made twice.
    if (shownIn && shownIn->isExposed()) {
        shownIn->update();
        co_await qCoro(shownIn.data(), &QQuickWindow::afterSynchronizing, kFrameWait);
    }
    // Font engines belong to the thread that made them: the rows' are made here, on the main
    // thread, while it still waits for the keyring and the store.
    ChatTileFace::prepareFonts();
}

}  // namespace veltro
