// The status views offscreen against the stand-in server's demo seed: the connection banner
// appears once the connection has been missing for the grace period and goes when it is back,
// the list skeleton has its eight rows and does not scroll, and the empty content pane; with
// screenshots of all three in both themes, wide and narrow.
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ui/screen_services.h"
#include "quick_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;
using namespace std::chrono_literals;

namespace {

// The chat list's column (banner over the skeleton) and, in the wide layout, the empty pane.
const QByteArray kScene = R"(
import QtQuick
import Veltro.Core
import Veltro.Chats

Rectangle {
    color: Theme.colors.surface
    readonly property bool wide: width >= 900
    Column {
        id: list
        width: parent.wide ? 360 : parent.width
        height: parent.height
        ConnectionBanner { width: parent.width }
        ChatListSkeleton { width: parent.width; height: parent.height - y }
    }
    EmptyRightPanel {
        visible: parent.wide
        anchors.left: list.right
        anchors.right: parent.right
        height: parent.height
    }
}
)";

}  // namespace

// init() gives each test its own server and fixture, showScene() loads kScene into a window of the
// asked size, and the tests then find items in that window by object name. The members stand in
// order of dependence: destruction runs backwards, so scene goes before window, engine and fixture
// even where cleanup() is not reached.
class TestStatusViewsUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    // QML objects may not outlive their engine, so this one is released after the scene and the
    // window.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned here: setParentItem() makes the window's content item only the visual parent, which
    // does not delete its children.
    std::unique_ptr<QQuickItem> scene;

    // Call it once per test: the engine is replaced first, so an older scene must already have
    // been released by cleanup().
    void showScene(QSize size) {
        engine = std::make_unique<QQmlEngine>();
        fx->install(*engine);
        QQmlComponent component(engine.get());
        // The QML is compiled from memory; the URL serves as the base for relative paths and as
        // the name in error messages.
        component.setData(kScene, QUrl(QStringLiteral("qrc:/status_scene.qml")));
        // A failed load or a root that is not an item gives null here, and the check below then
        // returns with the QML errors before the scene is used.
        scene.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(scene, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        scene->setParentItem(window->contentItem());
        // The root is not tied to the window's size, so it is set by hand. The layout follows from
        // it: 420 is under 900 and gives the list alone, 1200 gives a list of 360 and a pane of
        // 840.
        scene->setSize(size);
        window->show();
        // Until the window is exposed nothing is sure to be rendered, so neither grabs nor
        // visibility checks would mean much.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Writes a PNG into a screenshots folder beside the test program, replacing one of the same
    // name.
    void shoot(const QString& name) {
        // The wait runs the event loop, so pending bindings and layout are settled before the
        // grab.
        QTest::qWait(50);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // mkpath() also succeeds when the folder exists, so each shot can call it.
        QDir().mkpath(dir);
        QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    // The refusal comes first: the client retries after about 30 ms, and with the sockets closed
    // before it a retry could get through and end the outage.
    void dropConnection() {
        fx->server.faults().refuseAuth();
        fx->server.faults().closeAllSockets();
    }

private slots:
    // Loaded once, before any window, so that texts are measured and drawn with the app's fonts
    // from the first frame.
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        // The settings are changed before startDemo() brings the client up. 150 ms keeps the test
        // quick yet leaves room to see the banner still hidden after a drop.
        fx->chatsSettings.connectionBannerGrace = 150ms;
        // Short retries, 30 to 60 ms apart, make both the failed attempts and the recovery quick.
        fx->chatsSettings.ws.initialBackoff = 30ms;
        fx->chatsSettings.ws.maxBackoff = 60ms;
        QVERIFY(fx->startDemo());
    }
    // Users go before what they use: items, window, engine, and last the fixture whose objects the
    // QML was given.
    void cleanup() {
        scene.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void bannerFollowsTheConnection() {
        showScene({420, 800});
        QQuickItem* banner = findItem(*window, QStringLiteral("connection_banner_box"));
        QVERIFY(banner);
        QTRY_VERIFY_WITH_TIMEOUT(fx->chats->wsState() == WsState::connected, 5000);
        QTest::qWait(300);  // past the grace period of the start: connected, so nothing shows
        QVERIFY(!banner->isVisible());
        // Hidden must also mean no height, so that the skeleton below gets the whole column.
        QCOMPARE(banner->height(), 0.0);

        dropConnection();
        // The wait ends soon after the loss is noticed, which lets the next check fall inside the
        // 150 ms; a fixed sleep of 300 ms would miss it.
        QTRY_VERIFY_WITH_TIMEOUT(fx->chats->wsState() != WsState::connected, 5000);
        QVERIFY(!banner->isVisible());  // within the grace period
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), 5000);
        QVERIFY(banner->height() > 0);
        QVERIFY(findItem(*window, QStringLiteral("connection_banner"))->isVisible());

        // Back in the foreground: hidden at once, and shown again after a new grace period.
        emit fx->screens->services().appResumed();
        // No event loop runs between the signal and this check, so the banner has to hide within
        // the emit itself.
        QVERIFY(!banner->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), 5000);

        // Only the refusal is lifted; the client's own next retry has to bring the connection
        // back.
        fx->server.faults().refuseAuth(false);
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), 5000);
        // Checked without waiting: the banner may go only because the connection is already there.
        QVERIFY(fx->chats->wsState() == WsState::connected);
    }

    void skeletonHasEightRowsAndDoesNotScroll() {
        showScene({420, 800});
        QQuickItem* skeleton = findItem(*window, QStringLiteral("chats_skeleton"));
        QVERIFY(skeleton);
        // The count is what the model promises; the loop below counts the rows really created.
        // Both must be 8.
        QCOMPARE(skeleton->property("count").toInt(), 8);
        QCOMPARE(skeleton->property("interactive").toBool(), false);
        int rows = 0;
        // A list view keeps its delegates under contentItem, beside other helper items, hence the
        // filter by name.
        for (QQuickItem* item :
             skeleton->property("contentItem").value<QQuickItem*>()->childItems())
            if (item->objectName() == QLatin1String("chats_skeleton_row")) ++rows;
        QCOMPARE(rows, 8);
        // A drag and a wheel turn leave it where it is.
        const QPoint middle = skeleton->mapToScene(QPointF(skeleton->width() / 2, 300)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, middle);
        // Ten moves of 30 pixels make a drag of 300, far beyond the distance at which a scrollable
        // list would start to follow.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window.get(), middle - QPoint(0, step * 30));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, middle - QPoint(0, 300));
        // An angle delta of -360 is three wheel notches of 120 each, downwards; there is no pixel
        // delta, as with a plain mouse.
        QWheelEvent wheel(middle, window->mapToGlobal(middle), {}, QPoint(0, -360), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &wheel);
        // Time for a scroll or flick animation to show itself; checked at once, a list that
        // scrolls could still read 0.
        QTest::qWait(100);
        QCOMPARE(skeleton->property("contentY").toReal(), 0.0);
    }

    void emptyPaneShowsThePill() {
        showScene({1200, 800});
        QQuickItem* pane = findItem(*window, QStringLiteral("empty_right_panel"));
        QVERIFY(pane && pane->isVisible());
        QQuickItem* pill = findItem(*window, QStringLiteral("empty_right_panel_pill"));
        QVERIFY(pill);
        // Mapped into the pane's coordinates, since the pane starts 360 pixels into the window:
        // for a pane of 840 by 800 the centre is (420, 400).
        const QPointF pillCentre =
            pill->mapToItem(pane, QPointF(pill->width() / 2, pill->height() / 2));
        // Centred to the pixel.
        QVERIFY(qAbs(pillCentre.x() - pane->width() / 2) <= 1);
        // One pixel of slack covers rounding: a part of odd size in an even pane is half a pixel
        // off.
        QVERIFY(qAbs(pillCentre.y() - pane->height() / 2) <= 1);
    }

    // init() and cleanup() run around each row, so a row starts connected again although the one
    // before dropped its connection.
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        QTest::newRow("wide light") << QSize(1200, 800) << int(ThemeMode::Light);
        QTest::newRow("wide dark") << QSize(1200, 800) << int(ThemeMode::Dark);
        QTest::newRow("narrow light") << QSize(420, 800) << int(ThemeMode::Light);
        QTest::newRow("narrow dark") << QSize(420, 800) << int(ThemeMode::Dark);
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(int, theme);
        // Set before the scene is created, so that its first frame is already in the right theme.
        fx->screens->themeMode().set(ThemeMode(theme));
        showScene(size);
        dropConnection();
        // The picture has to include the banner, which comes only after the grace period.
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(*window, QStringLiteral("connection_banner_box"))->isVisible(), 5000);
        // The name holds size and theme, for example status_views_420x800_dark, so the four rows
        // do not overwrite each other.
        shoot(QStringLiteral("status_views_%1x%2_%3")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                     : QStringLiteral("light")));
    }
};

// The generated main() creates the application object that the fonts, windows and event loop above
// depend on.
QTEST_MAIN(TestStatusViewsUi)
#include "test_status_views_ui.moc"
