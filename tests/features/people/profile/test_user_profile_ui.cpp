// The profile sheet and the report sheet offscreen over the demo account, wide and narrow, in
// both looks: the sheet shows the user, blocks and unblocks, and reports with a reason and a
// comment; screenshots of each step.
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ui/transient_messages.h"
#include "features/chats/data/chats_api.h"
#include "features/moderation/moderation_providers.h"
#include "quick_helpers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// What a conversation puts around the sheet: its page, the opener and the window's bottom bar.
const QByteArray kHost = R"QML(
import QtQuick
import Veltro.Core
import Veltro.People

Rectangle {
    id: host
    property alias opener: opener
    color: Theme.colors.surface
    UserProfileSheet { id: opener }
    TransientBar {}
}
)QML";

}  // namespace

// Puts the sheet into a real window through the kHost page and works it as a user would, with
// clicks and keys on items found by their key. show() builds engine, page and window over a
// fixture that the test has already started, so the fixture comes first and show() second.
class TestUserProfileUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    // Members are destroyed in reverse, so the declarations give the order host, window, engine,
    // fixture, the same as in cleanup().
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> host;

    // A failed check in here only leaves show(), not the test that called it, so callers ask
    // currentTestFailed() before they touch the page.
    void show(QSize size) {
        engine = std::make_unique<QQmlEngine>();
        fx->install(*engine);
        QQmlComponent component(engine.get());
        // The page comes from the string; the URL serves as its base address and as its name in
        // error messages.
        component.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The created object belongs to the caller, and `host` takes it over. A root that is not
        // an item would turn into null here and fail the next check.
        host.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(host, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        // This sets only the visual parent; `host` still owns the item. The size is given by hand
        // because nothing ties the page to the window's size.
        host->setParentItem(window->contentItem());
        host->setSize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The lookup is repeated on every poll, as an item may be created only after the click that
    // opens its sheet. It gives up after five seconds.
    QQuickItem* waitItem(const QString& key) {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = findItem(*window, key)) && item->isVisible(); },
                              5000);
        return item;
    }
    // Destroyed and hidden both count as gone. The item is looked up afresh each time, so no
    // pointer to a deleted item is kept between polls.
    bool gone(const QString& key) {
        return QTest::qWaitFor(
            [&] {
                QQuickItem* item = findItem(*window, key);
                return !item || !item->isVisible();
            },
            5000);
    }
    // The name carries the row's tag, so wide, narrow and the two looks each keep a picture of
    // their own.
    void shoot(const QString& name) {
        QTest::qWait(300);  // the sheet's entrance and the theme settle
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(
            window->grabWindow().save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
    QString lastMessage() { return fx->lastMessage(); }

private slots:
    // Loaded once, before any window exists, so the screenshots are drawn with the app's fonts.
    void initTestCase() { loadAppFonts(); }
    // From the user to the used: the page was made by the engine and sits in the window, and the
    // engine was set up from the fixture, which therefore goes last.
    void cleanup() {
        host.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void blockUnblockAndReport_data() { addLayoutThemeRows(); }
    void blockUnblockAndReport() {
        QFETCH(bool, wide);
        const QSize size = wide ? QSize(1200, 800) : QSize(420, 800);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        const auto vera =
            fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Вера"));
        {
            // Vera saves her profile through a client of her own, as "/users/me" depends on the
            // token. The block ends that client before the sheet is opened as the demo user.
            auto tokens = std::make_shared<InMemoryTokenStorage>();
            awaitTask(tokens->writeTokens(vera.accessToken, vera.refreshToken));
            ApiClient client(tokens, ApiClientSettings{fx->server.origin()});
            const QJsonObject fields{{"name", "Вера Петрова"},
                                     {"bio", "Фотограф, люблю горы и долгие прогулки."},
                                     {"phone", "+7 900 123-45-67"},
                                     {"publicEmail", "vera@mail.test"}};
            awaitTask(client.http().patch(QStringLiteral("/users/me"), JsonBody(fields)));
        }
        // Created beforehand, because the opener is handed the chat's id as a property.
        const Chat dialog = awaitTask(fx->chats->chatsApi().createDialog(vera.id));
        // Set before the window is shown, so the page is in the right look from its first frame.
        fx->screens->themeMode().set(ThemeMode(theme));
        show(size);
        if (QTest::currentTestFailed()) return;

        // The alias in kHost makes the inner sheet reachable from here; its id alone would not be
        // visible to C++.
        QObject* opener = host->property("opener").value<QObject*>();
        QVERIFY(opener);
        opener->setProperty("userId", vera.id);
        opener->setProperty("chatId", dialog.id);
        opener->setProperty("offersSearch", true);
        QMetaObject::invokeMethod(opener, "open");
        QQuickItem* block = waitItem(QStringLiteral("profile_block"));
        QVERIFY(block);
        // The opener gets only an id and no user, so the name has to come from the server and is
        // waited for.
        QTRY_COMPARE(waitItem(QStringLiteral("profile_title"))->property("text").toString(),
                     QStringLiteral("Вера Петрова"));
        for (const char* key :
             {"chat_call_audio", "chat_call_video", "profile_mute", "profile_search",
              "profile_phone", "profile_email", "profile_message", "profile_report"}) {
            QVERIFY2(waitItem(QString::fromLatin1(key)), key);
        }
        QCOMPARE(block->property("text").toString(), QStringLiteral("Заблокировать"));
        shoot(QStringLiteral("profile_") + tag);

        // Block: the button turns once the list is reloaded; the sheet stays.
        clickItem(*block);
        QTRY_COMPARE(block->property("text").toString(), QStringLiteral("Разблокировать"));
        QCOMPARE(lastMessage(), QStringLiteral("Пользователь заблокирован"));
        QVERIFY(waitItem(QStringLiteral("profile_sheet")));
        shoot(QStringLiteral("profile_blocked_") + tag);
        fx->screens->messages().dismiss();
        // The same item is clicked again: blocking changes the button's text and does not replace
        // the button.
        clickItem(*block);
        QTRY_COMPARE(block->property("text").toString(), QStringLiteral("Заблокировать"));
        QTRY_COMPARE(lastMessage(), QStringLiteral("Пользователь разблокирован"));
        QCOMPARE(awaitTask(ModerationProviders::of(*fx->chats).api().listBlocks()).size(), 0);
        fx->screens->messages().dismiss();

        // Report: the profile sheet closes, the report sheet asks for the reason.
        clickItem(*waitItem(QStringLiteral("profile_report")));
        QVERIFY(gone(QStringLiteral("profile_sheet")));
        QQuickItem* comment = waitItem(QStringLiteral("report_comment_input"));
        QVERIFY(comment);
        clickItem(*comment);
        // Typed keys go to the item that has the focus, so typing waits until the field has it.
        QTRY_VERIFY(comment->hasActiveFocus());
        typeText(*window, QStringLiteral("Шлёт рекламу"));
        // The code is also the failure text, so a missing reason is named in the output.
        for (const char* code : {"spam", "abuse", "csam", "violence", "other"}) {
            QVERIFY2(waitItem(QStringLiteral("report_reason_") + QString::fromLatin1(code)), code);
        }
        shoot(QStringLiteral("report_") + tag);
        // Choosing a reason sends the report at once, with no separate button, which is why the
        // comment is typed before this click.
        clickItem(*waitItem(QStringLiteral("report_reason_spam")));
        QTRY_COMPARE(lastMessage(), QStringLiteral("Жалоба отправлена"));
        QVERIFY(gone(QStringLiteral("report_sheet")));
        fx->screens->messages().dismiss();

        // The own profile: no presence, no action row, only the editor's button; a tap on the
        // phone copies it.
        awaitTask(fx->client->http().patch(
            QStringLiteral("/users/me"), JsonBody(QJsonObject{{"phone", "+7 911 000-11-22"},
                                                              {"publicEmail", "demo@mail.test"}})));
        // The opener is used a second time and keeps its old properties, so all three are set
        // again. Otherwise Vera's chat would still be attached to the own profile.
        opener->setProperty("userId", fx->chats->currentUserId());
        opener->setProperty("chatId", QString());
        opener->setProperty("offersSearch", false);
        QMetaObject::invokeMethod(opener, "open");
        QQuickItem* phone = waitItem(QStringLiteral("profile_phone"));
        QVERIFY(phone);
        QVERIFY(waitItem(QStringLiteral("profile_edit")));
        // Both items are in the tree but hidden, so they are looked up directly. The edit button
        // was waited for first, which shows that the sheet has already turned to the own profile.
        QVERIFY(!findItem(*window, QStringLiteral("profile_action_row"))->isVisible());
        QVERIFY(!findItem(*window, QStringLiteral("profile_block"))->isVisible());
        shoot(QStringLiteral("profile_own_") + tag);  // also lets the sheet's entrance end
        clickItem(*phone);
        QTRY_COMPARE(lastMessage(), QStringLiteral("Телефон скопирован"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+7 911 000-11-22"));
    }

    // Closing the report sheet without a reason sends nothing and says nothing.
    void reportDismissedSendsNothing() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        const auto vera =
            fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Вера"));
        // Set as a trap: it is good for one request to "/reports", so it is still there at the end
        // only if the sheet sent none.
        fx->server.faults().failNext(QStringLiteral("/reports"), 1, 500, QStringLiteral("boom"));
        show(QSize(420, 800));
        if (QTest::currentTestFailed()) return;
        QObject* opener = host->property("opener").value<QObject*>();
        opener->setProperty("userId", vera.id);
        QMetaObject::invokeMethod(opener, "open");
        clickItem(*waitItem(QStringLiteral("profile_report")));
        QVERIFY(waitItem(QStringLiteral("report_reason_spam")));
        // Escape leaves the sheet without a choice, the one way out of it here that picks no
        // reason.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(gone(QStringLiteral("report_sheet")));
        // Gives a report sent by mistake time to go out and show its failure before the message is
        // checked.
        QTest::qWait(200);
        QCOMPARE(lastMessage(), QString());
        // The injected failure is still waiting: nothing reached "/reports".
        try {
            awaitTask(
                ModerationProviders::of(*fx->chats)
                    .api()
                    .report("user", "spam", std::nullopt, vera.id, std::nullopt, std::nullopt));
            QFAIL("the first report should meet the injected failure");
        } catch (const ApiException&) {
        }
    }
};

QTEST_MAIN(TestUserProfileUi)
#include "test_user_profile_ui.moc"
