// Typing into the composer of an open chat of 1,000 messages: from one more character typed into
// the composer's field to the first painted frame that shows it, per key, against a bare Qt
// Quick TextArea of the same font and width alone in a window of the same size, typed into and
// painted the same way, in one run. Every run types the same sentence into an empty field, so
// both fields wrap the same lines. The real root screen with the chat open in an offscreen
// window with the software renderer, over the real providers and SQLite store; wall time.

#include "chat_screen_window.h"
#include "conversation_world.h"
#include "core/theme/app_theme.h"
#include "painted_frames.h"
#include "quick_helpers.h"
#include "ratio_reporter.h"
#include "sample_stats.h"
#include "scroll_frames.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kMessages = 1000;
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kFrameTimeoutMs = 5000;
constexpr int kFocusTimeoutMs = 5000;
constexpr int kSettleMs = 500;
constexpr QSize kWindowSize{1200, 800};
// About two and a half lines of the composer in the wide layout.
const QString kSentence = QStringLiteral(
    "See you at the station after work, we could walk over together and get some dinner on "
    "the way if the weather holds, otherwise we take the tram.");

// A bare TextArea as wide as the composer's field, in the composer's font and padding, at the
// bottom of a plain window.
QByteArray bareQml() {
    return QStringLiteral(
               "import QtQuick\n"
               "import QtQuick.Controls.Basic\n"
               "Rectangle {\n"
               "    anchors.fill: parent\n"
               "    color: 'white'\n"
               "    TextArea {\n"
               "        objectName: 'bare_input'\n"
               "        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }\n"
               "        anchors.leftMargin: 58; anchors.rightMargin: 106; anchors.bottomMargin: 8\n"
               "        font.family: '%1'\n"
               "        font.pixelSize: 16\n"
               "        wrapMode: TextEdit.Wrap\n"
               "        topPadding: 11; bottomPadding: 11; leftPadding: 16; rightPadding: 16\n"
               "    }\n"
               "}\n")
        .arg(AppTheme::kFontFamily)
        .toUtf8();
}

class BareTextAreaWindow {
public:
    explicit BareTextAreaWindow(QSize size) : m_engine(std::make_unique<QQmlEngine>()) {
        QQmlComponent component(m_engine.get());
        component.setData(bareQml(), QUrl(QStringLiteral("bare_text_area.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) throw std::runtime_error(component.errorString().toStdString());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get(), kOpenTimeoutMs))
            throw std::runtime_error("the bare text area's window was never exposed");
        m_field = findItemUnder(m_root.get(), [](QQuickItem* item) {
            return item->objectName() == QLatin1String("bare_input");
        });
    }
    QQuickWindow& window() { return *m_window; }
    QQuickItem* field() { return m_field; }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem* m_field = nullptr;
};

std::vector<double>& secondsOf(const char* name) {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds[name];
}

bool giveFocus(QQuickItem& field) {
    field.window()->requestActivate();
    field.forceActiveFocus();
    return waitUntil([&] { return field.hasActiveFocus(); }, kFocusTimeoutMs);
}

// Empties the field (untimed), then types the sentence one key at a time, each timed to the
// painted frame that shows the field's new text.
void typeSentence(QQuickWindow& window, QQuickItem& field, std::vector<double>& seconds) {
    field.setProperty("text", QString());
    runFor(kSettleMs);
    if (!giveFocus(field)) throw std::runtime_error("the field never took the focus");
    for (qsizetype n = 1; n <= kSentence.size(); ++n) {
        const QString expected = kSentence.left(n);
        QElapsedTimer wall;
        wall.start();
        test::typeText(window, kSentence.mid(n - 1, 1));
        const bool shown = waitForPaintedFrame(
            window, [&] { return field.property("text").toString() == expected; }, kFrameTimeoutMs);
        seconds.push_back(double(wall.nsecsElapsed()) / 1e9);
        if (!shown) throw std::runtime_error("a keystroke was never painted");
    }
}

struct World {
    ConversationWorld conversation;
    QString chatId;
    ReceivingClient* reader = nullptr;

    World() {
        chatId = conversation.addChat(QStringLiteral("Typing talk"), kMessages);
        reader = &conversation.openReader();
    }
};

std::unique_ptr<World>& theWorld() {
    static std::unique_ptr<World> w;
    return w;
}

World& world() {
    if (!theWorld()) theWorld() = std::make_unique<World>();
    return *theWorld();
}

void composerTyping(benchmark::State& state) {
    World& w = world();
    ChatScreenWindow screen(*w.reader, kWindowSize);
    screen.waitForTiles(kOpenTimeoutMs);
    QQuickWindow& window = screen.window();
    openChatOn(screen, w.chatId, QStringLiteral("Typing talk"));
    if (!waitForPaintedFrame(
            window, [&] { return !bubblesOnScreen(window).isEmpty(); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat's messages never showed");
    QQuickItem* field = findItemUnder(window.contentItem(), [](QQuickItem* item) {
        return item->objectName() == QLatin1String("chat_input");
    });
    if (!field) throw std::runtime_error("the chat screen holds no composer field");
    runFor(kSettleMs);
    std::vector<double> warm;
    typeSentence(window, *field, warm);
    std::vector<double>& seconds = secondsOf("composer");
    for (auto _ : state) typeSentence(window, *field, seconds);
    field->setProperty("text", QString());  // no draft left for a later run
    runFor(kSettleMs);
    recordFrames(state, seconds);
}

void bareTyping(benchmark::State& state) {
    BareTextAreaWindow bare(kWindowSize);
    if (!bare.field()) throw std::runtime_error("the bare window holds no text area");
    std::vector<double> warm;
    typeSentence(bare.window(), *bare.field(), warm);
    std::vector<double>& seconds = secondsOf("bare");
    for (auto _ : state) typeSentence(bare.window(), *bare.field(), seconds);
    recordFrames(state, seconds);
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    // Frames follow each other as soon as there is work, not after the offscreen platform's
    // idle timer: the figures are the work done, not a timer shared by both.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, run] : {std::pair{"BM_ComposerTyping1000Messages", &composerTyping},
                                    std::pair{"BM_BareTextAreaTyping", &bareTyping}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "composer typing bench: %s\n", error.what());
        return 1;
    }
    const std::vector<double>& composer = secondsOf("composer");
    const std::vector<double>& bare = secondsOf("bare");
    if (!composer.empty() && !bare.empty()) {
        printRatio("typing_key_to_frame_composer_1000_messages_vs_bare_text_area_median",
                   median(composer), median(bare), "target <= 1.5");
        printRatio("typing_key_to_frame_composer_1000_messages_vs_bare_text_area_p99",
                   percentile(composer, 0.99), percentile(bare, 0.99), "target <= 1.5");
    }
    benchmark::Shutdown();
    return exitCode();
}
