// The contact list offscreen against the stand-in server's demo seed, wide and narrow, in both
// looks: the rows, opening a dialog over the list and coming back to it, removing a contact
// through the sheet and the dialog (and not when either is left), the empty view; screenshots.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/data/chats_api.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/providers/contacts_providers.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

class TestContactsUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    QString shownProperty(const QString& key, const char* name) {
        QQuickItem* item = ui.waitItem(key);
        return item ? item->property(name).toString() : QString();
    }
    bool shown(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        return item && item->isVisible();
    }
    void pressAndHold(const QString& key) {
        QQuickItem* item = ui.waitItem(key);
        QVERIFY2(item, qPrintable(key));
        const QPoint centre =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(&ui.window(), Qt::LeftButton, {}, centre);
        QTest::qWait(1000);  // the platform's press-and-hold time
        QTest::mouseRelease(&ui.window(), Qt::LeftButton, {}, centre);
    }
    int serverContacts() { return int(awaitTask(ContactsApi(fx->client).list()).size()); }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void contactList_data() { addLayoutThemeRows(); }
    void contactList() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        // A contact without a name: a dialog makes contacts on the stand-in server.
        const auto zoe =
            fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_q"),
                                     QStringLiteral("secret-pass"), QString());
        awaitTask(fx->chats->chatsApi().createDialog(zoe.id));
        QString friendId;
        for (const User& user : awaitTask(ContactsApi(fx->client).list())) {
            if (user.username == QLatin1String("friend")) friendId = user.id;
        }
        QVERIFY(!friendId.isEmpty());
        fx->screens->themeMode().set(ThemeMode(theme));
        ui.show([this](QQmlEngine& engine) { fx->install(engine); },
                wide ? QSize(1200, 800) : QSize(420, 800));
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        router.push(QStringLiteral("/contacts"));

        QVERIFY(ui.waitItem(QStringLiteral("contact_") + friendId));
        QCOMPARE(shownProperty(QStringLiteral("contact_") + zoe.id, "title"),
                 QStringLiteral("zoe_q"));
        QCOMPARE(shownProperty(QStringLiteral("contact_") + zoe.id, "subtitle"),
                 QStringLiteral("@zoe_q"));
        QCOMPARE(shownProperty(QStringLiteral("contact_") + friendId, "title"),
                 QStringLiteral("Друг Veltro"));
        ui.shoot(QStringLiteral("contacts_list_") + tag);

        // A click opens the dialog over the list, written into the store first.
        ui.click(QStringLiteral("contact_") + friendId);
        QTRY_VERIFY(router.location().startsWith(QStringLiteral("/chats/")));
        QCOMPARE(router.depth(), 3);
        QVERIFY(awaitTask(fx->store->getChat(router.location().mid(7))));
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
        router.pop();
        QVERIFY(ui.waitItem(QStringLiteral("contact_") + zoe.id));

        // Left at the sheet, then at the dialog: nothing is removed.
        pressAndHold(QStringLiteral("contact_") + zoe.id);
        QVERIFY(ui.waitItem(QStringLiteral("contact_delete_action")));
        ui.shoot(QStringLiteral("contacts_sheet_") + tag);
        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("contact_delete_action")));
        QVERIFY(!shown(QStringLiteral("contact_delete_confirm")));
        pressAndHold(QStringLiteral("contact_") + zoe.id);
        ui.click(QStringLiteral("contact_delete_action"));
        QVERIFY(ui.waitItem(QStringLiteral("contact_delete_confirm")));
        ui.shoot(QStringLiteral("contacts_dialog_") + tag);
        ui.click(QStringLiteral("contact_delete_dialog_cancel"));
        QTRY_VERIFY(!shown(QStringLiteral("contact_delete_confirm")));
        QTest::qWait(100);
        QCOMPARE(serverContacts(), 2);

        // Both confirmations: removed, and the list is fetched again.
        pressAndHold(QStringLiteral("contact_") + zoe.id);
        ui.click(QStringLiteral("contact_delete_action"));
        ui.click(QStringLiteral("contact_delete_confirm"));
        QTRY_VERIFY(!shown(QStringLiteral("contact_") + zoe.id));
        QVERIFY(ui.waitItem(QStringLiteral("contact_") + friendId));
        QCOMPARE(serverContacts(), 1);

        // Nobody left: the empty view.
        awaitTask(ContactsApi(fx->client).remove(friendId));
        ContactsProviders::of(*fx->chats).invalidate();
        QVERIFY(ui.waitItem(QStringLiteral("contacts_empty")));
        ui.shoot(QStringLiteral("contacts_empty_") + tag);
    }
};

QTEST_MAIN(TestContactsUi)
#include "test_contacts_ui.moc"
