// Message notifications and the tray notice, sent through the D-Bus plug-in to a fake
// notification server on a private session bus.
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/dnd_pref.h"
#include "desktop_notifications_plugin.h"
#include "fake_window_control.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// Tests DesktopNotifier from an incoming message to the D-Bus call and back from a click. A test
// emits MessageSource::message, the notifier filters and formats it, the plug-in sends it over the
// bus, and this server records what arrived. Clicks go the other way: clickNotice sends
// ActionInvoked on the bus, and the test looks at the window calls and the opened chats. Time for
// the throttle comes from m_now, which tests move by hand, while bus traffic takes real time and
// has to be waited for. The bus, server and plug-in last for the whole run; the notifier and its
// window are rebuilt for each test.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName, summary, body;
    };
    QList<Notice> received;

public slots:
    // The parameter types must match the Notify signature of the freedesktop notification
    // interface, or the call does not reach this slot. The unnamed ones are the replaced id, icon,
    // actions, hints and timeout.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        received << Notice{appName, summary, body};
        emit notified();
        // The count after appending serves as the notification id, so the first notice of a test
        // has id 1. That is the id the tests pass to clickNotice.
        return uint(received.size());
    }

signals:
    void notified();
};

class MessageSource : public QObject {
    Q_OBJECT
signals:
    void message(const veltro::NewForeignMessage& message);
};

// The title is built from the chat id, so a test can tell from the summary which chat a notice
// came from: "a" gives "Чат a".
NewForeignMessage textFrom(const QString& chatId, const QString& text = QStringLiteral("привет")) {
    return {chatId, QStringLiteral("Чат ") + chatId, QStringLiteral("text"), text, false};
}

}  // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A connection with its own name is separate from the one QDBusConnection::sessionBus()
        // returns, so the server sits on the bus as a peer of its own.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notification-server"));
        QVERIFY(m_bus->isConnected());
        // Fails when another notification server already owns the name, which is why the session
        // bus must be a private one.
        QVERIFY(m_bus->registerService("org.freedesktop.Notifications"));
        // Exports the slots, so Notify can be called from the bus. The notified signal stays
        // local, and ActionInvoked is sent as a hand-made message instead.
        QVERIFY(m_bus->registerObject("/org/freedesktop/Notifications", &m_server,
                                      QDBusConnection::ExportAllSlots));
    }

    // Runs before each test and each data row. The server is shared, so its list is cleared here;
    // otherwise the counts and the ids derived from them would carry over.
    void init() {
        m_server.received.clear();
        m_window = std::make_unique<test::FakeWindowControl>();
        m_controller = std::make_unique<WindowController>(*m_window, WindowController::Inputs{});
        m_dnd = std::make_unique<DndPrefNotifier>(nullptr);
        m_opened.clear();
        m_now = 100000;
        m_notifier = std::make_unique<DesktopNotifier>(
            m_plugin, *m_controller,
            DesktopNotifier::Inputs{[this] { return m_dnd->value(); },
                                    [this](const QString& chatId) { m_opened << chatId; },
                                    [this] { return m_now; }, std::chrono::milliseconds(3000)});
        m_notifier->init(&m_source, &MessageSource::message);
    }

    // With the clock at 100000, "первое" goes out, "второе" at 101000 is dropped, and chat b has
    // an interval of its own. "третье" at 102999 is 2999 ms after the first and is dropped;
    // "четвёртое" at 103000 passes. A dropped message must not restart the interval: counted from
    // 101000, the last one would still be too early.
    void oneNoticePerChatEveryThreeSeconds() {
        emit m_source.message(textFrom("a", "первое"));
        m_now += 1000;
        emit m_source.message(textFrom("a", "второе"));
        emit m_source.message(textFrom("b"));
        m_now += 1999;  // 2999 ms after the first: still throttled
        emit m_source.message(textFrom("a", "третье"));
        m_now += 1;  // exactly 3 s
        emit m_source.message(textFrom("a", "четвёртое"));
        QTRY_COMPARE(m_server.received.size(), 3);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 3);
        QCOMPARE(bodies(), (QStringList{"первое", "привет", "четвёртое"}));
        QCOMPARE(m_server.received[0].summary, QStringLiteral("Чат a"));
        QCOMPARE(m_server.received[1].summary, QStringLiteral("Чат b"));
        QCOMPARE(m_server.received[0].appName, QStringLiteral("Лумора"));
    }

    // All four messages belong to one chat and fall within 10 ms. If a silenced one counted for
    // the throttle, "видно" would be dropped too. Each cause is switched off again before the next
    // is tried, so each has to silence its message alone.
    void focusMuteAndDoNotDisturbSilenceWithoutStartingTheWindow() {
        m_window->focused = true;
        emit m_source.message(textFrom("a", "в фокусе"));
        m_window->focused = false;
        auto muted = textFrom("a", "заглушён");
        muted.muted = true;
        emit m_source.message(muted);
        m_dnd->set(true);
        emit m_source.message(textFrom("a", "не беспокоить"));
        m_dnd->set(false);
        m_now += 10;
        emit m_source.message(textFrom("a", "видно"));
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(bodies(), QStringList{"видно"});
    }

    // Notification servers may read the body as markup, so the text must arrive as plain
    // characters. The ampersand becomes &amp; once, and the entities made for the brackets are not
    // escaped again.
    void markupInTheTextIsEscaped() {
        emit m_source.message(textFrom("a", "<a href=\"file:///etc\">x</a> & <b>y</b>"));
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(
            m_server.received[0].body,
            QStringLiteral(
                "&lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt; &amp; &lt;b&gt;y&lt;/b&gt;"));
    }

    void theTitleLosesItsDirectionControls() {
        NewForeignMessage message = textFrom("a");
        // U+202E overrides the text direction and U+2066 opens an isolate; either could reorder
        // what the user reads. Only those two characters go, and the space after the first one
        // stays.
        message.title = QStringLiteral("Отдел\u202E продаж\u2066");
        emit m_source.message(message);
        QTRY_COMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received[0].summary, QStringLiteral("Отдел продаж"));
    }

    void aClickShowsTheWindowAndOpensTheChat() {
        emit m_source.message(textFrom("chat-7"));
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // the plug-in learns the notification's id from the reply
        clickNotice(1);
        QTRY_COMPARE(m_opened, QStringList{"chat-7"});
        // Compared without waiting, so the window calls must be done by the time the opened chat
        // is seen.
        QCOMPARE(m_window->calls, (QStringList{"show", "focus"}));
    }

    // The notice belongs to no chat, so a click on it brings the window forward and leaves
    // m_opened empty.
    void theTrayNoticeOnlyShowsTheWindow() {
        m_notifier->showTrayHint();
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received[0].summary, QStringLiteral("Лумора"));
        QCOMPARE(m_server.received[0].body, QStringLiteral("Лумора продолжает работать в трее"));
        QTest::qWait(50);
        clickNotice(1);
        QTRY_COMPARE(m_window->calls, (QStringList{"show", "focus"}));
        QVERIFY(m_opened.isEmpty());
    }

    void aClickBeforeSignInDoesNothing() {
        // Without a call to init() this notifier can still show the notice but must not act on a
        // click. Its do-not-disturb callback is empty and the clock is left out, so showing the
        // notice has to work without them.
        DesktopNotifier idle(m_plugin, *m_controller,
                             {{}, [this](const QString& id) { m_opened << id; }});
        idle.showTrayHint();
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QTest::qWait(50);
        clickNotice(1);
        // A fixed wait, because there is no change to poll for when nothing is expected.
        QTest::qWait(50);
        QVERIFY(m_window->calls.isEmpty());
    }

    // The first call repeats the same source and the second replaces it. Afterwards a message from
    // the old source must give no notice, and one from the new source exactly one.
    void initAgainKeepsOneSubscriptionAndDisposeEndsIt() {
        m_notifier->init(&m_source, &MessageSource::message);
        MessageSource other;
        m_notifier->init(&other, &MessageSource::message);
        emit m_source.message(textFrom("old"));
        emit other.message(textFrom("new"));
        QTRY_COMPARE(m_server.received.size(), 1);
        QTest::qWait(50);  // nothing more follows
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received[0].summary, QStringLiteral("Чат new"));
        m_notifier->dispose();
        // Moves past the 3000 ms interval, so the silence after dispose() cannot come from the
        // throttle.
        m_now += 5000;
        emit other.message(textFrom("new"));
        QTest::qWait(100);
        QCOMPARE(m_server.received.size(), 1);
    }

    // Kinds with a fixed label ignore their text, as the media and poll rows show, and a kind that
    // is not known falls back to the text.
    void bodyForKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::newRow("media") << "media"
                               << "x"
                               << "Фото";
        QTest::newRow("voice") << "voice"
                               << ""
                               << "Голосовое сообщение";
        QTest::newRow("video note") << "video_note"
                                    << ""
                                    << "Видеосообщение";
        QTest::newRow("file") << "file"
                              << ""
                              << "Файл";
        QTest::newRow("location") << "location"
                                  << ""
                                  << "Геопозиция";
        QTest::newRow("poll") << "poll"
                              << "Вопрос?"
                              << "Опрос";
        QTest::newRow("call") << "call"
                              << ""
                              << "Звонок";
        // The limit counts UTF-16 units. Exactly 100 stay as they are; 101 are cut to 100 with an
        // ellipsis added, which makes 101 in the result.
        QTest::newRow("text of 100") << "text" << QString(100, 'x') << QString(100, 'x');
        QTest::newRow("text of 101")
            << "text" << QString(101, 'x') << QString(100, 'x') + QChar(0x2026);
        QTest::newRow("unknown kind") << "sticker"
                                      << "hi"
                                      << "hi";
        // A cut through an emoji keeps the whole character out rather than half of it.
        QTest::newRow("surrogate at the cut")
            << "text" << QString(99, 'x') + QStringLiteral("😀") + "y"
            << QString(99, 'x') + QChar(0x2026);
    }
    void bodyForKinds() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, body);
        QCOMPARE(DesktopNotifier::bodyFor(kind, text), body);
    }

private:
    QStringList bodies() const {
        QStringList out;
        for (const auto& notice : m_server.received) out << notice.body;
        return out;
    }
    // Plays the server's side of a click. The arguments must be an unsigned id and the action key,
    // as the interface defines them. A failed QVERIFY here leaves this helper but not the test
    // that called it.
    void clickNotice(uint id) {
        auto signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "ActionInvoked");
        signal.setArguments({id, QStringLiteral("default")});
        QVERIFY(m_bus->send(signal));
    }

    FakeNotificationServer m_server;
    std::unique_ptr<QDBusConnection> m_bus;
    plugins::DbusDesktopNotifications m_plugin;
    MessageSource m_source;
    // Members are destroyed in reverse order, so the notifier goes before the controller, source
    // and plug-in it was given, and the controller before its window. Keep that order when adding
    // members.
    std::unique_ptr<test::FakeWindowControl> m_window;
    std::unique_ptr<WindowController> m_controller;
    std::unique_ptr<DndPrefNotifier> m_dnd;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QStringList m_opened;
    // The notifier's clock in milliseconds, set back to 100000 before each test.
    qint64 m_now = 0;
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
