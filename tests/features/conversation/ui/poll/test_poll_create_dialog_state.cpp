// The poll dialog's rules without its view: what "Создать" accepts and in which order it refuses,
// how the options are added, removed and renumbered, and how long an error stays.
#include "features/conversation/ui/poll/poll_create_dialog_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// Grows the rows before writing texts by index, because a new state holds only two. It never
// removes rows, so a shorter list leaves the rest as they were. Keep lists at ten options or
// fewer: addOption does nothing at ten, and the loop would then not end.
void fill(PollCreateDialogState& state, const QString& question, const QStringList& options) {
    state.setQuestion(question);
    while (state.optionCount() < options.size()) state.addOption();
    for (int i = 0; i < options.size(); ++i) state.setOptionText(i, options[i]);
}

}  // namespace

class TestPollCreateDialogState : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty() {
        PollCreateDialogState state;
        QCOMPARE(state.question(), QString());
        QCOMPARE(state.optionCount(), 2);
        QCOMPARE(state.optionTexts(), (QStringList{QString(), QString()}));
        QVERIFY(!state.multi());
        QVERIFY(!state.anonymous());
        QCOMPARE(state.error(), QString());
    }

    // Each row gives the whole outcome. A refused row names its error and leaves the draft columns
    // empty, since submit() returns before reading them.
    void submit_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");  // "" when a draft comes out
        QTest::addColumn<QString>("draftQuestion");
        QTest::addColumn<QStringList>("draftOptions");
        // Both rules are broken here, as only one option has text, so the expected error shows
        // which one is checked first.
        QTest::newRow("blank question and too few options: the question first")
            << "   " << QStringList{"Да", "  "} << "Введите вопрос"
            << "" << QStringList{};
        QTest::newRow("blank question, enough options")
            << "" << QStringList{"Да", "Нет"} << "Введите вопрос"
            << "" << QStringList{};
        // Three options make fill() add a row. A tab counts as blank just like a space or an empty
        // text, so none of the three is left.
        QTest::newRow("every option blank")
            << "Когда?" << QStringList{" ", "\t", ""} << "Нужно минимум 2 варианта"
            << "" << QStringList{};
        QTest::newRow("one option left")
            << "Когда?" << QStringList{"Завтра", ""} << "Нужно минимум 2 варианта"
            << "" << QStringList{};
        // Question and options are trimmed, and the blank is dropped before counting: three rows
        // leave two options, exactly the minimum.
        QTest::newRow("a blank one between: left out, the order kept")
            << "  Когда?  " << QStringList{" Завтра", "", "Потом "} << ""
            << "Когда?" << QStringList{"Завтра", "Потом"};
        // Two equal texts count as two options; the minimum does not ask for distinct ones.
        QTest::newRow("repeated options are accepted") << "Да?" << QStringList{"Да", "Да"} << ""
                                                       << "Да?" << QStringList{"Да", "Да"};
        const QString longText(5000, QLatin1Char('x'));
        QTest::newRow("no length limit") << longText << QStringList{longText, "б"} << "" << longText
                                         << QStringList{longText, "б"};
    }
    void submit() {
        QFETCH(QString, question);
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QFETCH(QString, draftQuestion);
        QFETCH(QStringList, draftOptions);
        PollCreateDialogState state;
        QSignalSpy created(&state, &PollCreateDialogState::created);
        fill(state, question, options);
        // Multi is set away from its starting value, so a draft that failed to copy it would show.
        // Anonymous stays false to prove that the two flags are not mixed up.
        state.setMulti(true);
        state.submit();
        QCOMPARE(state.error(), error);
        if (!error.isEmpty()) {
            QCOMPARE(created.count(), 0);
            return;
        }
        QCOMPARE(created.count(), 1);
        // The signal's first argument is the draft, which the spy keeps as a QVariant.
        const auto draft = created.first().first().value<PollDraft>();
        QCOMPARE(draft.question, draftQuestion);
        QCOMPARE(draft.options, draftOptions);
        QVERIFY(draft.multi);
        QVERIFY(!draft.anonymous);
    }

    // The error stays while the user types and is replaced only by the next refusal.
    void anErrorStaysUntilTheNextRefusal() {
        PollCreateDialogState state;
        state.submit();
        QCOMPARE(state.error(), QStringLiteral("Введите вопрос"));
        state.setQuestion(QStringLiteral("Когда?"));
        // With one of the two rows filled, the next submit() passes the question check and stops
        // at the option count, so the second error must replace the first.
        state.setOptionText(0, QStringLiteral("Завтра"));
        QCOMPARE(state.error(), QStringLiteral("Введите вопрос"));
        state.submit();
        QCOMPARE(state.error(), QStringLiteral("Нужно минимум 2 варианта"));
    }

    void optionsStayBetweenTwoAndTen() {
        PollCreateDialogState state;
        QSignalSpy counted(&state, &PollCreateDialogState::optionCountChanged);
        QVERIFY(!state.canRemoveOption());
        state.removeOption(0);  // exactly two: nothing to remove
        QCOMPARE(state.optionCount(), 2);
        QCOMPARE(counted.count(), 0);
        // From two rows the first eight calls succeed and reach ten; the other four change nothing
        // and emit nothing, hence 8 signals for 12 calls.
        for (int i = 0; i < 12; ++i) state.addOption();
        QCOMPARE(state.optionCount(), 10);
        QCOMPARE(counted.count(), 8);
        QVERIFY(!state.canAddOption());
        QVERIFY(state.canRemoveOption());
        state.removeOption(9);
        QCOMPARE(state.optionCount(), 9);
        QVERIFY(state.canAddOption());
        // After the removal above the rows are 0 to 8, so the index that was valid a moment ago is
        // now one past the end.
        state.removeOption(9);  // no such row
        state.removeOption(-1);
        QCOMPARE(state.optionCount(), 9);
        // Typing changes no count, so that the fields are not made again under the cursor.
        counted.clear();
        state.setOptionText(3, QStringLiteral("текст"));
        QCOMPARE(counted.count(), 0);
    }

    void removingAnOptionMovesTheOnesBelowUp() {
        PollCreateDialogState state;
        fill(state, QStringLiteral("Куда?"),
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        state.removeOption(1);
        QCOMPARE(state.optionTexts(), (QStringList{"A", "C", "D"}));
        QCOMPARE(state.optionText(1), QStringLiteral("C"));
        // A, C, D becomes C, D. That is the minimum again, so removing is switched off even though
        // rows were added earlier.
        state.removeOption(0);
        QCOMPARE(state.optionTexts(), (QStringList{"C", "D"}));
        QVERIFY(!state.canRemoveOption());
        QSignalSpy created(&state, &PollCreateDialogState::created);
        // The draft is built from the rows as they stand now, so the removed A and B must not come
        // back and the order must hold.
        state.submit();
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().first().value<PollDraft>().options, (QStringList{"C", "D"}));
    }
};

QTEST_GUILESS_MAIN(TestPollCreateDialogState)
#include "test_poll_create_dialog_state.moc"
