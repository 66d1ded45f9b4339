// What a chat tile shows that follows from the chat record: the name, the sender prefix, the
// preview word, the own-message tick, who may show as online, and the action labels.
#include "features/chats/ui/list/chat_tile_values.h"

#include <QTest>

using namespace veltro;

// Test tables keep each cell by its metatype, so these types must be declared before addColumn and
// QFETCH use them. The macro has to stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(veltro::Chat)
Q_DECLARE_METATYPE(veltro::OwnTick)
Q_DECLARE_METATYPE(veltro::MessageKind)

namespace {

// The viewer's id, given to chatTileValues in every test. A preview whose sender equals it counts
// as an own message.
const QString kMe = QStringLiteral("me");

User member(const QString& id, const QString& name, const QString& username) {
    User u;
    u.id = id;
    u.name = name;
    u.username = username;
    return u;
}

// The default text lets a row of kind text expect the message itself as its preview word. A
// negative seq serves as a message still pending.
LastMessagePreview preview(const QString& sender, qint64 seq, MessageKind kind = MessageKind::text,
                           const QString& text = QStringLiteral("привет")) {
    LastMessagePreview p;
    p.seq = seq;
    p.senderId = sender;
    p.kind = kind;
    p.text = text;
    return p;
}

// The id and title are fixed, so a result of "c1" or "Заголовок" shows that the value came from
// the chat and not from a member.
Chat chatOf(const QString& type, QList<User> members, std::optional<LastMessagePreview> last,
            qint64 peerLastReadSeq = 0) {
    Chat c;
    c.id = QStringLiteral("c1");
    c.type = type;
    c.title = QStringLiteral("Заголовок");
    c.members = std::move(members);
    c.lastMessage = std::move(last);
    c.peerLastReadSeq = peerLastReadSeq;
    return c;
}

// These five are built at start-up in the order written, so kMe must stay above kSelf. The last
// three cover the sender label's fallback: a name, only a username, neither.
const User kSelf = member(kMe, QStringLiteral("Я"), QStringLiteral("me_user"));
const User kPeer = member(QStringLiteral("p"), QStringLiteral("Пётр"), QStringLiteral("petr"));
const User kNamed = member(QStringLiteral("n"), QStringLiteral("Нина"), QStringLiteral("nina"));
const User kUsernameOnly = member(QStringLiteral("u"), QString(), QStringLiteral("ulya"));
const User kNameless = member(QStringLiteral("x"), QString(), QString());

}  // namespace

class TestChatTileValues : public QObject {
    Q_OBJECT
private slots:
    // Each row must stream its seven values in the order of these columns. Plain string literals
    // are stored as QString, so they fit the text columns.
    void derivedValues_data() {
        QTest::addColumn<Chat>("chat");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("word");
        QTest::addColumn<OwnTick>("tick");
        QTest::addColumn<bool>("canBeOnline");
        QTest::addColumn<QString>("seed");

        const auto dialog = [](std::optional<LastMessagePreview> last, qint64 peerRead = 0) {
            return chatOf(QStringLiteral("dialog"), {kSelf, kPeer}, std::move(last), peerRead);
        };
        // All three fallback members are in the group, so a row picks its case by the sender id
        // alone.
        const auto group = [](const QString& sender) {
            return chatOf(QStringLiteral("group"), {kSelf, kNamed, kUsernameOnly, kNameless},
                          preview(sender, 5));
        };

        // The viewer is the only member, which makes this dialog the saved chat. The read position
        // 9 is above seq 3, so a tick by comparison alone would be "read"; the row demands none.
        QTest::newRow("saved: no prefix, no tick, not online")
            << chatOf(QStringLiteral("dialog"), {kSelf}, preview(kMe, 3), 9) << "Избранное"
            << ""
            << "привет" << OwnTick::none << false << kMe;
        // A pending seq of -1 is not above the read position 0, so a bare "seq <= read" test would
        // call it read. It must stay sent.
        QTest::newRow("dialog, own pending message: sent")
            << dialog(preview(kMe, -1), 0) << "Пётр"
            << "Вы: "
            << "привет" << OwnTick::sent << true << "p";
        // The read position is inclusive: 7 against 7 is already read, while 8 against 7 in the
        // next row is not.
        QTest::newRow("dialog, own message at the peer's read position: read")
            << dialog(preview(kMe, 7), 7) << "Пётр"
            << "Вы: "
            << "привет" << OwnTick::read << true << "p";
        QTest::newRow("dialog, own message above the peer's read position: sent")
            << dialog(preview(kMe, 8), 7) << "Пётр"
            << "Вы: "
            << "привет" << OwnTick::sent << true << "p";
        // Zero equals zero here, yet nothing has been read: the tick needs a seq above 0 as well
        // as a read position that reaches it.
        QTest::newRow("dialog, own message at seq 0 with the peer at 0: sent")
            << dialog(preview(kMe, 0), 0) << "Пётр"
            << "Вы: "
            << "привет" << OwnTick::sent << true << "p";
        // Seq 8 is within the read position 8, but the tick belongs to own messages only.
        QTest::newRow("dialog, the peer's message: no prefix, no tick")
            << dialog(preview(QStringLiteral("p"), 8), 8) << "Пётр"
            << ""
            << "привет" << OwnTick::none << true << "p";
        QTest::newRow("dialog without a preview") << dialog(std::nullopt) << "Пётр"
                                                  << ""
                                                  << "" << OwnTick::none << true << "p";
        // With no peer to take them from, the name falls back to the title and the avatar seed to
        // the chat id, and there is nobody who could be online.
        QTest::newRow("dialog without members: title, chat id as seed, never online")
            << chatOf(QStringLiteral("dialog"), {}, std::nullopt) << "Заголовок"
            << ""
            << "" << OwnTick::none << false << "c1";
        QTest::newRow("group, member with a name") << group(QStringLiteral("n")) << "Заголовок"
                                                   << "Нина: "
                                                   << "привет" << OwnTick::none << false << "c1";
        QTest::newRow("group, member with only a username")
            << group(QStringLiteral("u")) << "Заголовок"
            << "ulya: "
            << "привет" << OwnTick::none << false << "c1";
        // With nothing to call the sender, the whole prefix goes, so that no lone ": " is left in
        // front of the text.
        QTest::newRow("group, member without name and username")
            << group(QStringLiteral("x")) << "Заголовок"
            << ""
            << "привет" << OwnTick::none << false << "c1";
        // The sender id matches no member, as when someone has left the group. The lookup must
        // cope with that and give an empty prefix.
        QTest::newRow("group, a sender who is no member")
            << group(QStringLiteral("gone")) << "Заголовок"
            << ""
            << "привет" << OwnTick::none << false << "c1";
        // The viewer is a member named "Я", but an own message is labelled "Вы: " before any
        // member name is considered.
        QTest::newRow("group, own message: prefix, no tick")
            << group(kMe) << "Заголовок"
            << "Вы: "
            << "привет" << OwnTick::none << false << "c1";
        // Seq 4 is below the read position 9, so only the chat type keeps the tick away. The same
        // goes for the prefix, which a group would show.
        QTest::newRow("channel, own message: no prefix, no tick")
            << chatOf(QStringLiteral("channel"), {kSelf}, preview(kMe, 4), 9) << "Заголовок"
            << ""
            << "привет" << OwnTick::none << false << "c1";
        QTest::newRow("poll: the word, not the question")
            << dialog(preview(QStringLiteral("p"), 2, MessageKind::poll, QStringLiteral("Когда?")))
            << "Пётр"
            << ""
            << "Опрос" << OwnTick::none << true << "p";
        QTest::newRow("photo with a caption: the word")
            << dialog(preview(QStringLiteral("p"), 2, MessageKind::photo, QStringLiteral("Море")))
            << "Пётр"
            << ""
            << "Фото" << OwnTick::none << true << "p";
        // Names others chose lose the controls that would turn the line around.
        const QString rlo(QChar(0x202E));
        // U+202E forces the text after it to run right to left. It is removed and nothing is put
        // in its place, so the two halves of the name join.
        QTest::newRow("dialog with a peer whose name overrides the direction")
            << chatOf(QStringLiteral("dialog"),
                      {kSelf, member(QStringLiteral("p"), "Пётр" + rlo + "кот", "petr")},
                      std::nullopt)
            << "Пётркот"
            << ""
            << "" << OwnTick::none << true << "p";
        // The title is changed after chatOf has set its fixed one, hence the lambda called in
        // place. Both controls vanish while the ordinary space stays, which gives "Отдел продаж".
        QTest::newRow("group title and sender name with direction controls")
            <<
            [&] {
                Chat c = chatOf(QStringLiteral("group"),
                                {kSelf, member(QStringLiteral("n"), rlo + "Нина", "nina")},
                                preview(QStringLiteral("n"), 5));
                c.title = "Отдел" + rlo + QChar(0x2066) + " продаж";
                return c;
            }()
            << "Отдел продаж"
            << "Нина: "
            << "привет" << OwnTick::none << false << "c1";
        // The text "x" must not reach the tile. The word is empty although a preview exists.
        QTest::newRow("system message: empty word")
            << dialog(preview(QStringLiteral("p"), 2, MessageKind::system, QStringLiteral("x")))
            << "Пётр"
            << ""
            << "" << OwnTick::none << true << "p";
    }
    void derivedValues() {
        QFETCH(Chat, chat);
        const ChatTileValues values = chatTileValues(chat, kMe);
        QTEST(values.displayName, "name");
        QTEST(values.senderPrefix, "prefix");
        QTEST(values.previewWord, "word");
        QTEST(values.tick, "tick");
        // peerId doubles as the permission to show a presence mark: it is set only when the dialog
        // has another member.
        QTEST(values.peerId.has_value(), "canBeOnline");
        QTEST(values.avatarSeed, "seed");
        // This follows the record and not the word: a system message has an empty word but still
        // counts as a preview.
        QCOMPARE(values.hasPreview, chat.lastMessage.has_value());
    }

    // Every kind is given the same text, "текст", so a row that expects another word also proves
    // that the text was passed over.
    void previewWordByKind_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("text") << MessageKind::text << "текст";
        QTest::newRow("photo") << MessageKind::photo << "Фото";
        QTest::newRow("video") << MessageKind::video << "Видео";
        QTest::newRow("file") << MessageKind::file << "Файл";
        QTest::newRow("voice") << MessageKind::voice << "Голосовое";
        QTest::newRow("videoNote") << MessageKind::videoNote << "Видео-сообщение";
        QTest::newRow("location") << MessageKind::location << "Геопозиция";
        QTest::newRow("call") << MessageKind::call << "Звонок";
        QTest::newRow("poll") << MessageKind::poll << "Опрос";
        QTest::newRow("system") << MessageKind::system << "";
    }
    void previewWordByKind() {
        QFETCH(MessageKind, kind);
        QTEST(previewWordOf(preview(kMe, 1, kind, QStringLiteral("текст"))), "word");
    }

    // A channel shows the picture of the chat, a dialog that of the peer. The dialog gets a key of
    // its own, "ignored", to show that the peer's wins.
    void avatarOfGroupsAndDialogs() {
        Chat channel = chatOf(QStringLiteral("channel"), {kSelf}, std::nullopt);
        channel.avatarKey = QStringLiteral("chan-pic");
        QCOMPARE(chatTileValues(channel, kMe).avatarKey, QStringLiteral("chan-pic"));
        User peer = kPeer;
        peer.avatarKey = QStringLiteral("peer-pic");
        Chat dialog = chatOf(QStringLiteral("dialog"), {kSelf, peer}, std::nullopt);
        dialog.avatarKey = QStringLiteral("ignored");
        QCOMPARE(chatTileValues(dialog, kMe).avatarKey, QStringLiteral("peer-pic"));
    }

    // A group line names who is typing; in a dialog the name is dropped, since it can only be the
    // peer. Direction controls are stripped from the name here too.
    void typingLine() {
        const Chat group = chatOf(QStringLiteral("group"), {kSelf}, std::nullopt);
        const Chat dialog = chatOf(QStringLiteral("dialog"), {kSelf, kPeer}, std::nullopt);
        QCOMPARE(typingLineOf(group, QStringLiteral("Нина")), QStringLiteral("Нина печатает…"));
        QCOMPARE(typingLineOf(dialog, QStringLiteral("Пётр")), QStringLiteral("печатает…"));
        QCOMPARE(typingLineOf(group, "Ни" + QString(QChar(0x202E)) + "на"),
                 QStringLiteral("Нина печатает…"));
    }

    // One flag drives pinned, muted and archived together. Labels name what a tap will do, so a
    // pinned chat offers "Открепить"; the first action is the same in both rows.
    void actionsFollowTheFlags_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("plain") << false
                               << QStringList{"Отметить прочитанным", "Закрепить", "Без звука",
                                              "В архив"}
                               << QStringList{"done_all", "push_pin_outline", "notifications_off",
                                              "archive"};
        QTest::newRow("pinned, muted, archived")
            << true
            << QStringList{"Отметить прочитанным", "Открепить", "Включить звук", "Из архива"}
            << QStringList{"done_all", "push_pin", "notifications_none", "unarchive"};
    }
    void actionsFollowTheFlags() {
        QFETCH(bool, set);
        Chat chat = chatOf(QStringLiteral("dialog"), {kSelf, kPeer}, std::nullopt);
        chat.pinned = chat.muted = chat.archived = set;
        QStringList ids, labels, icons;
        for (const ChatAction& action : chatActionsOf(chat)) {
            ids << action.id;
            labels << action.label;
            icons << action.icon;
        }
        // Ids and their order do not depend on the flags, only labels and icons do. The extra
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(ids, (QStringList{"mark_read", "pin", "mute", "archive"}));
        QTEST(labels, "labels");
        QTEST(icons, "icons");
    }
};

// Only values are computed here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestChatTileValues)
#include "test_chat_tile_values.moc"
