// What a poll's body shows and does from its data: each option's percent and bar for every
// split of small totals (ties and no votes included), the voters label's plural forms, and which
// options a tap leaves chosen.
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/poll/poll_bubble_state.h"
#include "features/conversation/ui/poll/poll_values.h"

#include <QTest>

#include <functional>

using namespace veltro;

namespace {

// Builds a poll whose option ids are "a", "b", "c" and so on, in the order of the counts: {2, 2,
// 0} gives a and b two votes each and c none. The number of voters is not set here, so a test that
// reads it must set it itself.
PollData pollOf(const QList<qint64>& counts, bool multi = false, QStringList mine = {}) {
    PollData poll;
    poll.pollId = QStringLiteral("p1");
    poll.question = QStringLiteral("Когда выпускаем?");
    poll.multi = multi;
    poll.myOptionIds = mine;
    for (int i = 0; i < counts.size(); ++i) {
        poll.options << PollOption{QString(QChar(u'a' + i)), i, QStringLiteral("Вариант"),
                                   counts[i]};
    }
    return poll;
}

// Sets both the kind and the poll data, which are separate: a message can be of the poll kind and
// carry no data.
Message pollMessage(const PollData& poll, const QString& sender) {
    Message m;
    m.chatId = QStringLiteral("chat");
    m.seq = 7;
    m.senderId = sender;
    m.kind = MessageKind::poll;
    m.poll = poll;
    return m;
}

// Every way of splitting `total` votes over `options` options.
void forEachSplit(int total, int options, const std::function<void(const QList<qint64>&)>& visit,
                  QList<qint64> prefix = {}) {
    // The last option takes whatever is left, so each list handed to visit adds up to the total.
    if (options == 1) {
        prefix << total;
        visit(prefix);
        return;
    }
    // Zero is included and order counts: 2 votes over 2 options give {0, 2}, {1, 1} and {2, 0}.
    // Twelve votes over four options already make 455 lists, so the ranges in the test should grow
    // with care.
    for (int first = 0; first <= total; ++first) {
        // Each branch extends its own copy, so choices made in one do not leak into the next.
        QList<qint64> next = prefix;
        next << first;
        forEachSplit(total - first, options - 1, visit, next);
    }
}

}  // namespace

class TestPollValues : public QObject {
    Q_OBJECT

private slots:
    void percentOfAnOption_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // With no votes there is nothing to divide by, and the answer is fixed at 0.
        QTest::newRow("no votes at all") << qint64(0) << qint64(0) << 0;
        QTest::newRow("an option nobody chose") << qint64(0) << qint64(5) << 0;
        QTest::newRow("3 of 4") << qint64(3) << qint64(4) << 75;
        QTest::newRow("1 of 4") << qint64(1) << qint64(4) << 25;
        QTest::newRow("1 of 3, a third each") << qint64(1) << qint64(3) << 33;
        QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67;
        // 12.5 becomes 13. Rounding halves to the even number would give 12 here and 62 for 5 of
        // 8, so these rows tell the two ways apart.
        QTest::newRow("1 of 8, an exact half up") << qint64(1) << qint64(8) << 13;
        QTest::newRow("3 of 8, an exact half up") << qint64(3) << qint64(8) << 38;
        QTest::newRow("5 of 8, an exact half up") << qint64(5) << qint64(8) << 63;
        QTest::newRow("1 of 40, 2.5") << qint64(1) << qint64(40) << 3;
        QTest::newRow("1 of 200, 0.5") << qint64(1) << qint64(200) << 1;
        // 100 / 201 is about 0.498, so it falls to 0, while 1 of 200 is exactly 0.5 and rises to
        // 1.
        QTest::newRow("1 of 201, just under a half") << qint64(1) << qint64(201) << 0;
        QTest::newRow("all of them") << qint64(9) << qint64(9) << 100;
        QTest::newRow("large counts") << qint64(1234567) << qint64(2469134) << 50;
    }
    void percentOfAnOption() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(pollPercent(count, total), percent);
    }

    // Each option is rounded on its own, to the nearest whole percent with a half going up; so
    // equal counts always show equal percents, and the sum may miss 100 by up to half a percent
    // per option (three equal options show 99 together, eight equal ones 104).
    void everySplitRoundsEachOptionToTheNearestPercent() {
        for (int options = 2; options <= 4; ++options) {
            for (int total = 0; total <= 12; ++total) {
                forEachSplit(total, options, [&](const QList<qint64>& counts) {
                    const PollData poll = pollOf(counts);
                    // The total is the sum of the options' counts, not a number stored beside
                    // them.
                    QCOMPARE(poll.totalVotes(), qint64(total));
                    int sum = 0;
                    double shares = 0;
                    for (const PollOption& option : poll.options) {
                        const int p = pollPercent(option.count, poll.totalVotes());
                        sum += p;
                        shares += pollShare(option.count, poll.totalVotes());
                        // Zero votes need their own branch: the strict bound below would ask for 0
                        // < 0 and fail.
                        if (total == 0) {
                            QCOMPARE(p, 0);
                            continue;
                        }
                        // p - 1/2 <= 100 * count / total < p + 1/2, in whole numbers.
                        const qint64 scaled = 200 * option.count;
                        QVERIFY2(2 * p * total - total <= scaled && scaled < 2 * p * total + total,
                                 qPrintable(QStringLiteral("%1 of %2 gave %3%")
                                                .arg(option.count)
                                                .arg(total)
                                                .arg(p)));
                        for (const PollOption& other : poll.options) {
                            if (other.count == option.count)
                                QCOMPARE(pollPercent(other.count, total), p);
                        }
                    }
                    if (total == 0) {
                        QCOMPARE(shares, 0.0);
                    } else {
                        // Shares are not rounded, so they must add up to one; the tolerance only
                        // covers floating-point error in fractions such as thirds.
                        QVERIFY(qAbs(shares - 1.0) < 1e-9);
                        // Each option is off by half a percent at most, so the sum is off by half
                        // the number of options at most, doubled here to avoid the fraction. Three
                        // equal options give 99, and 1 * 2 <= 3.
                        QVERIFY2(
                            qAbs(sum - 100) * 2 <= options,
                            qPrintable(
                                QStringLiteral("sum %1 over %2 options").arg(sum).arg(options)));
                    }
                });
            }
        }
        // The two sums named above, checked directly, because the loops stop at four options and
        // never reach eight.
        QCOMPARE(pollPercent(1, 3) * 3, 99);
        QCOMPARE(pollPercent(1, 8) * 8, 104);
    }

    // Shares are of the choices made, not of the voters: two voters who chose two options each
    // make four choices.
    void sharesAreOfTheChoicesNotTheVoters() {
        // Four choices in all, so 2 of 4 is 50%. Dividing by the two voters would give 100% for
        // both rows.
        PollData poll = pollOf({2, 2, 0}, true);
        poll.totalVoters = 2;
        PollBubbleState state;
        state.setMessage(MessageRecord(pollMessage(poll, QStringLiteral("me"))));
        const QVariantList rows = state.options();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("percent")).toInt(), 50);
        QCOMPARE(rows[1].toMap().value(QStringLiteral("percent")).toInt(), 50);
        QCOMPARE(rows[2].toMap().value(QStringLiteral("percent")).toInt(), 0);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("share")).toDouble(), 0.5);
        QCOMPARE(rows[2].toMap().value(QStringLiteral("share")).toDouble(), 0.0);
        // The label counts voters: had it taken the four choices, it would read "4 голоса".
        QCOMPARE(state.votersLabel(), QStringLiteral("2 голоса"));
    }

    // Russian picks the form by the last two digits: 11 to 14 take "голосов", otherwise a final 1
    // takes "голос", 2 to 4 take "голоса" and the rest "голосов". Hence 101 and 111 differ, and so
    // do 112 and 122.
    void votersLabel_data() {
        QTest::addColumn<qint64>("voters");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << qint64(0) << "Нет голосов";
        QTest::newRow("1") << qint64(1) << "1 голос";
        QTest::newRow("2") << qint64(2) << "2 голоса";
        QTest::newRow("3") << qint64(3) << "3 голоса";
        QTest::newRow("4") << qint64(4) << "4 голоса";
        QTest::newRow("5") << qint64(5) << "5 голосов";
        QTest::newRow("11") << qint64(11) << "11 голосов";
        QTest::newRow("12") << qint64(12) << "12 голосов";
        QTest::newRow("14") << qint64(14) << "14 голосов";
        QTest::newRow("21") << qint64(21) << "21 голос";
        QTest::newRow("22") << qint64(22) << "22 голоса";
        QTest::newRow("25") << qint64(25) << "25 голосов";
        QTest::newRow("100") << qint64(100) << "100 голосов";
        QTest::newRow("101") << qint64(101) << "101 голос";
        QTest::newRow("111") << qint64(111) << "111 голосов";
        QTest::newRow("112") << qint64(112) << "112 голосов";
        QTest::newRow("122") << qint64(122) << "122 голоса";
    }
    void votersLabel() {
        QFETCH(qint64, voters);
        QFETCH(QString, label);
        QCOMPARE(pollVotersLabel(voters), label);
    }

    // The expected lists are compared in order, so the rows fix where an option lands as well as
    // whether it is chosen.
    void selectionAfterTap_data() {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("single: a first vote") << false << QStringList{} << "b" << QStringList{"b"};
        QTest::newRow("single: the chosen one withdraws")
            << false << QStringList{"b"} << "b" << QStringList{};
        QTest::newRow("single: another one moves the vote")
            << false << QStringList{"b"} << "c" << QStringList{"c"};
        QTest::newRow("multi: a first choice") << true << QStringList{} << "a" << QStringList{"a"};
        // The new id goes behind the old ones even though "a" comes before "c" in the poll.
        QTest::newRow("multi: another one is added at the end")
            << true << QStringList{"c"} << "a" << QStringList{"c", "a"};
        QTest::newRow("multi: a chosen one alone is taken out")
            << true << QStringList{"a", "b", "c"} << "b" << QStringList{"a", "c"};
        QTest::newRow("multi: the last one leaves nothing")
            << true << QStringList{"a"} << "a" << QStringList{};
        // The second "a" is dropped while the first keeps its place, so a, b, a with "c" tapped
        // becomes a, b, c.
        QTest::newRow("multi: a repeated id counts once")
            << true << QStringList{"a", "b", "a"} << "c" << QStringList{"a", "b", "c"};
    }
    void selectionAfterTap() {
        QFETCH(bool, multi);
        QFETCH(QStringList, mine);
        QFETCH(QString, tapped);
        QFETCH(QStringList, after);
        // The counts only serve to create the options a, b and c; the result depends on the
        // earlier choice, the multi flag and the tapped id.
        QCOMPARE(pollSelectionAfterTap(pollOf({1, 1, 1}, multi, mine), tapped), after);
    }

    void aMessageWithoutPollDataShowsNothing() {
        Message m = pollMessage(pollOf({}), QStringLiteral("me"));
        // Only the data is taken away and the kind stays poll, so the state has to look at the
        // data itself.
        m.poll.reset();
        PollBubbleState state;
        state.setMessage(MessageRecord(m));
        QVERIFY(!state.hasPoll());
        QVERIFY(state.options().isEmpty());
        // The label is empty here, unlike "Нет голосов", which belongs to a poll that exists but
        // has no voters.
        QCOMPARE(state.votersLabel(), QString());
        QVERIFY(!state.canClose());
    }
};

// Runs without a GUI application, so the bubble's state and value functions must keep working with
// no window.
QTEST_GUILESS_MAIN(TestPollValues)
#include "test_poll_values.moc"
