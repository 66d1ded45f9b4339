#include "main/startup_warmup.h"

#include "core/async/run_on_worker.h"
#include "core/async/start_detached.h"
#include "core/theme/app_fonts.h"
#include "features/chats/ui/list/chat_tile_face.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtNetwork/qtnetwork-config.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace veltro {

namespace {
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

QCoro::Task<void> warmUpForFirstScreens() {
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
    // Font engines belong to the thread that made them: the rows' are made here, on the main
    // thread, while it still waits for the keyring and the store.
    ChatTileFace::prepareFonts();
}

}  // namespace veltro
