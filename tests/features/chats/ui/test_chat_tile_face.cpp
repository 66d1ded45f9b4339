// Where the painted chat tile puts its parts: the name cut so that the muted mark and the
// trailing column never overlap it, the trailing column at the row's end, and the last line's
// key and colours following what it shows.
#include "core/theme/app_fonts.h"
#include "core/theme/chat_theme.h"
#include "core/theme/color_scheme.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/list/chat_tile_face.h"
#include "features/chats/ui/list/chat_tile_state.h"

#include <QTest>

using namespace veltro;

namespace {

// Both a member of the chat and the sender of its preview, which makes the last line one's own
// message.
const QString kMe = QStringLiteral("me");

User user(const QString& id, const QString& name) {
    User u;
    u.id = id;
    u.name = name;
    u.username = id;
    return u;
}

// The title is also the peer's name, so the expected name is the same whether the tile takes it
// from the chat or from the other member.
Chat chatWith(const QString& type, const QString& title, qint64 unread, bool muted, bool pinned,
              bool withPreview) {
    Chat chat;
    chat.id = QStringLiteral("c1");
    chat.type = type;
    chat.title = title;
    chat.members = {user(kMe, QStringLiteral("Я")), user(QStringLiteral("peer"), title)};
    chat.unreadCount = unread;
    chat.muted = muted;
    chat.pinned = pinned;
    // Without a preview lastMessage stays empty, which is the case where the row has no time and
    // the badge moves up.
    if (withPreview) {
        LastMessagePreview preview;
        preview.seq = 4;
        preview.senderId = kMe;
        preview.text = QStringLiteral("Последняя строка");
        preview.createdAt = DateTime::now();
        chat.lastMessage = preview;
    }
    return chat;
}

// The face publishes each part as a named child object with a rect property. A part that is absent
// gives an empty rectangle at the origin, not an error.
QRectF rectOf(const ChatTileFace& face, const char* key) {
    const QObject* part = face.findChild<QObject*>(QString::fromLatin1(key));
    return part ? part->property("rect").toRectF() : QRectF();
}
// An absent part counts as hidden, so false covers both a part that was never made and one that is
// switched off.
bool shown(const ChatTileFace& face, const char* key) {
    const QObject* part = face.findChild<QObject*>(QString::fromLatin1(key));
    return part && part->property("visible").toBool();
}

}  // namespace

// Needs no server and no window: a ChatTileState is filled by hand and given to a ChatTileFace,
// and the geometry is read back from the face's named children.
class TestChatTileFace : public QObject {
    Q_OBJECT

private slots:
    // The name is cut by measured text width, so the fonts have to be there before the first
    // layout.
    void initTestCase() { loadAppFonts(); }

    // The rows cross the cases that change the trailing column: a count, a pin, both at once, with
    // and without a time, in narrow and wide tiles.
    void partsKeepTheirPlaces_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("withPreview");
        QTest::addColumn<qreal>("width");
        // Too long for the 300 and 420 pixel rows, so there the name has to be cut.
        const QString longName =
            QStringLiteral("Очень длинное название группы, которое никак не помещается в строку");
        QTest::newRow("long muted group with 150 unread")
            << "group" << longName << qint64(150) << true << false << true << 420.0;
        QTest::newRow("long channel, pinned, narrow")
            << "channel" << longName << qint64(0) << false << true << true << 300.0;
        QTest::newRow("short dialog without a preview, 3 unread")
            << "dialog"
            << "Анна" << qint64(3) << false << false << false << 420.0;
        // Pinned and unread together: the count has to win, and six digits make the badge wide.
        QTest::newRow("long dialog, 123456 unread, wide")
            << "dialog" << longName << qint64(123456) << true << true << true << 1200.0;
    }
    void partsKeepTheirPlaces() {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(qint64, unread);
        QFETCH(bool, muted);
        QFETCH(bool, pinned);
        QFETCH(bool, withPreview);
        QFETCH(qreal, width);
        // Declared before the face, which is given its address: locals are destroyed in reverse,
        // so the state outlives the face.
        ChatTileState state;
        state.setCurrentUserId(kMe);
        state.setChat(ChatRecord(chatWith(type, title, unread, muted, pinned, withPreview)));
        ChatTileFace face;
        face.setColors(ColorScheme::fromSeed(QColor(ColorScheme::kSeed), false));
        face.setChatTheme(ChatTheme::light());
        face.setTileState(&state);
        // Only the width varies between rows; the height is the tile's fixed one.
        face.setSize({width, ChatTileFace::kHeight});

        // The row keeps 12 pixels free on the right: a width of 420 ends at 408, one of 300 at
        // 288.
        const qreal end = width - 12;
        const QRectF name = rectOf(face, "tile_title");
        QVERIFY(name.width() > 0);
        // A channel's name starts 20 pixels further right, which leaves room for its marker in
        // front.
        QCOMPARE(name.left(), type == QLatin1String("channel") ? 96.0 : 76.0);
        QCOMPARE(shown(face, "channel_marker"), type == QLatin1String("channel"));

        // The trailing column ends at the row's end; whatever it holds, the texts stop 8 pixels
        // before its widest part.
        qreal trailingLeft = end;
        QCOMPARE(shown(face, "tile_time"), withPreview);
        // trailingLeft keeps the leftmost edge met so far. It starts at the row's end and moves
        // left for the time and then for the badge, whichever reaches further.
        if (withPreview) {
            QCOMPARE(rectOf(face, "tile_time").right(), end);
            trailingLeft = std::min(trailingLeft, rectOf(face, "tile_time").left());
        }
        QCOMPARE(shown(face, "unread_badge"), unread > 0);
        QCOMPARE(shown(face, "pinned_marker"), unread == 0 && pinned);
        // The same precedence as in the checks above: a count hides the pin, and with neither
        // there is no badge to measure.
        const char* badge = unread > 0 ? "unread_badge" : pinned ? "pinned_marker" : nullptr;
        if (badge) {
            const QRectF r = rectOf(face, badge);
            QCOMPARE(r.right(), end);
            // Under the time the badge starts at 14 + 18 + 6 = 38: the top margin, the time's
            // height and a gap. Without a time it takes the time's place at 14.
            QCOMPARE(r.top(), withPreview ? 14.0 + 18 + 6 : 14.0);
            trailingLeft = std::min(trailingLeft, r.left());
        }
        if (unread > 0) {
            QCOMPARE(face.findChild<QObject*>("unread_count")->property("text").toString(),
                     QString::number(unread));  // the full number
            // Even a single digit such as 3 gets a pill at least 20 wide.
            QVERIFY(rectOf(face, "unread_badge").width() >= 20);
        }
        // A muted chat's mark follows the name, so the mark's right edge is the one that must keep
        // clear. With a trailing part starting at 360, name and mark must end by 352; the 0.01
        // absorbs floating-point error.
        const qreal titleEnd = muted ? rectOf(face, "muted_marker").right() : name.right();
        QVERIFY2(titleEnd <= trailingLeft - 8 + 0.01,
                 qPrintable(QStringLiteral("%1 > %2").arg(titleEnd).arg(trailingLeft - 8)));
        // The last line obeys the same limit as the name, although the time stands only beside the
        // name.
        QVERIFY(rectOf(face, "chat_preview").right() <= trailingLeft - 8 + 0.01);
        // The mark sits 4 pixels after the cut name, not at a fixed place, so it follows short
        // names too.
        if (muted) QCOMPARE(rectOf(face, "muted_marker").left(), name.right() + 4);
    }

    // The last line of a preview: its key, the sender prefix before the word, the word's colour.
    void lastLineOfAPreview() {
        ChatTileState state;
        state.setCurrentUserId(kMe);
        // The preview's sender is the current user, which is what puts "Вы: " before the text.
        state.setChat(ChatRecord(chatWith("dialog", "Анна", 0, false, false, true)));
        ChatTileFace face;
        const ColorScheme colors = ColorScheme::fromSeed(QColor(ColorScheme::kSeed), true);
        face.setColors(colors);
        face.setTileState(&state);
        face.setSize({420, ChatTileFace::kHeight});
        const QObject* line = face.findChild<QObject*>("chat_preview");
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), QStringLiteral("Вы: Последняя строка"));
        // The expected colour comes from the very scheme given to the face, so the check holds no
        // colour values of its own.
        QCOMPARE(line->property("color").value<QColor>(), colors.onSurfaceVariant);
        // With nobody typing the indicator must not exist at all; a hidden child would fail here.
        QVERIFY(!face.findChild<QObject*>("typing_indicator"));
    }
};

QTEST_MAIN(TestChatTileFace)
#include "test_chat_tile_face.moc"
