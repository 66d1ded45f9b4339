// The message menu's table: for each delivery state, own or someone else's message, chat type
// and role, kind, pinned message and server id, which entries the menu offers in which order,
// whether the reaction row shows, and whether deleting for everyone is allowed.
#include "features/conversation/ui/actions/message_menu.h"

#include <QTest>

using namespace veltro;

namespace {

// The viewer: this id is passed to messageMenu() and messageRights() as the user who opens the
// menu. `kOther` is the second member of every chat built here.
const QString kMe = QStringLiteral("me");
const QString kOther = QStringLiteral("u2");
// Shared by confirmed messages and by the chat's pinned message, so that `pinned` in a row means
// that this very message is the pinned one.
constexpr qint64 kSeq = 5;

// Builds a chat from a name made of type and role: the start gives the type, the end the viewer's
// role. "group_admin" becomes a group with the viewer as administrator, "channel_reader" a channel
// without that right. "dialog" matches neither start and keeps the type a new Chat has.
Chat chatOf(const QString& kind, bool pinned) {
    Chat chat;
    chat.id = QStringLiteral("c1");
    if (kind.startsWith(QLatin1String("group"))) chat.type = QStringLiteral("group");
    if (kind.startsWith(QLatin1String("channel"))) chat.type = QStringLiteral("channel");
    chat.members = {User{.id = kMe}, User{.id = kOther}};
    // Any other ending means no administrator, so a misspelt role quietly tests an ordinary
    // member.
    const bool admin = kind.endsWith(QLatin1String("admin"));
    chat.roles = {{kMe, admin ? QStringLiteral("admin") : QStringLiteral("member")},
                  {kOther, QStringLiteral("admin")}};
    // In a channel the viewer's own role is given in `myRole` as well. The type has to be set
    // before this line, since isChannel() is asked here.
    if (chat.isChannel())
        chat.myRole = admin ? QStringLiteral("admin") : QStringLiteral("subscriber");
    // Otherwise `pinnedSeq` stays as a new Chat has it, and no message counts as pinned.
    if (pinned) chat.pinnedSeq = kSeq;
    return chat;
}

// Builds a message from the words of a table row. The server id is a separate switch and does not
// follow from the state, so a test can combine an unconfirmed state with a server id.
Message messageOf(const QString& state, bool mine, const QString& kind, bool serverId) {
    Message message;
    message.chatId = QStringLiteral("c1");
    message.senderId = mine ? kMe : kOther;
    message.text = QStringLiteral("hello");
    // A deleted message had reached the server before, so it keeps its real seq and the status
    // `sent`; `deletedAt` alone marks it.
    const bool confirmed = state == QLatin1String("sent") || state == QLatin1String("deleted");
    // Pending and failed messages carry a negative, temporary seq that means nothing to the
    // server.
    message.seq = confirmed ? kSeq : -1765000000000000;
    message.status = state == QLatin1String("failed")    ? MessageStatus::failed
                     : state == QLatin1String("pending") ? MessageStatus::pending
                                                         : MessageStatus::sent;
    if (state == QLatin1String("deleted")) message.deletedAt = DateTime::now();
    if (serverId) message.serverId = QStringLiteral("srv-1");
    // Takes the part before the underscore, so "photo_uploading" gives "photo" and a name without
    // an underscore stays whole.
    const QString base = kind.section(QLatin1Char('_'), 0, 0);
    static const QMap<QString, MessageKind> kinds{
        {QStringLiteral("text"), MessageKind::text},
        {QStringLiteral("photo"), MessageKind::photo},
        {QStringLiteral("video"), MessageKind::video},
        {QStringLiteral("file"), MessageKind::file},
        {QStringLiteral("voice"), MessageKind::voice},
        {QStringLiteral("poll"), MessageKind::poll},
        {QStringLiteral("location"), MessageKind::location},
    };
    // A name missing from the map gives a default value and no error, so a new kind has to be
    // added above before a row uses it.
    message.kind = kinds.value(base);
    // Text, polls and locations get no media at all, which differs from media without an
    // attachment id.
    if (message_kind::isMedia(message.kind)) {
        MessageMedia media;
        // "photo_uploading": the file has no attachment id yet.
        if (!kind.endsWith(QLatin1String("uploading")))
            media.attachmentId = QStringLiteral("att-1");
        message.media = media;
    }
    return message;
}

// Flattens a menu into one string, for example "retry copy delete_local", so that one comparison
// covers both the entries and their order. "-" stands for a menu that is not shown, which keeps it
// apart from a shown menu without entries, an empty string.
QString actionsOf(const MessageMenu& menu) {
    if (!menu.shown) return QStringLiteral("-");
    QStringList actions;
    for (const MessageMenuEntry& entry : menu.entries) actions << entry.action;
    return actions.join(QLatin1Char(' '));
}

}  // namespace

// Calls messageMenu() and messageRights() directly with a message, a chat and the viewer's id.
// Every input is built for the case at hand, so the tests share no state and need no order.
class TestMessageMenu : public QObject {
    Q_OBJECT

private slots:
    // The values of a row are matched to the columns by position, so they have to follow the order
    // of the addColumn calls; entries() then fetches them by column name. `entries` holds the
    // string that actionsOf() is expected to give.
    void entries_data() {
        QTest::addColumn<QString>("state");  // sent, pending, failed, deleted
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>(
            "chat");  // dialog, group_admin, group_member, channel_admin, channel_reader
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pinned");  // the chat's pinned message is this one
        QTest::addColumn<bool>("serverId");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("reactions");
        QTest::addColumn<bool>("forEveryone");

        // Confirmed messages, by chat and role.
        QTest::newRow("dialog, mine")
            << "sent" << true << "dialog"
            << "text" << false << true << "reply forward select pin copy edit delete" << true
            << true;
        // Someone else's message can be reported but not edited. The delete entry is there all the
        // same, though not for everyone.
        QTest::newRow("dialog, other's")
            << "sent" << false << "dialog"
            << "text" << false << true << "reply forward select pin copy delete report" << true
            << false;
        // Reporting needs the server id; without one that entry alone drops out.
        QTest::newRow("dialog, other's without server id")
            << "sent" << false << "dialog"
            << "text" << false << false << "reply forward select pin copy delete" << true << false;
        // On the pinned message "unpin" stands exactly where "pin" would.
        QTest::newRow("dialog, the pinned one")
            << "sent" << true << "dialog"
            << "text" << true << true << "reply forward select unpin copy edit delete" << true
            << true;
        // An administrator may delete another member's message for everyone, but still may not
        // edit it.
        QTest::newRow("group admin, other's")
            << "sent" << false << "group_admin"
            << "text" << false << true << "reply forward select pin copy delete report" << true
            << true;
        QTest::newRow("group admin, mine")
            << "sent" << true << "group_admin"
            << "text" << false << true << "reply forward select pin copy edit delete" << true
            << true;
        QTest::newRow("group admin, the pinned one")
            << "sent" << false << "group_admin"
            << "text" << true << true << "reply forward select unpin copy delete report" << true
            << true;
        // Pinning in a group is for administrators, so a plain member has no pin entry.
        QTest::newRow("group member, other's")
            << "sent" << false << "group_member"
            << "text" << false << true << "reply forward select copy delete report" << true
            << false;
        // The author may delete for everyone without being an administrator.
        QTest::newRow("group member, mine")
            << "sent" << true << "group_member"
            << "text" << false << true << "reply forward select copy edit delete" << true << true;
        // A member may not unpin either, so the pinned message has the same menu as any other.
        QTest::newRow("group member, the pinned one")
            << "sent" << false << "group_member"
            << "text" << true << true << "reply forward select copy delete report" << true << false;
        QTest::newRow("channel admin, mine")
            << "sent" << true << "channel_admin"
            << "text" << false << true << "reply forward select pin copy edit delete" << true
            << true;
        // A reader of a channel gets the same entries as a plain member of a group.
        QTest::newRow("channel reader, a post")
            << "sent" << false << "channel_reader"
            << "text" << false << true << "reply forward select copy delete report" << true
            << false;

        // Kinds: copying is for text, saving for media with an attachment, editing for own text.
        QTest::newRow("photo") << "sent" << false << "group_member"
                               << "photo" << false << true
                               << "reply forward select save delete report" << true << false;
        // The same message as in the row above but for the attachment id: without it there is
        // nothing to save yet.
        QTest::newRow("photo still uploading")
            << "sent" << false << "group_member"
            << "photo_uploading" << false << true << "reply forward select delete report" << true
            << false;
        // An own message that still has no edit entry, because editing is for text.
        QTest::newRow("video, mine")
            << "sent" << true << "dialog"
            << "video" << false << true << "reply forward select pin save delete" << true << true;
        QTest::newRow("file, mine")
            << "sent" << true << "dialog"
            << "file" << false << true << "reply forward select pin save delete" << true << true;
        QTest::newRow("voice, mine")
            << "sent" << true << "dialog"
            << "voice" << false << true << "reply forward select pin save delete" << true << true;
        // A poll is neither text nor media, so it has neither copy nor save.
        QTest::newRow("poll, mine")
            << "sent" << true << "dialog"
            << "poll" << false << true << "reply forward select pin delete" << true << true;
        QTest::newRow("location, other's")
            << "sent" << false << "dialog"
            << "location" << false << true << "reply forward select pin delete report" << true
            << false;

        // Not confirmed yet: nothing that would send its temporary seq to the server.
        QTest::newRow("pending text")
            << "pending" << true << "dialog"
            << "text" << false << false << "forward copy delete_local" << false << false;
        // Being an administrator adds nothing while the message is unconfirmed: the entries equal
        // those of the row above.
        QTest::newRow("pending text, channel admin")
            << "pending" << true << "channel_admin"
            << "text" << false << false << "forward copy delete_local" << false << false;
        // The attachment id exists before the message itself is confirmed, and that is enough for
        // saving.
        QTest::newRow("pending photo, uploaded")
            << "pending" << true << "group_admin"
            << "photo" << false << false << "forward save delete_local" << false << false;
        QTest::newRow("pending photo, uploading")
            << "pending" << true << "group_member"
            << "photo_uploading" << false << false << "forward delete_local" << false << false;
        QTest::newRow("pending poll")
            << "pending" << true << "dialog"
            << "poll" << false << false << "forward delete_local" << false << false;
        // A failed message offers sending again in place of forwarding.
        QTest::newRow("failed text")
            << "failed" << true << "dialog"
            << "text" << false << false << "retry copy delete_local" << false << false;
        // This photo has an attachment id, yet saving is not offered as it is for the pending one.
        QTest::newRow("failed photo, group admin")
            << "failed" << true << "group_admin"
            << "photo" << false << false << "retry delete_local" << false << false;
        QTest::newRow("failed text, group member")
            << "failed" << true << "group_member"
            << "text" << false << false << "retry copy delete_local" << false << false;

        // Deleted: no menu at all, whoever asks.
        QTest::newRow("deleted, mine") << "deleted" << true << "dialog"
                                       << "text" << false << true << "-" << false << true;
        // The last column comes from messageRights() and not from the menu, so it can be true
        // although no menu is shown.
        QTest::newRow("deleted, other's photo, admin")
            << "deleted" << false << "group_admin"
            << "photo" << false << true << "-" << false << true;
        QTest::newRow("deleted, the pinned one") << "deleted" << false << "dialog"
                                                 << "text" << true << true << "-" << false << false;
    }
    // Builds the chat and the message from the row's words and checks the menu and the rights
    // against the remaining columns.
    void entries() {
        QFETCH(QString, state);
        QFETCH(bool, mine);
        QFETCH(QString, chat);
        QFETCH(QString, kind);
        QFETCH(bool, pinned);
        QFETCH(bool, serverId);
        QFETCH(QString, entries);
        QFETCH(bool, reactions);
        QFETCH(bool, forEveryone);
        const Message message = messageOf(state, mine, kind, serverId);
        const std::optional<Chat> inChat = chatOf(chat, pinned);
        const MessageMenu menu = messageMenu(message, inChat, kMe);
        QCOMPARE(actionsOf(menu), entries);
        QCOMPARE(menu.reactions, reactions);
        // Asked separately because the menu cannot tell: its "delete" entry looks the same whether
        // or not deleting for everyone is allowed.
        QCOMPARE(messageRights(message, inChat, kMe).mayDeleteForEveryone, forEveryone);
    }

    // Before the chat is loaded nobody may pin, and the rest of the menu stands.
    void withoutChat() {
        // An own confirmed text, as in the "dialog, mine" row. With no chat the result differs
        // from that row by the missing "pin" alone.
        const Message message =
            messageOf(QStringLiteral("sent"), true, QStringLiteral("text"), true);
        QCOMPARE(actionsOf(messageMenu(message, std::nullopt, kMe)),
                 QStringLiteral("reply forward select copy edit delete"));
    }

    // Over every combination: a message the server has not confirmed never offers an entry that
    // sends its seq (reply, select, pin, edit, delete for the server, report), nor reactions,
    // and can always be dropped.
    void unconfirmedNeverReachTheServer() {
        // Two states, five chats, eight kinds and both senders make 160 combinations, including
        // ones the table has no row for, such as a pending message from someone else.
        const QStringList chats{"dialog", "group_admin", "group_member", "channel_admin",
                                "channel_reader"};
        const QStringList kinds{"text",  "photo", "photo_uploading", "video", "file",
                                "voice", "poll",  "location"};
        // The entries that would hand the message's seq or id to the server. "forward", "copy",
        // "save", "retry" and "delete_local" are left out because an unconfirmed message may offer
        // them.
        const QStringList serverActions{"reply", "select", "pin",   "unpin",
                                        "edit",  "delete", "report"};
        for (const QString& state : {QStringLiteral("pending"), QStringLiteral("failed")}) {
            for (const QString& chat : chats) {
                for (const QString& kind : kinds) {
                    for (const bool mine : {true, false}) {
                        // The server id is given on purpose: the report entry then has to be
                        // missing because of the state and not for want of an id.
                        const Message message = messageOf(state, mine, kind, true);
                        const MessageMenu menu = messageMenu(message, chatOf(chat, false), kMe);
                        const QString shown = actionsOf(menu);
                        const QString where =
                            state + QLatin1Char(' ') + chat + QLatin1Char(' ') + kind;
                        QVERIFY2(!menu.reactions, qPrintable(where));
                        // This also shows that the menu opens at all, since a hidden one would
                        // give "-".
                        QVERIFY2(shown.endsWith(QLatin1String("delete_local")),
                                 qPrintable(where + ": " + shown));
                        // Compared word by word after splitting, because a plain text search for
                        // "delete" would also find "delete_local".
                        for (const QString& action : serverActions)
                            QVERIFY2(!shown.split(QLatin1Char(' ')).contains(action),
                                     qPrintable(where + ": " + shown));
                        // The rights are checked too, so that code which asks messageRights()
                        // without going through the menu gets the same refusal.
                        QVERIFY(
                            !messageRights(message, chatOf(chat, false), kMe).mayDeleteForEveryone);
                        QVERIFY(!messageRights(message, chatOf(chat, false), kMe).mayEdit);
                    }
                }
            }
        }
    }

    // Each entry's label and icon, and the two entries that share a label.
    void labelsAndIcons() {
        // The messages are chosen so that their menus together cover every action: the failed text
        // brings "retry" and "delete_local", the other's photo "save" and "report", the own text
        // "edit". "unpin" needs the chat with a pinned message further down.
        const Message failed =
            messageOf(QStringLiteral("failed"), true, QStringLiteral("text"), false);
        const Message other =
            messageOf(QStringLiteral("sent"), false, QStringLiteral("photo"), true);
        const Message mine = messageOf(QStringLiteral("sent"), true, QStringLiteral("text"), true);
        // Keyed by action, so an entry met in several menus is stored once, with the label and
        // icon seen last.
        QMap<QString, QPair<QString, QString>> seen;
        for (const Message& message : {failed, other, mine}) {
            // `entries` is a data member of the menu returned here, so the range-for keeps that
            // temporary menu alive for the whole loop. An accessor returning a reference would not
            // do so.
            for (const MessageMenuEntry& entry :
                 messageMenu(message, chatOf(QStringLiteral("dialog"), false), kMe).entries)
                seen[entry.action] = {entry.label, entry.icon};
        }
        // A menu offers either "pin" or "unpin", never both, so a second pass with this message as
        // the pinned one is needed to collect the latter.
        const Message pinned =
            messageOf(QStringLiteral("sent"), true, QStringLiteral("text"), true);
        for (const MessageMenuEntry& entry :
             messageMenu(pinned, chatOf(QStringLiteral("dialog"), true), kMe).entries)
            seen[entry.action] = {entry.label, entry.icon};
        // Whole maps are compared, so a new action has to be added here as soon as one of the
        // menus above offers it.
        const QMap<QString, QPair<QString, QString>> expected{
            {"retry", {"Повторить отправку", "refresh"}},
            {"reply", {"Ответить", "reply"}},
            {"forward", {"Переслать", "forward"}},
            {"select", {"Выбрать", "check_circle_outline"}},
            {"pin", {"Закрепить", "push_pin"}},
            {"unpin", {"Открепить", "push_pin_outline"}},
            {"copy", {"Копировать", "content_copy"}},
            {"save", {"Сохранить", "download"}},
            {"edit", {"Редактировать", "edit"}},
            {"delete", {"Удалить", "delete_outline"}},
            {"delete_local", {"Удалить", "delete_outline"}},
            {"report", {"Пожаловаться", "outlined_flag"}},
        };
        QCOMPARE(seen, expected);
    }
};

// Starts a core application without a GUI, which is enough because no window or item is created,
// so the test needs no display.
QTEST_GUILESS_MAIN(TestMessageMenu)
#include "test_message_menu.moc"
