#include "main/startup_warmup.h"

#include "core/async/run_on_worker.h"
#include "core/async/signal_within.h"
#include "core/async/start_detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "features/chats/ui/list/chat_tile_face.h"

#include <QtNetwork/qtnetwork-config.h>
#include <QBuffer>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QQuickWindow>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace veltro {

namespace {
// A shown window renders within a frame or two; this only bounds one that never does.
constexpr std::chrono::milliseconds kFrameWait{250};

// Making a font engine costs about a millisecond of the thread that uses it. Those of the first
// screens' texts (the splash screen's logo, the chat shell's rail, header, search field, filter
// bar, list and empty states, the message bar) are made while the main thread waits for the
// keyring, instead of while those screens are made.
QList<QFont> firstScreenFonts() {
    struct Style {
        int pixelSize;
        QFont::Weight weight;
    };
    static constexpr Style kTexts[] = {
        {34, QFont::ExtraBold}, {22, QFont::Normal},   {18, QFont::Bold},     {18, QFont::DemiBold},
        {16, QFont::Normal},    {16, QFont::DemiBold}, {15, QFont::Normal},   {14, QFont::Normal},
        {14, QFont::Medium},    {12, QFont::Normal},   {12, QFont::DemiBold}, {11, QFont::Normal},
        {11, QFont::DemiBold},  {10, QFont::DemiBold}};
    static constexpr int kIconSizes[] = {18, 20, 24};
    QList<QFont> fonts;
    for (const Style& style : kTexts) {
        QFont font(AppTheme::kFontFamily);
        font.setPixelSize(style.pixelSize);
        font.setWeight(style.weight);
        fonts << font;
    }
    for (const int size : kIconSizes) {
        QFont font(AppTheme::kIconFontFamily);
        font.setPixelSize(size);
        fonts << font;
    }
    return fonts;
}

// One engine per turn of the event loop, and not waited for: the QML loader thread needs the main
// thread for a moment now and then while it loads the first screens, and the screens need not
// wait for the last of these (they make what is missing themselves).
QCoro::Task<void> prepareFirstScreenFonts() {
    const QString sample = QStringLiteral("0");
    for (const QFont& font : firstScreenFonts()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        QFontMetricsF(font).horizontalAdvance(sample);
    }
}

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

QCoro::Task<void> warmUpForFirstScreens(QQuickWindow* window,
                                        std::optional<QFuture<platform::AppFontFiles>> fonts) {
    QPointer<QQuickWindow> shownIn = window;
    // Needed later than the fonts, so not waited for.
    const auto loadCodecAndTls = [] {
        loadPngCodec();
#if QT_CONFIG(ssl)
        QSslConfiguration::defaultConfiguration();
#endif
    };
    startDetached(runOnWorker(loadCodecAndTls));
    if (fonts) {
        reportAppFonts(co_await *fonts);
    } else {
        const auto loadFonts = [] { loadAppFonts(); };
        co_await runOnWorker(loadFonts);
    }
    // A window told that fonts were added drops every font engine of its thread at its next
    // frame and lays out all its text again. Let that frame pass while the window is still
    // empty, or the engines made below and the first screen's layout would be made twice.
    if (shownIn && shownIn->isExposed()) {
        shownIn->update();
        co_await signalWithin(shownIn.data(), &QQuickWindow::afterSynchronizing, kFrameWait);
    }
    // Font engines belong to the thread that made them: the rows' are made here, on the main
    // thread, while it still waits for the keyring and the store.
    ChatTileFace::prepareFonts();
    startDetached(prepareFirstScreenFonts());
}

}  // namespace veltro
