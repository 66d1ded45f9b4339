// Bubbles on screen, built from records in a small window: a busy group (runs, replies,
// forwards, edits, a link preview, every delivery mark, a photo and a file)
// and a channel, with screenshots in both themes, wide and narrow; the pointer actions (menu,
// quick reaction, the "more" button, the reply quote, selection) and the flash; and message
// text that looks like markup shown as written.
#include "bubble_host.h"
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/qml_records.h"
#include "quick_helpers.h"
#include "raw_http_server.h"
#include "screen_test_helpers.h"

#include <QDir>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kMe = QStringLiteral("me");

User member(const QString& id, const QString& name) {
    User u;
    u.id = id;
    u.name = name;
    u.username = id;
    return u;
}

// A message of today at 10:00 plus `minute` minutes.
Message message(qint64 seq, const QString& sender, const QString& text, int minute = 0) {
    Message m;
    m.chatId = QStringLiteral("chat");
    m.seq = seq;
    m.senderId = sender;
    m.text = text;
    m.createdAt = DateTime::fromQDateTime(
        QDateTime(QDate::currentDate(), QTime(10, 0).addSecs(minute * 60), Qt::LocalTime));
    return m;
}

QVariant record(const Message& m) {
    return recordOf(m);
}

using Row = BubbleRow;

}  // namespace

class TestMessageBubbleUi : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    BubbleHost host;

    Chat groupChat() const {
        Chat chat;
        chat.id = QStringLiteral("chat");
        chat.type = QStringLiteral("group");
        chat.title = QStringLiteral("Команда проекта");
        chat.members = {member(kMe, QStringLiteral("Демо")),
                        member(QStringLiteral("anna"), QStringLiteral("Анна Смирнова")),
                        member(QStringLiteral("boris"), QStringLiteral("Борис"))};
        return chat;
    }
    Chat channelChat() const {
        Chat chat = groupChat();
        chat.type = QStringLiteral("channel");
        chat.title = QStringLiteral("Новости Veltro");
        return chat;
    }

    // The busy group: someone's run of three, own messages with every mark, a reply to a loaded
    // and to an unloaded message, a forward, an edit, a link preview, a deleted message, markup
    // shown as text, a photo without its picture, a file and a poll.
    QList<Row> busyGroup() const {
        QList<Row> rows;
        const auto other = [](const QString& name, bool first, bool last) {
            QVariantMap map{{QStringLiteral("showAvatarColumn"), true},
                            {QStringLiteral("showAvatar"), last},
                            {QStringLiteral("isLastInRun"), last}};
            if (first) map.insert(QStringLiteral("senderName"), name);
            return map;
        };
        const QString anna = QStringLiteral("Анна Смирнова");
        rows << Row{message(1, QStringLiteral("anna"),
                            QStringLiteral("Всем привет! Собираемся в пятницу?")),
                    other(anna, true, false)};
        Message link = message(
            2, QStringLiteral("anna"),
            QStringLiteral("Вот план: https://plan.example.test/sprint-42 (см. раздел 3)."), 1);
        link.linkPreview = LinkPreview{
            QStringLiteral("https://plan.example.test/sprint-42"),
            QStringLiteral("План спринта 42"),
            QStringLiteral("Задачи, сроки и ответственные на две недели вперёд. Обновлено вчера."),
            std::nullopt, QStringLiteral("plan.example.test")};
        rows << Row{link, other(anna, false, false)};
        Message edited =
            message(3, QStringLiteral("anna"), QStringLiteral("И не забудьте @boris про отчёт"), 2);
        edited.editedAt = DateTime::now();
        rows << Row{edited, other(anna, false, true)};

        Message reply = message(4, kMe, QStringLiteral("Да, в пятницу в 11:00 подходит."), 5);
        reply.replyToSeq = 1;
        reply.readCount = 2;
        rows << Row{reply,
                    {{QStringLiteral("replyTo"), record(rows[0].message)},
                     {QStringLiteral("isLastInRun"), false}}};
        Message unread = message(5, kMe, QStringLiteral("Отчёт пришлю вечером"), 6);
        rows << Row{unread, {{QStringLiteral("isLastInRun"), false}}};
        Message pending = message(-1700000000000000, kMe, QStringLiteral("Отправляется…"), 7);
        pending.status = MessageStatus::pending;
        rows << Row{pending, {{QStringLiteral("isLastInRun"), false}}};
        Message failed = message(-1700000000000001, kMe, QStringLiteral("Не ушло"), 7);
        failed.status = MessageStatus::failed;
        rows << Row{failed, {}};

        Message forward = message(8, QStringLiteral("boris"),
                                  QStringLiteral("Смотрите, что пишут в канале новостей."), 9);
        forward.forwardedFrom = ForwardInfo{QStringLiteral("news"), QStringLiteral("x"),
                                            QStringLiteral("Новости Veltro"), 3};
        rows << Row{forward, other(QStringLiteral("Борис"), true, false)};
        Message oldReply = message(9, QStringLiteral("boris"),
                                   QStringLiteral("<b>не жирный</b> &amp; <i>не курсив</i>"), 10);
        oldReply.replyToSeq = 120;  // not in the window
        rows << Row{oldReply, other(QStringLiteral("Борис"), false, false)};
        Message deleted = message(10, QStringLiteral("boris"), QString(), 11);
        deleted.deletedAt = DateTime::now();
        rows << Row{deleted, other(QStringLiteral("Борис"), false, true)};

        Message photo = message(11, kMe, QString(), 12);
        photo.kind = MessageKind::photo;
        photo.media = MessageMedia{};
        rows << Row{photo, {}};
        Message file = message(12, QStringLiteral("left-user"), QString(), 13);
        file.kind = MessageKind::file;
        file.media = MessageMedia{};
        file.media->name = QStringLiteral("отчёт-за-март.pdf");
        rows << Row{file, other(QStringLiteral("left-user"), true, true)};
        Message poll = message(13, kMe, QString(), 14);
        poll.kind = MessageKind::poll;
        poll.poll = PollData{};
        poll.poll->question = QStringLiteral("Когда выпускаем?");
        rows << Row{poll, {}};
        return rows;
    }

    QList<Row> channelPosts() const {
        QList<Row> rows;
        Message first = message(1, kMe,
                                QStringLiteral("Вышла версия 1.1: папки чатов и опросы. "
                                               "Подробности: https://veltro.example.test/1.1"),
                                0);
        first.readCount = 1532;
        first.linkPreview = LinkPreview{QStringLiteral("https://veltro.example.test/1.1"),
                                        QStringLiteral("Veltro 1.1"),
                                        QStringLiteral("Папки чатов, опросы и быстрые реакции."),
                                        std::nullopt, QStringLiteral("veltro.example.test")};
        rows << Row{first, {}};
        Message second = message(2, kMe, QStringLiteral("Скоро: видеосообщения."), 30);
        second.readCount = 12345;
        second.editedAt = DateTime::now();
        rows << Row{second, {}};
        Message third = message(3, kMe, QStringLiteral("Опрос для подписчиков"), 40);
        rows << Row{third, {}};  // no views yet
        return rows;
    }

    void show(const QList<Row>& rows, const Chat& chat, QSize size) {
        QVERIFY2(
            host.show(rows, chat, kMe, size, [this](QQmlEngine& engine) { fx->install(engine); }),
            qPrintable(host.error));
    }
    QQuickItem* bubbleOf(qint64 seq) { return host.bubbleOf(seq); }
    QString textOf(qint64 seq, const QString& key) { return host.textOf(seq, key); }
    QStringList events() const { return host.events(); }
    void clearEvents() { host.clearEvents(); }
    void shoot(const QString& name) { QVERIFY(host.shoot(name)); }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
    }
    void cleanup() {
        host.reset();
        fx.reset();
    }

    void busyGroupShowsRunsMarksAndHeaders() {
        show(busyGroup(), groupChat(), {420, 1400});
        // A run of three: the name on the first, the avatar on the last only.
        QCOMPARE(textOf(1, QStringLiteral("sender_name")), QStringLiteral("Анна Смирнова"));
        QVERIFY(!shownChildWithKey(bubbleOf(2), QStringLiteral("sender_name")));
        QVERIFY(!shownChildWithKey(bubbleOf(1), QStringLiteral("bubble_avatar")));
        QVERIFY(shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_avatar")));
        // Bubbles of a run line up behind the avatar slot.
        QCOMPARE(shownChildWithKey(bubbleOf(1), QStringLiteral("bubble_box"))->x(),
                 shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_box"))->x());
        // Own messages show neither name nor avatar, on the right.
        QVERIFY(!shownChildWithKey(bubbleOf(4), QStringLiteral("sender_name")));
        QVERIFY(!shownChildWithKey(bubbleOf(4), QStringLiteral("bubble_avatar")));
        QQuickItem* ownBox = shownChildWithKey(bubbleOf(4), QStringLiteral("bubble_box"));
        QCOMPARE(ownBox->x() + ownBox->width(), bubbleOf(4)->width() - 12);
        // Marks: readers in a group, a grey double tick without, clock, error.
        QVERIFY(shownChildWithKey(bubbleOf(4), QStringLiteral("read")));
        QCOMPARE(textOf(4, QStringLiteral("bubble_count")), QStringLiteral("2"));
        QCOMPARE(
            shownChildWithKey(bubbleOf(5), QStringLiteral("sent"))->property("text").toString(),
            QStringLiteral("done_all"));
        QVERIFY(!shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_count")));
        QVERIFY(shownChildWithKey(bubbleOf(-1700000000000000), QStringLiteral("pending")));
        QVERIFY(shownChildWithKey(bubbleOf(-1700000000000001), QStringLiteral("failed")));
        QVERIFY(!shownChildWithKey(bubbleOf(1),
                                   QStringLiteral("sent")));  // others' messages carry none
        QCOMPARE(textOf(1, QStringLiteral("bubble_time")), QStringLiteral("10:00"));
        QVERIFY(shownChildWithKey(bubbleOf(3), QStringLiteral("edited_label")));
        QVERIFY(!shownChildWithKey(bubbleOf(1), QStringLiteral("edited_label")));
        // The reply quote names the loaded message's author; an unloaded one is "Сообщение".
        QCOMPARE(textOf(4, QStringLiteral("reply_author")), QStringLiteral("Анна Смирнова"));
        QCOMPARE(textOf(4, QStringLiteral("reply_line")),
                 QStringLiteral("Всем привет! Собираемся в пятницу?"));
        QVERIFY(!shownChildWithKey(bubbleOf(9), QStringLiteral("reply_author")));
        QCOMPARE(textOf(9, QStringLiteral("reply_line")), QStringLiteral("Сообщение"));
        QCOMPARE(textOf(8, QStringLiteral("forward_sender")), QStringLiteral("Новости Veltro"));
        QVERIFY(shownChildWithKey(bubbleOf(2), QStringLiteral("link_preview")));
        QVERIFY(!shownChildWithKey(bubbleOf(2), QStringLiteral("link_preview_image")));
        // A deleted message: its text and time, nothing else.
        QQuickItem* deleted = bubbleOf(10);
        QVERIFY(shownChildWithKey(deleted, QStringLiteral("deleted_text")));
        QVERIFY(shownChildWithKey(deleted, QStringLiteral("bubble_time")));
        QVERIFY(!shownChildWithKey(deleted, QStringLiteral("edited_label")));
        // Photos and files have their own views; someone who left the group is named by the id.
        QVERIFY(shownChildWithKey(bubbleOf(11), QStringLiteral("media_time_pill")));
        QVERIFY(shownChildWithKey(bubbleOf(11), QStringLiteral("media_bubble_content")));
        QVERIFY(shownChildWithKey(bubbleOf(12), QStringLiteral("file_bubble_content")));
        QCOMPARE(textOf(12, QStringLiteral("sender_name")), QStringLiteral("left-user"));
        QVERIFY(shownChildWithKey(bubbleOf(13), QStringLiteral("poll_bubble_content")));
    }

    // The text is drawn as written: markup takes the room of its characters, a mention keeps
    // the rest as it is, and line breaks stay.
    // A preview's picture is the sender's to name: one that never ends is given up at the cap of a
    // picture, not read to its end.
    void anEndlessPreviewPictureIsGivenUpAtItsCap() {
        constexpr qint64 kMiB = 1024 * 1024;
        RawHttpServer source;
        auto sent = std::make_shared<qint64>(0);
        source.respond = [sent](const RawRequest&) {
            RawResponse response;
            response.contentType = "image/png";
            response.headers = {{"Connection", "close"}};
            response.streamBody = [sent](QTcpSocket* socket) {
                pourZeros(socket, 300 * kMiB, sent);
            };
            return response;
        };
        Message link = message(1, QStringLiteral("anna"),
                               QStringLiteral("https://plan.example.test/sprint-42"), 1);
        link.linkPreview = LinkPreview{QStringLiteral("https://plan.example.test/sprint-42"),
                                       QStringLiteral("План спринта 42"), std::nullopt,
                                       source.origin() + QStringLiteral("/preview.png"),
                                       QStringLiteral("plan.example.test")};
        show({Row{link, {}}}, groupChat(), {420, 400});
        QQuickItem* picture = shownChildWithKey(bubbleOf(1), QStringLiteral("link_preview_image"));
        QVERIFY(picture);
        constexpr int kImageError = 3;
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), kImageError, 20000);
        QVERIFY2(*sent < 50 * kMiB, qPrintable(QStringLiteral("%1 MiB sent").arg(*sent / kMiB)));
    }

    void markupLooksAsWritten() {
        show(busyGroup(), groupChat(), {1200, 1400});
        const QString written = QStringLiteral("<b>не жирный</b> &amp; <i>не курсив</i>");
        QQuickItem* markup = shownChildWithKey(bubbleOf(9), QStringLiteral("message_text"));
        QCOMPARE(markup->property("text").toString(), written);
        QVERIFY(!markup->property("hasLinks").toBool());
        QCOMPARE(markup->property("lineCount").toInt(), 1);
        QFont body(QStringLiteral("Inter"));
        body.setPixelSize(15);
        QVERIFY(qAbs(markup->width() - QFontMetricsF(body).horizontalAdvance(written)) <= 1);

        Message mixed = message(20, QStringLiteral("anna"),
                                QStringLiteral("<b>x</b> @boris\nвторая\n\nчетвёртая"));
        show({Row{mixed, {}}}, groupChat(), {420, 400});
        QQuickItem* rich = shownChildWithKey(bubbleOf(20), QStringLiteral("message_text"));
        QVERIFY(rich->property("hasLinks").toBool());
        QCOMPARE(rich->property("text").toString(), mixed.text);
        QCOMPARE(rich->property("lineCount").toInt(), 4);
    }

    // A tap on a link opens its address and the pointer turns into a hand over it; a tap on the
    // text around it opens nothing.
    void linksInTheTextOpen() {
        show(busyGroup(), groupChat(), {1200, 1400});
        QQuickItem* text = shownChildWithKey(bubbleOf(2), QStringLiteral("message_text"));
        QQuickItem* box = shownChildWithKey(bubbleOf(2), QStringLiteral("bubble_box"));
        QCOMPARE(text->property("lineCount").toInt(), 1);
        QFont body(QStringLiteral("Inter"));
        body.setPixelSize(15);
        const qreal linkStart = QFontMetricsF(body).horizontalAdvance(QStringLiteral("Вот план: "));
        const QPoint onLink =
            text->mapToScene(QPointF(linkStart + 30, text->height() / 2)).toPoint();
        const QPoint onWord = text->mapToScene(QPointF(4, text->height() / 2)).toPoint();

        QTest::mouseMove(&host.window(), onWord);
        QTRY_COMPARE(box->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(&host.window(), onLink);
        QTRY_COMPARE(box->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(&host.window(), Qt::LeftButton, {}, onWord);
        QCOMPARE(fx->urlOpener.opened, QList<QUrl>{});
        QTest::mouseClick(&host.window(), Qt::LeftButton, {}, onLink);
        QTRY_COMPARE(fx->urlOpener.opened,
                     QList<QUrl>{QUrl(QStringLiteral("https://plan.example.test/sprint-42"))});
        QCOMPARE(events(), QStringList{});
    }

    // The pointer's arrival makes the "more" button there and then, fading in; it does not wait
    // for the pointer to rest.
    void theMoreButtonComesWithTheHover() {
        show(busyGroup(), groupChat(), {1200, 1400});
        const QPoint at = centreOf(shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_box")));
        QTest::mouseMove(&host.window(), QPoint(2, 2));
        QVERIFY(!bubbleOf(5)->property("hovered").toBool());
        QVERIFY(!childWithKey(bubbleOf(5), QStringLiteral("bubble_more")));
        QTest::mouseMove(&host.window(), at);
        QVERIFY(bubbleOf(5)->property("hovered").toBool());
        QCoreApplication::processEvents();  // what the hover's change queued, no waiting
        QVERIFY(childWithKey(bubbleOf(5), QStringLiteral("bubble_more")));
        QTRY_COMPARE(childWithKey(bubbleOf(5), QStringLiteral("bubble_more"))->opacity(), 1.0);
        // Leaving hides it again.
        QTest::mouseMove(&host.window(), QPoint(2, 2));
        QTRY_VERIFY(!shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_more")));
    }

    void pointerActions() {
        show(busyGroup(), groupChat(), {1200, 1400});
        // Right click: the menu at the pointer, in window coordinates.
        QQuickItem* box = shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_box"));
        const QPoint at = centreOf(box);
        QTest::mouseClick(&host.window(), Qt::RightButton, {}, at);
        QTRY_COMPARE(events(), QStringList{QStringLiteral("menu 5 %1,%2").arg(at.x()).arg(at.y())});
        clearEvents();

        // Double click reacts on a confirmed text only.
        QTest::mouseDClick(&host.window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(events().contains(QStringLiteral("quick 5")));
        clearEvents();
        for (qint64 seq :
             {qint64(-1700000000000000), qint64(11), qint64(12), qint64(13), qint64(10)}) {
            QTest::mouseDClick(
                &host.window(), Qt::LeftButton, {},
                centreOf(shownChildWithKey(bubbleOf(seq), QStringLiteral("bubble_box"))));
        }
        QTest::mouseClick(&host.window(), Qt::RightButton, {},
                          centreOf(shownChildWithKey(bubbleOf(10), QStringLiteral("bubble_box"))));
        // No quick reaction and, for the deleted one, no menu either; the photo's picture takes
        // the clicks as taps that ask for the gallery.
        QCOMPARE(events().filter(QStringLiteral("gallery ")).size(), events().size());
        clearEvents();

        // Hover shows the "more" button; pending messages have none.
        QTest::mouseMove(&host.window(), at + QPoint(0, 2));
        QTest::mouseMove(&host.window(), at);
        QQuickItem* moreButton = nullptr;
        QTRY_VERIFY((moreButton = shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_more"))) &&
                    moreButton->opacity() == 1.0);
        QVERIFY(moreButton->x() + moreButton->width() <= box->x());  // on the middle side
        // The button stands outside the bubble; reaching it keeps it shown.
        QTest::mouseMove(&host.window(), centreOf(moreButton));
        QTRY_VERIFY(moreButton->property("hovered").toBool());
        QVERIFY(bubbleOf(5)->property("hovered").toBool());
        QCOMPARE(moreButton->opacity(), 1.0);
        const QPointF corner = moreButton->mapToScene(QPointF(0, moreButton->height()));
        test::clickItem(*moreButton);
        QTRY_COMPARE(
            events(),
            QStringList{
                QStringLiteral("menu 5 %1,%2").arg(qRound(corner.x())).arg(qRound(corner.y()))});
        clearEvents();
        const QPoint pendingAt =
            centreOf(shownChildWithKey(bubbleOf(-1700000000000000), QStringLiteral("bubble_box")));
        QTest::mouseMove(&host.window(), pendingAt);
        QTRY_VERIFY(!shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_more")));
        QVERIFY(!shownChildWithKey(bubbleOf(-1700000000000000), QStringLiteral("bubble_more")));

        // The reply quote asks to scroll to the quoted message, loaded or not.
        test::clickItem(*shownChildWithKey(bubbleOf(4), QStringLiteral("reply_quote")));
        test::clickItem(*shownChildWithKey(bubbleOf(9), QStringLiteral("reply_quote")));
        QTRY_COMPARE(events(),
                     (QStringList{QStringLiteral("scroll 1"), QStringLiteral("scroll 120")}));
        clearEvents();
        // The sender's name and avatar open the profile.
        test::clickItem(*shownChildWithKey(bubbleOf(1), QStringLiteral("sender_name")));
        test::clickItem(*shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_avatar")));
        QTRY_COMPARE(events(),
                     (QStringList{QStringLiteral("profile anna"), QStringLiteral("profile anna")}));
        clearEvents();

        // The flash fades in on the highlighted message only.
        host.root()->setProperty("highlightSeq", 3);
        QTRY_VERIFY(shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_highlight")));
        QTRY_COMPARE(shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_highlight"))->opacity(),
                     1.0);
        QVERIFY(!shownChildWithKey(bubbleOf(2), QStringLiteral("bubble_highlight")));
        host.root()->setProperty("highlightSeq", QVariant());
        QTRY_VERIFY(!shownChildWithKey(bubbleOf(3), QStringLiteral("bubble_highlight")));

        // Selection: a tap toggles; deleted and pending messages take no mark.
        host.root()->setProperty("selectionMode", true);
        host.root()->setProperty("selectedSeqs", QVariantList{5});
        QTRY_VERIFY(shownChildWithKey(bubbleOf(5), QStringLiteral("selection_checked")));
        QVERIFY(shownChildWithKey(bubbleOf(4), QStringLiteral("selection_unchecked")));
        QVERIFY(!shownChildWithKey(bubbleOf(10), QStringLiteral("selection_unchecked")));
        QVERIFY(
            !shownChildWithKey(bubbleOf(-1700000000000000), QStringLiteral("selection_unchecked")));
        test::clickItem(*shownChildWithKey(bubbleOf(4), QStringLiteral("bubble_select")));
        QTest::mouseClick(&host.window(), Qt::RightButton, {},
                          centreOf(shownChildWithKey(bubbleOf(4), QStringLiteral("bubble_box"))));
        QTRY_COMPARE(events(), QStringList{QStringLiteral("select 4")});
    }

    void screenshotsOfABusyGroupAndAChannel() {
        for (const QSize size : {QSize(420, 800), QSize(1200, 800)}) {
            for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
                fx->screens->themeMode().set(mode);
                const QString suffix = QStringLiteral("_%1x%2_%3")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(mode == ThemeMode::Dark ? QStringLiteral("dark")
                                                                        : QStringLiteral("light"));
                show(busyGroup(), groupChat(), size);
                QVERIFY(bubbleOf(13));
                // The pointer over an own bubble shows its "more" button.
                const QPoint over =
                    centreOf(shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_box")));
                QTest::mouseMove(&host.window(), over + QPoint(0, 2));
                QTest::mouseMove(&host.window(), over);
                QTRY_VERIFY(
                    shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_more")) &&
                    shownChildWithKey(bubbleOf(5), QStringLiteral("bubble_more"))->opacity() ==
                        1.0);
                shoot(QStringLiteral("bubbles_group") + suffix);
                auto* flick = findItem(host.window(), QStringLiteral("bubble_flick"));
                flick->setProperty(
                    "contentY",
                    std::max(0.0, flick->property("contentHeight").toDouble() - size.height()));
                shoot(QStringLiteral("bubbles_group_end") + suffix);

                show(channelPosts(), channelChat(), size);
                QCOMPARE(textOf(1, QStringLiteral("bubble_count")), QStringLiteral("1,5K"));
                QCOMPARE(textOf(2, QStringLiteral("bubble_count")), QStringLiteral("12K"));
                QCOMPARE(textOf(3, QStringLiteral("bubble_count")), QStringLiteral("0"));
                QVERIFY(shownChildWithKey(bubbleOf(3), QStringLiteral("views")));
                shoot(QStringLiteral("bubbles_channel") + suffix);
            }
        }
    }
};

QTEST_MAIN(TestMessageBubbleUi)
#include "test_message_bubble_ui.moc"
