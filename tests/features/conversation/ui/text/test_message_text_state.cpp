// Taps on a message's links and mentions against the stand-in server with the demo seed: an
// address opens without the punctuation after it, a mention opens the channel or the dialog of
// that name (the channel first, the user's name in any letter case), and a name that leads
// nowhere is told in the bottom bar.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "features/chats/data/chats_api.h"
#include "features/conversation/ui/text/message_text_state.h"

#include <QTest>

using namespace veltro;
using test::awaitTask;
using test::ChatScreensFixture;

namespace {
// The tests pass these to activate() as the window width. An opened chat is expected at router
// depth 1 with 1200 and at depth 2 with 420.
constexpr double kNarrow = 420;
constexpr double kWide = 1200;

// The anchor target of the first piece of that kind.
QString targetOf(const MessageTextState& state, TokenKind kind) {
    for (qsizetype i = 0; i < state.tokens().size(); ++i) {
        if (state.tokens()[i].kind == kind) return QString::number(i);
    }
    // With no piece of that kind the target is empty, which activate() has to ignore like any
    // other string that names no piece.
    return {};
}
}  // namespace

// Each test runs on its own server, store and router. It taps a piece through activate() and
// judges the outcome by the router's location, the opened addresses and the bottom bar.
class TestMessageTextState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;

    // The router belongs to the fixture, so this is valid only between init() and cleanup().
    Router& router() { return fx->screens->router(); }
    // Reads the local store, not the server, so a result shows that the client itself holds the
    // chat.
    std::optional<Chat> stored(const QString& chatId) {
        return awaitTask(fx->store->getChat(chatId));
    }

private slots:
    void init() {
        // Qt Test calls init() before every data row as well, so accounts, opened addresses and
        // messages do not carry over from one row to the next.
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        // The known starting place: tests that expect no navigation compare with it, the others
        // wait for it to change.
        router().go(QStringLiteral("/chats"));
    }
    void cleanup() { fx.reset(); }

    void linkOpensTheAddressWithoutClosingPunctuation() {
        MessageTextState state(fx->services(), fx->chats.get());
        // The ")" and "." after the address must be dropped, while the "&" inside it must reach
        // the opener as written, not as the "&amp;" of the rich text.
        state.setText(QStringLiteral("см. (https://ex.test/page?a=1&b=2). Спасибо"));
        QVERIFY(state.hasLinks());
        state.activate(targetOf(state, TokenKind::link), kWide);
        // Compared without waiting, so the opener has to be called before activate() returns.
        // Comparing the whole list also rules out a second opening.
        QCOMPARE(fx->urlOpener.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://ex.test/page?a=1&b=2"))});

        // Anchors that name no link or mention do nothing.
        for (const char* target : {"0", "-1", "99", "https://evil.test", "javascript:x", ""}) {
            // "0" is a real index but names the plain "см. (", "-1" and "99" lie outside the list,
            // and the rest are not numbers. An address given as a target must not be opened.
            state.activate(QString::fromLatin1(target), kWide);
        }
        QCOMPARE(fx->urlOpener.opened.size(), 1);
        QCOMPARE(router().location(), QStringLiteral("/chats"));
    }

    void mentionOpensChannelOrDialog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<QString>("expectedType");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<int>("expectedDepth");

        // The "!" is not part of the name, so the lookup must ask for veltro_news.
        QTest::newRow("public channel, wide")
            << QStringLiteral("читайте @veltro_news!") << kWide << QStringLiteral("channel")
            << QStringLiteral("Новости Veltro") << 1;
        QTest::newRow("user in capitals, narrow")
            << QStringLiteral("спроси @FRIEND") << kNarrow << QStringLiteral("dialog")
            << QStringLiteral("Друг Veltro") << 2;
    }
    void mentionOpensChannelOrDialog() {
        QFETCH(QString, text);
        QFETCH(double, windowWidth);
        QFETCH(QString, expectedType);
        QFETCH(QString, expectedTitle);
        QFETCH(int, expectedDepth);
        MessageTextState state(fx->services(), fx->chats.get());
        state.setText(text);
        state.activate(targetOf(state, TokenKind::mention), windowWidth);
        // The name is looked up asynchronously, hence the wait. The second condition refuses a
        // location with an empty id, which would pass the prefix check alone.
        QTRY_VERIFY(router().location().startsWith(QStringLiteral("/chats/")) &&
                    router().location() != QStringLiteral("/chats/"));
        // "/chats/" is 7 characters long, so the rest is the chat's id.
        const QString chatId = router().location().mid(7);
        const std::optional<Chat> chat = stored(chatId);
        // Read as soon as the location changes, so a chat stored only after navigation could be
        // missed here. The check also guards the dereferences below.
        QVERIFY2(chat, "the chat is stored before it opens");
        QCOMPARE(chat->type, expectedType);
        QCOMPARE(chat->displayName(fx->chats->currentUserId()), expectedTitle);
        QCOMPARE(router().depth(), expectedDepth);
        QVERIFY(fx->lastMessage().isEmpty());
    }

    void mentionOfANewUserCreatesTheDialog() {
        // The account is made after the demo has started, and the text writes its name in another
        // letter case than the one registered.
        const auto zoe = fx->server.createAccount(
            QStringLiteral("zoe@example.test"), QStringLiteral("zoe_mention"),
            QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
        MessageTextState state(fx->services(), fx->chats.get());
        state.setText(QStringLiteral("@Zoe_Mention привет"));
        state.activate(targetOf(state, TokenKind::mention), kWide);
        QTRY_VERIFY(router().location() != QStringLiteral("/chats"));
        const std::optional<Chat> chat = stored(router().location().mid(7));
        QVERIFY(chat);
        QCOMPARE(chat->type, QStringLiteral("dialog"));
        // Membership is checked by id, which ties the dialog to the account just created and not
        // merely to a similar name.
        QVERIFY(std::any_of(chat->members.begin(), chat->members.end(),
                            [&](const User& u) { return u.id == zoe.id; }));
    }

    void channelWinsOverAUserOfTheSameName() {
        fx->server.createAccount(QStringLiteral("twin@example.test"), QStringLiteral("twin_name"),
                                 QStringLiteral("secret-pass"), QStringLiteral("Двойник"));
        // The channel takes the same public name as the account above, so both lookups could
        // answer.
        const Chat channel = awaitTask(fx->chats->chatsApi().createChannel(
            QStringLiteral("Канал-двойник"), QStringLiteral("twin_name")));
        MessageTextState state(fx->services(), fx->chats.get());
        state.setText(QStringLiteral("@twin_name"));
        // The mention is the whole text, so it is piece 0.
        state.activate(QStringLiteral("0"), kWide);
        // Comparing the channel's id tells the two apart: a dialog with the user would have
        // another id.
        QTRY_COMPARE(router().location(), QStringLiteral("/chats/") + channel.id);
    }

    void unknownNameIsToldAndOpensNothing() {
        MessageTextState state(fx->services(), fx->chats.get());
        state.setText(QStringLiteral("это @nobody_here_at_all"));
        state.activate(targetOf(state, TokenKind::mention), kWide);
        // Waiting for the message first means the lookup has ended, so the unchanged location
        // below is a result and not just an early look.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("@nobody_here_at_all не найден"));
        QCOMPARE(router().location(), QStringLiteral("/chats"));
    }
};

QTEST_MAIN(TestMessageTextState)
#include "test_message_text_state.moc"
