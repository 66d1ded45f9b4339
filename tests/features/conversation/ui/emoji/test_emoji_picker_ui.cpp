// The emoji picker on screen over the shipped emoji data: it opens on the empty recents,
// switches category, searches, picks (a click, or a tone after a right click or a long press)
// and shows the picks among the recents; screenshots in both themes.
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "emoji_panel_plugin.h"
#include "features/conversation/ui/emoji/emoji_panel_host.h"
#include "quick_helpers.h"
#include "screen_test_helpers.h"
#include "screens_fixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace veltro;
using test::findItem;
using test::shownChildWithKey;

namespace {

// The alias is how the C++ side reaches the picker, through the root's "picker" property. The
// Rectangle has no size of its own: show() gives it 360 by 276, which leaves 10 pixels on either
// side of the 340 wide picker.
const QByteArray kHost =
    "import QtQuick\n"
    "import Veltro.Core\n"
    "import Veltro.Conversation\n"
    "Rectangle {\n"
    "    color: Theme.colors.surfaceContainer\n"
    "    property alias picker: picker\n"
    "    EmojiPicker { id: picker; x: 10; y: 10; width: 340; height: implicitHeight }\n"
    "}\n";

}  // namespace

// Every test gets a new fixture, settings directory, panel, engine and window from init(), then
// sends real mouse and key events to the window and reads the result back from the QML items.
// Loading and animation take time, so most results are polled with the QTRY macros, and the
// helpers below look the items up afresh on each call.
class TestEmojiPickerUi : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScreensFixture> fx;
    // Lives apart from the panel so that a second panel can be built over the same file. init()
    // replaces it, so no recents pass from one test to the next.
    std::unique_ptr<QTemporaryDir> settingsDir;
    // The engine is handed a reference to it, so it has to be destroyed after the engine, or
    // replaced only once the engine is gone.
    std::unique_ptr<EmojiPanelHost> host;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned here: setParentItem() makes the window's content item its visual parent only. Declared
    // last, it is also the first member to be destroyed.
    std::unique_ptr<QQuickItem> root;

    QQuickItem* picker() { return root->property("picker").value<QQuickItem*>(); }
    QQuickItem* grid() { return findItem(*window, QStringLiteral("emoji_grid")); }

    // The grid's cells on screen, in order.
    QList<QQuickItem*> cells() {
        QList<QQuickItem*> out;
        auto* view = grid();
        // An empty list rather than a null access lets the polling checks simply try again.
        if (!view) return out;
        // The view's delegates are children of its content item, not of the view itself.
        auto* content = view->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* cell : content->childItems()) {
            // property() gives an invalid value for a name the item lacks, so this drops children
            // that are not cells, along with hidden ones.
            if (cell->isVisible() && cell->property("emoji").isValid()) out << cell;
        }
        // The order of child items need not be their order on screen. Sorting by row, then by
        // column, makes index 0 the top left cell and, with 8 to a row, index 8 the start of the
        // second row.
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return out;
    }
    QStringList shownEmoji() {
        QStringList out;
        for (QQuickItem* cell : cells()) out << cell->property("emoji").toString();
        return out;
    }
    // Null while the emoji is not among the visible cells, so the call can itself be polled.
    QQuickItem* cellOf(const QString& emoji) {
        for (QQuickItem* cell : cells()) {
            if (cell->property("emoji").toString() == emoji) return cell;
        }
        return nullptr;
    }
    // Whether a visible text under `item` reads `text`.
    static bool showsText(QQuickItem* item, const QString& text) {
        // isVisible() is false under a hidden ancestor too, so a hidden branch can be dropped
        // whole.
        if (!item->isVisible()) return false;
        // Matching by class name avoids Qt's private header for the text item.
        if (item->inherits("QQuickText") && item->property("text").toString() == text) return true;
        const auto children = item->childItems();
        return std::any_of(children.begin(), children.end(),
                           [&](QQuickItem* child) { return showsText(child, text); });
    }
    void clickKey(const QString& key) {
        QQuickItem* item = test::requireItem(*window, key);
        // A failed check returns from this helper alone; the calling test still runs on, marked as
        // failed.
        QVERIFY(item);
        test::clickItem(*item);
    }
    void rightClick(QQuickItem& item) {
        // QTest takes window coordinates, so the centre is mapped out of the item's own.
        const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
        QTest::mouseClick(window.get(), Qt::RightButton, {}, centre.toPoint());
    }

    // The panel over the shipped data, its recents in the test's settings file.
    void makePanel() {
        // The lambda below is kept by the panel after this function returns, hence its copy of the
        // path.
        const QString ini = settingsDir->filePath(QStringLiteral("settings.ini"));
        host = std::make_unique<EmojiPanelHost>(std::make_shared<plugins::UnicodeEmojiPanel>(
            plugins::UnicodeEmojiPanel::systemDataFile,
            [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }));
    }
    void show() {
        engine = std::make_unique<QQmlEngine>();
        // Both installs precede create(), which already evaluates the picker's bindings.
        fx->screens->install(*engine);
        EmojiPanelHost::install(*engine, *host);
        QQmlComponent component(engine.get());
        component.setData(kHost, QUrl(QStringLiteral("qrc:/emoji_host.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        // A compile or creation error leaves root null, and the component's message then becomes
        // the failure text.
        QVERIFY2(root, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(360, 276);
        root->setParentItem(window->contentItem());
        // A plain QQuickWindow does not stretch its children, so the root is sized by hand to
        // match.
        root->setSize(QSizeF(360, 276));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void shoot(const QString& name) {
        QTest::qWait(50);  // let the scene graph render the last change
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        loadAppFonts();
        // Skipping in initTestCase() skips all the tests of the class, which cannot run without
        // this data.
        if (!QFile::exists(plugins::UnicodeEmojiPanel::systemDataFile))
            QSKIP("the unicode-data package is not installed");
    }
    void init() {
        fx = std::make_unique<test::ScreensFixture>();
        QVERIFY(fx->start());
        settingsDir = std::make_unique<QTemporaryDir>();
        makePanel();
        show();
    }
    void cleanup() {
        // The reverse of creation: items first, then the engine, then the host and the fixture
        // installed into it.
        root.reset();
        window.reset();
        engine.reset();
        host.reset();
        fx.reset();
    }

    void pickingFromACategoryAndTheSearchFillsTheRecents() {
        // The signal is declared in QML, so there is no C++ member to point at and the string form
        // is needed.
        QSignalSpy picked(picker(), SIGNAL(picked(QString)));
        // Opens on the recents, which are empty.
        QVERIFY(test::requireItem(*window, QStringLiteral("emoji_no_recents")));
        QVERIFY(shownEmoji().isEmpty());

        clickKey(QStringLiteral("emoji_category_1"));
        QTRY_VERIFY(!findItem(*window, QStringLiteral("emoji_no_recents"))->isVisible());
        // value(0) yields an empty string while the list is empty, so polling never indexes past
        // its end.
        QTRY_COMPARE(shownEmoji().value(0), QStringLiteral("😀"));
        QVERIFY(shownEmoji().size() >= 8 * 3);  // the grid is filled, 8 to a row
        // The ninth cell opens the second row, exactly one cell height below the first.
        QCOMPARE(cells().value(8)->y(),
                 cells().value(0)->y() + grid()->property("cellHeight").toReal());

        QQuickItem* smile = cellOf(QStringLiteral("🙂"));
        QVERIFY(smile);
        test::clickItem(*smile);
        QCOMPARE(picked.size(), 1);
        // Taking the entry out empties the spy, so the next takeFirst() reads the next pick.
        QCOMPARE(picked.takeFirst().at(0).toString(), QStringLiteral("🙂"));

        // The click gives the field the keyboard focus that the typing needs.
        test::clickItem(*test::requireItem(*window, QStringLiteral("emoji_search_field")));
        test::typeText(*window, QStringLiteral("rocket"));
        QTRY_COMPARE(shownEmoji(), QStringList{QStringLiteral("🚀")});
        // Sequences of tag characters and of regional indicators are drawn by the colour font.
        QTest::keySequence(window.get(), QKeySequence::SelectAll);
        // The text selected just before is replaced by the first typed character, so the queries
        // do not run together.
        test::typeText(*window, QStringLiteral("flag england"));
        // One emoji of seven code points: a black flag, the tag letters g, b, e, n, g and the
        // closing tag.
        QTRY_COMPARE(
            shownEmoji(),
            QStringList{QString::fromUcs4(
                U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F")});
        QTest::keySequence(window.get(), QKeySequence::SelectAll);
        test::typeText(*window, QStringLiteral("rocket"));
        QTRY_COMPARE(shownEmoji(), QStringList{QStringLiteral("🚀")});
        test::clickItem(*cellOf(QStringLiteral("🚀")));
        QCOMPARE(picked.takeFirst().at(0).toString(), QStringLiteral("🚀"));

        // The recents, most recent first; the search is cleared by choosing a category.
        clickKey(QStringLiteral("emoji_category_0"));
        QTRY_COMPARE(shownEmoji(), (QStringList{QStringLiteral("🚀"), QStringLiteral("🙂")}));
        QVERIFY(!findItem(*window, QStringLiteral("emoji_no_recents"))->isVisible());
        QCOMPARE(test::requireItem(*window, QStringLiteral("emoji_search_field"))
                     ->property("text")
                     .toString(),
                 QString());
    }

    void anEmojiWithTonesOffersThemOnARightClickOrALongPress() {
        QSignalSpy picked(picker(), SIGNAL(picked(QString)));
        clickKey(QStringLiteral("emoji_category_2"));
        QQuickItem* wave = nullptr;
        // The macro evaluates its expression repeatedly, so the assignment inside leaves the found
        // cell in the variable.
        QTRY_VERIFY((wave = cellOf(QStringLiteral("👋"))));
        rightClick(*wave);
        QQuickItem* tones = nullptr;
        QTRY_VERIFY((tones = findItem(*window, QStringLiteral("emoji_skin_tones"))) &&
                    tones->isVisible());
        shoot(QStringLiteral("emoji_picker_skin_tones_light"));
        // Tone 3 is expected to append 🏽, the third of Unicode's five skin tone modifiers.
        QQuickItem* medium = shownChildWithKey(tones, QStringLiteral("emoji_skin_tone_3"));
        QVERIFY(medium);
        test::clickItem(*medium);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.takeFirst().at(0).toString(), QStringLiteral("👋🏽"));
        QTRY_VERIFY(!tones->isVisible());
        // The spy was emptied above, so zero means that closing the tones picked nothing further.
        QCOMPARE(picked.size(), 0);

        // A long press does the same; an emoji without tones offers none and picks nothing.
        const QPoint centre =
            wave->mapToScene(QPointF(wave->width() / 2, wave->height() / 2)).toPoint();
        // The button stays down while the polling below runs the event loop, which lets the press
        // last long enough to count as long.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(tones->isVisible());
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
        QCOMPARE(picked.size(), 0);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!tones->isVisible());
        clickKey(QStringLiteral("emoji_category_1"));
        QQuickItem* grin = nullptr;
        QTRY_VERIFY((grin = cellOf(QStringLiteral("😀"))));
        rightClick(*grin);
        QVERIFY(!tones->isVisible());
        QCOMPARE(picked.size(), 0);

        clickKey(QStringLiteral("emoji_category_0"));
        // The recents keep the toned emoji as picked, not the plain one, and the long press added
        // nothing.
        QTRY_COMPARE(shownEmoji(), QStringList{QStringLiteral("👋🏽")});
    }

    void backspaceIsHandedOn() {
        QSignalSpy backspace(picker(), SIGNAL(backspacePressed()));
        clickKey(QStringLiteral("emoji_backspace"));
        QCOMPARE(backspace.size(), 1);
    }

    void recentsSurviveARestartAndTheNextOpeningStartsOnThem() {
        clickKey(QStringLiteral("emoji_category_1"));
        QQuickItem* grin = nullptr;
        QTRY_VERIFY((grin = cellOf(QStringLiteral("😀"))));
        test::clickItem(*grin);
        // Hiding and showing again counts as a new opening. The picker was left on category 1, so
        // a list of just the picked emoji proves that it went back to the recents.
        picker()->setVisible(false);
        picker()->setVisible(true);
        QTRY_COMPARE(shownEmoji(), QStringList{QStringLiteral("😀")});

        // A new process: a new panel over the same settings.
        root.reset();
        window.reset();
        engine.reset();
        // The old host may go only now that the engine is gone. The settings directory is
        // untouched, so the new panel reads the file the old one wrote.
        makePanel();
        show();
        QTRY_COMPARE(shownEmoji(), QStringList{QStringLiteral("😀")});
    }

    void screenshotsInBothThemes() {
        for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            fx->screens->themeMode().set(mode);
            const QString theme =
                mode == ThemeMode::Dark ? QStringLiteral("dark") : QStringLiteral("light");
            // Nothing is picked in this test, so the recents are still empty on the second pass
            // through the same window.
            clickKey(QStringLiteral("emoji_category_0"));
            QTRY_VERIFY(findItem(*window, QStringLiteral("emoji_no_recents"))->isVisible());
            // Waits for the indicator to come to rest under the first category, so that the
            // picture does not catch it sliding.
            QTRY_COMPARE(findItem(*window, QStringLiteral("emoji_category_indicator"))->x(), 6.0);
            shoot(QStringLiteral("emoji_picker_no_recents_") + theme);
            clickKey(QStringLiteral("emoji_category_2"));
            QTRY_VERIFY(cellOf(QStringLiteral("👋")));
            // The category's slide has ended when the first column lines up with the grid again.
            QTRY_COMPARE(cells().value(0)->mapToItem(picker(), QPointF()).x(),
                         grid()->property("leftMargin").toReal());
            shoot(QStringLiteral("emoji_picker_people_") + theme);
            // A category's tooltip names it in Russian.
            QQuickItem* people = test::requireItem(*window, QStringLiteral("emoji_category_2"));
            QTest::mouseMove(
                window.get(),
                people->mapToScene({people->width() / 2, people->height() / 2}).toPoint());
            QTRY_VERIFY(showsText(window->contentItem(), QStringLiteral("Люди и тело")));
            shoot(QStringLiteral("emoji_picker_category_tip_") + theme);
            // Takes the pointer off the category, to the left of the picker's edge at x 10, so
            // that the tooltip stays out of the next picture.
            QTest::mouseMove(window.get(), {1, 270});
            test::clickItem(*test::requireItem(*window, QStringLiteral("emoji_search_field")));
            test::typeText(*window, QStringLiteral("cat"));
            QTRY_VERIFY(cellOf(QStringLiteral("🐈")));
            shoot(QStringLiteral("emoji_picker_search_") + theme);
            // Choosing a category clears the search, so the dark pass does not start with "cat" in
            // the field.
            clickKey(QStringLiteral("emoji_category_1"));
        }
    }
};

QTEST_MAIN(TestEmojiPickerUi)
#include "test_emoji_picker_ui.moc"
