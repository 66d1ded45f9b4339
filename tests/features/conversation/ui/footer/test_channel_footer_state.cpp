// Subscribing to a channel and leaving it from the footer, against the stand-in server's demo
// seed: the chat is read again with its new role, one request runs at a time, and a refused
// request changes nothing and says so.
#include "chat_screens_fixture.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/conversation/ui/footer/channel_footer_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

class TestChannelFooterState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    QString news;  // a channel the demo user reads

    std::optional<Chat> stored() {
        const auto chat = fx->chats->chat(news);
        [&] { QTRY_VERIFY(chat->hasValue()); }();
        return chat->hasValue() ? *chat->value() : std::nullopt;
    }
    std::optional<QString> roleNow() {
        const std::optional<Chat> chat = stored();
        return chat ? chat->myRole : std::nullopt;
    }
    std::unique_ptr<ChannelFooterState> footer() {
        auto state = std::make_unique<ChannelFooterState>(fx->services(), fx->chats.get());
        state->setChatId(news);
        return state;
    }

private slots:
    void init() {
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.title == QStringLiteral("Новости Veltro")) news = chat.id;
        }
        QVERIFY(!news.isEmpty());
    }
    void cleanup() { fx.reset(); }

    void unsubscribeThenSubscribeAgain() {
        auto state = footer();
        const auto chat = fx->chats->chat(news);
        QTRY_VERIFY(chat->hasValue());
        QCOMPARE(roleNow(), std::optional<QString>(QStringLiteral("member")));

        state->unsubscribe();
        QVERIFY(state->busy());
        QTRY_VERIFY(!state->busy());
        QTRY_VERIFY(chat->value()->has_value() && !(*chat->value())->myRole);
        QCOMPARE(fx->lastMessage(), QString());

        state->subscribe();
        QTRY_VERIFY(!state->busy());
        QTRY_VERIFY(chat->value()->has_value() && (*chat->value())->myRole.has_value());
    }

    // A second click while a request runs is ignored, also one in the other direction.
    void secondClickWhileBusyIsIgnored() {
        auto state = footer();
        const auto chat = fx->chats->chat(news);
        QTRY_VERIFY(chat->hasValue());
        state->unsubscribe();
        state->subscribe();
        state->unsubscribe();
        QTRY_VERIFY(!state->busy());
        QTRY_VERIFY(chat->value()->has_value() && !(*chat->value())->myRole);
        QTest::qWait(50);  // nothing else on its way turns it back
        QVERIFY(!(*chat->value())->myRole);
    }

    void refusedRequestChangesNothing_data() {
        QTest::addColumn<bool>("subscribing");
        QTest::addColumn<QString>("said");
        QTest::newRow("unsubscribe") << false << "Не удалось отписаться";
        QTest::newRow("subscribe") << true << "Не удалось подписаться";
    }
    void refusedRequestChangesNothing() {
        QFETCH(bool, subscribing);
        QFETCH(QString, said);
        auto state = footer();
        if (subscribing) {
            state->unsubscribe();
            QTRY_VERIFY(!state->busy());
            QTRY_VERIFY(!roleNow());
        }
        const std::optional<QString> before = roleNow();
        fx->server.faults().failNext(QStringLiteral("/chats/%1/subscribe").arg(news), 1, 503,
                                     QStringLiteral("unavailable"));
        subscribing ? state->subscribe() : state->unsubscribe();
        QTRY_VERIFY(!state->busy());
        QTRY_COMPARE(fx->lastMessage(), said);
        QCOMPARE(roleNow(), before);
    }
};

QTEST_MAIN(TestChannelFooterState)
#include "test_channel_footer_state.moc"
