// The picker's data: the search by English names, what the colour emoji font can draw, and the
// picker state over a panel (the catalogue read on first showing, the recents first).
#include "fake_emoji_panel.h"
#include "features/conversation/ui/emoji/emoji_font_coverage.h"
#include "features/conversation/ui/emoji/emoji_panel_host.h"
#include "features/conversation/ui/emoji/emoji_picker_state.h"
#include "features/conversation/ui/emoji/emoji_search.h"

#include <QTest>

using namespace veltro;
using platform::EmojiCategory;
using platform::EmojiEntry;

namespace {

// Tests the emoji picker from its data upwards: the search over names, the filter for what can be
// drawn, and the picker state. The state tests fill a fake panel, hand it to an EmojiPanelHost
// along with a predicate that replaces the real font check, and give the host's address to an
// EmojiPickerState, which is then activated. The host is declared before the state, so it is
// destroyed after it. The state puts the recents at index 0, which moves the three groups of this
// sample catalogue to indices 1 to 3.
QList<EmojiCategory> sampleCatalogue() {
    return {
        {QStringLiteral("Smileys & Emotion"),
         {{QStringLiteral("😀"), QStringLiteral("grinning face"), {}},
          {QStringLiteral("😸"), QStringLiteral("grinning cat with smiling eyes"), {}},
          {QStringLiteral("🙂"), QStringLiteral("slightly smiling face"), {}}}},
        {QStringLiteral("People & Body"),
         {{QStringLiteral("👋"),
           QStringLiteral("waving hand"),
           {QStringLiteral("👋🏻"), QStringLiteral("👋🏿")}},
          {QStringLiteral("🧑‍💻"), QStringLiteral("technologist"), {}}}},
        {QStringLiteral("Flags"), {{QStringLiteral("🇺🇦"), QStringLiteral("flag: Ukraine"), {}}}},
    };
}

// Drops names and skin tones but keeps the order, so the comparisons also check the order in which
// emoji are shown.
QStringList texts(const QList<EmojiEntry>& emoji) {
    QStringList out;
    for (const auto& e : emoji) out << e.text;
    return out;
}

}  // namespace

// The tests share no fields: each builds its own panel, host and state, so picks recorded in one
// cannot reach another.
class TestEmojiPickerState : public QObject {
    Q_OBJECT
private slots:
    void searchMatchesWordStartsOfTheName_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("one word, catalogue order") << "grinning" << QStringList{"😀", "😸"};
        // "smil" begins "smiling" in both names, although it is not the first word in either.
        QTest::newRow("word start") << "smil" << QStringList{"😸", "🙂"};
        // "grin" fits two emoji, but only the first also has a word starting with "face"; the cat
        // fails on the second word.
        QTest::newRow("every word must match") << "grin face" << QStringList{"😀"};
        QTest::newRow("case and spaces aside") << "  GRINNING   Cat " << QStringList{"😸"};
        QTest::newRow("not inside a word") << "ace" << QStringList{};
        QTest::newRow("punctuation of the name") << "flag ukr" << QStringList{"🇺🇦"};
        // A query without words finds nothing. Applying "every word must match" alone would let
        // the whole catalogue through, since there is no word to fail.
        QTest::newRow("blank") << "   " << QStringList{};
        QTest::newRow("nothing found") << "zebra" << QStringList{};
    }
    void searchMatchesWordStartsOfTheName() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(texts(searchEmoji(sampleCatalogue(), query)), found);
    }

    void onlyDrawableEmojiAndTonesRemain() {
        // Refuses one emoji of three cases: the only one of its group, a skin tone of another
        // emoji, and one among several in a group.
        const auto drawable = drawableOnly(sampleCatalogue(), [](const QString& e) {
            return e != QStringLiteral("🇺🇦") && e != QStringLiteral("👋🏿") &&
                   e != QStringLiteral("🙂");
        });
        QCOMPARE(drawable.size(), 2);  // the flags are gone with their only emoji
        // The extra parentheses are needed because the preprocessor would take the comma inside
        // the braces as separating macro arguments.
        QCOMPARE(texts(drawable[0].emoji), (QStringList{"😀", "😸"}));
        // The waving hand itself stays and loses only the dark tone, so a tone that cannot be
        // drawn does not remove its base emoji.
        QCOMPARE(drawable[1].emoji[0].skinTones, QStringList{"👋🏻"});
    }

    void colourEmojiFontDrawsEmojiButNotOtherCharacters() {
        const EmojiFontCoverage font = EmojiFontCoverage::colourEmojiFont();
        // The font comes from the system, so its absence skips the test instead of failing it.
        // QSKIP leaves the function, and nothing below runs with an invalid font.
        if (!font.isValid()) QSKIP("fonts-noto-color-emoji is not installed");
        QVERIFY(font.draws(QStringLiteral("😀")));
        QVERIFY(font.draws(QStringLiteral("🧑‍💻")));  // joined by a zero-width joiner
        QVERIFY(font.draws(QStringLiteral("☺️")));       // with the presentation selector
        // A hand followed by a skin tone modifier, two code points that have to be drawn as one
        // emoji.
        QVERIFY(font.draws(QStringLiteral("👋🏽")));
        QVERIFY(!font.draws(QStringLiteral("\uE000")));  // private use
        QVERIFY(!font.draws(QStringLiteral("Ж")));
        // Empty text must be refused explicitly, as a check that each character has a glyph would
        // hold for no characters.
        QVERIFY(!font.draws(QString()));
    }

    void catalogueIsReadOnFirstShowingAndEachShowingStartsOnRecents() {
        // The test keeps its own shared pointer, so it can read the fake's counters after the host
        // has received the panel.
        auto panel = std::make_shared<test::FakeEmojiPanel>();
        panel->categories = sampleCatalogue();
        // Accepting every emoji makes the result independent of the fonts installed.
        EmojiPanelHost host(panel, [](const QString&) { return true; });
        EmojiPickerState state(&host);
        QCOMPARE(panel->catalogueReads, 0);
        QCOMPARE(state.categories().size(), 1);  // the recents alone until shown

        state.setActive(true);
        QCOMPARE(panel->catalogueReads, 1);
        // The recents plus the three groups of the sample catalogue.
        QCOMPARE(state.categories().size(), 4);
        QCOMPARE(state.currentCategory(), 0);
        QVERIFY(state.showsNoRecents());

        // Index 2 is People & Body, the second group, because the recents take index 0.
        state.setCurrentCategory(2);
        QCOMPARE(texts(state.emoji()->emoji()), (QStringList{"👋", "🧑‍💻"}));
        // There are still no recents at this point; the notice goes away because another category
        // is current.
        QVERIFY(!state.showsNoRecents());
        state.recordPick(QStringLiteral("👋🏿"));
        state.recordPick(QStringLiteral("😀"));
        // Hiding and showing again returns to category 0 without a second catalogue read, and the
        // recents now list the later pick first.
        state.setActive(false);
        state.setActive(true);
        QCOMPARE(panel->catalogueReads, 1);
        QCOMPARE(state.currentCategory(), 0);
        QCOMPARE(texts(state.emoji()->emoji()), (QStringList{"😀", "👋🏿"}));
    }

    // The category bar names each category in Russian, the recents first, whatever group names
    // the data brings; a group it has no name for keeps the data's.
    void categoriesAreNamedInRussian_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("smileys") << "Smileys & Emotion"
                                 << "Смайлики и эмоции"
                                 << "emoji_emotions";
        QTest::newRow("people") << "People & Body"
                                << "Люди и тело"
                                << "emoji_people";
        QTest::newRow("animals") << "Animals & Nature"
                                 << "Животные и природа"
                                 << "emoji_nature";
        QTest::newRow("food") << "Food & Drink"
                              << "Еда и напитки"
                              << "emoji_food_beverage";
        QTest::newRow("travel") << "Travel & Places"
                                << "Путешествия и места"
                                << "emoji_transportation";
        QTest::newRow("activities") << "Activities"
                                    << "Занятия"
                                    << "emoji_events";
        QTest::newRow("objects") << "Objects"
                                 << "Предметы"
                                 << "emoji_objects";
        QTest::newRow("symbols") << "Symbols"
                                 << "Символы"
                                 << "emoji_symbols";
        QTest::newRow("flags") << "Flags"
                               << "Флаги"
                               << "emoji_flags";
        // The fallback: an unknown group keeps its own name and gets the general "category" icon.
        QTest::newRow("unknown group") << "Someday"
                                       << "Someday"
                                       << "category";
    }
    void categoriesAreNamedInRussian() {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        auto panel = std::make_shared<test::FakeEmojiPanel>();
        // One emoji that the predicate accepts is enough for the group to appear, at index 1
        // behind the recents.
        panel->categories = {{group, {{QStringLiteral("😀"), QStringLiteral("grinning face"), {}}}}};
        EmojiPanelHost host(panel, [](const QString&) { return true; });
        EmojiPickerState state(&host);
        state.setActive(true);
        const QVariantList categories = state.categories();
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].toMap().value("name").toString(), QStringLiteral("Недавние"));
        QCOMPARE(categories[1].toMap().value("name").toString(), name);
        QCOMPARE(categories[1].toMap().value("icon").toString(), icon);
        QCOMPARE(state.config().value("noRecentsText").toString(), QStringLiteral("Нет недавних"));
        QCOMPARE(state.config().value("searchHint").toString(), QStringLiteral("Поиск"));
    }

    void searchShowsMatchesOfEveryCategoryUntilCleared() {
        auto panel = std::make_shared<test::FakeEmojiPanel>();
        panel->categories = sampleCatalogue();
        EmojiPanelHost host(panel, [](const QString&) { return true; });
        EmojiPickerState state(&host);
        state.setActive(true);
        // Flags is current, yet the search below finds a hand from People & Body, so matches are
        // not limited to the chosen category.
        state.setCurrentCategory(3);
        state.setSearchText(QStringLiteral("hand"));
        QCOMPARE(texts(state.emoji()->emoji()), QStringList{"👋"});
        state.setSearchText(QStringLiteral("nothing like it"));
        QCOMPARE(state.emoji()->rowCount(), 0);
        // An empty search result must not bring up the notice about missing recents.
        QVERIFY(!state.showsNoRecents());
        // Clearing the query brings back the category chosen before the search, so its flag is
        // listed again.
        state.setSearchText(QString());
        QCOMPARE(texts(state.emoji()->emoji()), QStringList{"🇺🇦"});
    }

    void recentsTheFontCannotDrawAreLeftOut() {
        auto panel = std::make_shared<test::FakeEmojiPanel>();
        panel->recents = {QStringLiteral("😀"), QStringLiteral("\uE000")};
        // Refuses only the private use character, so the host has to filter the stored recents as
        // well as the catalogue.
        EmojiPanelHost host(panel, [](const QString& e) { return e != QStringLiteral("\uE000"); });
        QCOMPARE(host.recentEmoji(), QStringList{"😀"});
    }

    void withoutPanelThePickerHasRecentsOnlyAndEmpty() {
        // A null panel is a supported case: the state can still be activated and offers the
        // recents category, which is empty.
        EmojiPanelHost host(nullptr, [](const QString&) { return true; });
        EmojiPickerState state(&host);
        state.setActive(true);
        QCOMPARE(state.categories().size(), 1);
        QVERIFY(state.showsNoRecents());
        // With one category the only valid index is 0, so 1 is already just past the end.
        state.setCurrentCategory(1);  // out of range: stays
        QCOMPARE(state.currentCategory(), 0);
    }
};

// Unlike the appless variant, this creates an application object before the tests run, which Qt's
// font classes need.
QTEST_MAIN(TestEmojiPickerState)
#include "test_emoji_picker_state.moc"
