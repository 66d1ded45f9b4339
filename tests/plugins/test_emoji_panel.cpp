// The emoji panel over the Unicode emoji test data: reading a small sample of the file and the
// file the system ships, a missing file, and the recently used emoji across restarts.
#include "emoji_panel_data.h"
#include "emoji_panel_plugin.h"
#include "log_capture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using platform::EmojiCategory;
using platform::EmojiEntry;

namespace {

// Headings, comments, every status, tones (one and two per form), a sequence joined by
// zero-width joiners, a malformed line and a group with components only.
const QByteArray kSample = R"(# emoji-test.txt
# Format: code points; status # emoji name
1F600 ; fully-qualified # 😀 E1.0 line before any group

# group: Smileys & Emotion

# subgroup: face-smiling
1F600                                  ; fully-qualified     # 😀 E1.0 grinning face
263A FE0F                              ; fully-qualified     # ☺️ E0.6 smiling face
263A                                   ; unqualified         # ☺ E0.6 smiling face
1F636 200D 1F32B FE0F                  ; fully-qualified     # 😶‍🌫️ E13.1 face in clouds
1F636 200D 1F32B                       ; minimally-qualified # 😶‍🌫 E13.1 face in clouds
ZZZZ                                   ; fully-qualified     # ? E1.0 not a code point
110000                                 ; fully-qualified     # ? E1.0 beyond the last code point
1F601 without a status

# group: People & Body
1F44B                                  ; fully-qualified     # 👋 E0.6 waving hand
1F44B 1F3FB                            ; fully-qualified     # 👋🏻 E1.0 waving hand: light skin tone
1F44B 1F3FF                            ; fully-qualified     # 👋🏿 E1.0 waving hand: dark skin tone
1F91D                                  ; fully-qualified     # 🤝 E3.0 handshake
1F91D 1F3FB                            ; fully-qualified     # 🤝🏻 E14.0 handshake: light skin tone
1FAF1 1F3FB 200D 1FAF2 1F3FC           ; fully-qualified     # 🫱🏻‍🫲🏼 E14.0 handshake: light skin tone, medium-light skin tone
1F575 FE0F 200D 2642 FE0F              ; fully-qualified     # 🕵️‍♂️ E4.0 man detective
1F575 1F3FD 200D 2642 FE0F             ; fully-qualified     # 🕵🏽‍♂️ E4.0 man detective: medium skin tone
1F468 200D 1F469 200D 1F467            ; fully-qualified     # 👨‍👩‍👧 E2.0 family: man, woman, girl

# group: Component
1F3FB                                  ; component           # 🏻 E1.0 light skin tone

# group: Flags
1F1FA 1F1E6                            ; fully-qualified     # 🇺🇦 E2.0 flag: Ukraine
#EOF
)";

// Takes whole code points, so expected values can be written as they stand in the data. One above
// FFFF fills two QChars: 1F600 gives a string of size 2.
QString text(std::initializer_list<char32_t> points) {
    return QString::fromUcs4(std::data(points), qsizetype(points.size()));
}

// Each call opens a new settings object on the same INI file. QSettings writes its changes out
// when destroyed, so the next object on that path reads them back.
std::unique_ptr<QSettings> settingsAt(const QString& path) {
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

}  // namespace

// The first three tests hand text straight to the parser. The others build a panel from a data
// file path and a function that opens the settings, both inside a temporary folder, so that
// nothing is carried from one test to the next.
class TestEmojiPanel : public QObject {
    Q_OBJECT
private slots:
    void sampleKeepsFullyQualifiedEmojiByGroupWithTheirTones() {
        const QList<EmojiCategory> categories = plugins::parseEmojiTestData(kSample);
        // Names are compared in file order. "Component" is missing because its one line is not
        // fully-qualified, and the emoji placed before the first heading adds no group of its own.
        QStringList names;
        for (const auto& category : categories) names << category.name;
        QCOMPARE(names, (QStringList{"Smileys & Emotion", "People & Body", "Flags"}));

        // Of nine lines three remain. The unqualified 263A and the minimally-qualified 1F636
        // sequence repeat emoji already listed, ZZZZ is not hexadecimal, 110000 lies just past the
        // last code point 10FFFF, and the 1F601 line has no status. The version, such as E1.0, is
        // not part of the name.
        const QList<EmojiEntry> smileys{
            {text({0x1F600}), "grinning face", {}},
            {text({0x263A, 0xFE0F}), "smiling face", {}},
            {text({0x1F636, 0x200D, 0x1F32B, 0xFE0F}), "face in clouds", {}},
        };
        QCOMPARE(categories[0].emoji, smileys);

        // Tones hang on the emoji they vary, in file order. Code points alone do not tell which
        // one that is: the two-tone handshake begins with 1FAF1, not 1F91D, and the toned
        // detective has 1F3FD where the plain one has FE0F. What the lines share is the name
        // before the colon. A colon alone does not mean a tone either: "family: man, woman, girl"
        // stays an emoji with its full name.
        const QList<EmojiEntry> people{
            {text({0x1F44B}), "waving hand", {text({0x1F44B, 0x1F3FB}), text({0x1F44B, 0x1F3FF})}},
            {text({0x1F91D}),
             "handshake",
             {text({0x1F91D, 0x1F3FB}), text({0x1FAF1, 0x1F3FB, 0x200D, 0x1FAF2, 0x1F3FC})}},
            {text({0x1F575, 0xFE0F, 0x200D, 0x2642, 0xFE0F}),
             "man detective",
             {text({0x1F575, 0x1F3FD, 0x200D, 0x2642, 0xFE0F})}},
            {text({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}), "family: man, woman, girl", {}},
        };
        QCOMPARE(categories[1].emoji, people);
        // Another name with a colon but no tone: the flag is an entry of its own, made of two
        // regional indicator letters.
        QCOMPARE(categories[2].emoji,
                 (QList<EmojiEntry>{{text({0x1F1FA, 0x1F1E6}), "flag: Ukraine", {}}}));
    }

    void textWithoutGroupsOrLineEndsGivesNothingOrTheLastLine() {
        QVERIFY(plugins::parseEmojiTestData("").isEmpty());
        // A valid line still gives nothing when no group heading came before it.
        QVERIFY(plugins::parseEmojiTestData("1F600 ; fully-qualified # 😀 E1.0 grinning face")
                    .isEmpty());
        // The heading ends in CR LF and the last line has no line end at all; neither may cost an
        // entry.
        const auto last = plugins::parseEmojiTestData(
            "# group: A\r\n1F600 ; fully-qualified # 😀 E1.0 grinning face");
        QCOMPARE(last.size(), 1);
        QCOMPARE(last[0].emoji[0].name, QStringLiteral("grinning face"));
    }

    // Every fully-qualified sequence of the shipped file is an emoji or the tone of one.
    void systemFileIsReadWhole() {
        QFile file(plugins::UnicodeEmojiPanel::systemDataFile);
        if (!file.open(QIODevice::ReadOnly)) QSKIP("the unicode-data package is not installed");
        const QByteArray data = file.readAll();
        // The file states its own total in a closing comment, and the parser is checked against
        // that instead of a fixed number. Entry lines cannot match, since their hash comes after
        // the status and not before it.
        const auto counted = QRegularExpression(QStringLiteral("# fully-qualified : (\\d+)"))
                                 .match(QString::fromUtf8(data));
        QVERIFY(counted.hasMatch());
        const QList<EmojiCategory> categories = plugins::parseEmojiTestData(data);
        QCOMPARE(categories.size(), 9);  // every group but the components
        qsizetype total = 0;
        for (const auto& category : categories) {
            for (const auto& emoji : category.emoji) {
                QVERIFY2(!emoji.name.isEmpty(), qPrintable(emoji.text));
                // An emoji counts once for itself and once for each tone. In the sample above the
                // waving hand would count 3, and the whole sample 3 + 9 + 1 = 13.
                total += 1 + emoji.skinTones.size();
            }
        }
        QCOMPARE(total, counted.captured(1).toLongLong());
    }

    void missingFileGivesRecentsOnlyAndSaysSo() {
        QTemporaryDir dir;
        // The lambda holds the folder by reference and is called later by the panel, so the folder
        // is declared first and outlives it.
        plugins::UnicodeEmojiPanel panel(dir.filePath("absent.txt"),
                                         [&] { return settingsAt(dir.filePath("s.ini")); });
        test::LogCapture log;
        QVERIFY(panel.catalogue().isEmpty());
        QVERIFY(log.contains(QStringLiteral("the emoji panel shows recently used emoji only")));
        // Recording a use must work without any catalogue to look the emoji up in.
        panel.recordUse(QStringLiteral("😀"));
        QCOMPARE(panel.recentEmoji(), QStringList{QStringLiteral("😀")});
    }

    void fileIsReadOnceOnFirstRequest() {
        QTemporaryDir dir;
        const QString path = dir.filePath("emoji-test.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSample);
        // Closing flushes the sample to disk before the panel opens the same path.
        file.close();
        plugins::UnicodeEmojiPanel panel(path, [&] { return settingsAt(dir.filePath("s.ini")); });
        QCOMPARE(panel.catalogue().size(), 3);
        // With the file gone, the second request can give three groups only from what the panel
        // kept in memory.
        QVERIFY(QFile::remove(path));
        QCOMPARE(panel.catalogue().size(), 3);
    }

    void recentsKeepTheLatestUsesOnceEach_data() {
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QStringList>("recents");
        QTest::newRow("most recent first")
            << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
        QTest::newRow("a repeat moves to the front")
            << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
        // Both the empty string and a lone space count as blank and take no place in the list.
        QTest::newRow("blank ignored") << QStringList{"a", "", " "} << QStringList{"a"};
        QStringList many;
        QStringList expected;
        for (int i = 0; i < 30; ++i) many << QString::number(i);
        // Uses 0 to 29 make 30 entries. Newest first, 29 down to 2 are the 28 that stay, and the
        // oldest two, 0 and 1, drop out.
        for (int i = 29; i >= 2; --i) expected << QString::number(i);
        QTest::newRow("oldest dropped beyond 28") << many << expected;
        QStringList repeatAtLimit = many;
        repeatAtLimit << "5";
        // After the 30 uses the list is full with 29 to 2. Using 5 again moves it to the front and
        // leaves 28 entries, so 2 must survive. Cutting the list before taking out the old 5 would
        // lose it.
        QStringList expectedRepeat{"5"};
        for (int i = 29; i >= 3; --i) {
            if (i != 5) expectedRepeat << QString::number(i);
        }
        expectedRepeat << "2";
        QTest::newRow("repeat of a kept one drops none") << repeatAtLimit << expectedRepeat;
    }
    void recentsKeepTheLatestUsesOnceEach() {
        QFETCH(QStringList, uses);
        QFETCH(QStringList, recents);
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        {
            // The inner scope destroys this panel before the next one is built, so the second can
            // know the uses only from the INI file.
            plugins::UnicodeEmojiPanel panel(dir.filePath("absent.txt"),
                                             [&] { return settingsAt(ini); });
            for (const QString& use : uses) panel.recordUse(use);
            QCOMPARE(panel.recentEmoji(), recents);
        }
        // After a restart.
        plugins::UnicodeEmojiPanel panel(dir.filePath("absent.txt"),
                                         [&] { return settingsAt(ini); });
        QCOMPARE(panel.recentEmoji(), recents);
    }

    void storedRecentsOfAnotherShapeAreReadWithinTheRules() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        // Stored here are 44 values, with a blank and a second "x" among them. Without those 42
        // remain, of which the first 28 are kept: x, y and 0 to 25.
        QStringList stored{"x", "", "y", "x"};
        for (int i = 0; i < 40; ++i) stored << QString::number(i);
        // The settings object is a temporary that dies at the end of this statement, which writes
        // the list to disk before the panel reads it.
        settingsAt(ini)->setValue(plugins::EmojiRecents::settingsKey, stored);
        plugins::UnicodeEmojiPanel panel(dir.filePath("absent.txt"),
                                         [&] { return settingsAt(ini); });
        const QStringList recents = panel.recentEmoji();
        QCOMPARE(recents.size(), 28);
        // The first "x" keeps its place and the later one is dropped, the blank leaves no gap, and
        // the stored order is otherwise unchanged.
        QCOMPARE(recents.mid(0, 3), (QStringList{"x", "y", "0"}));
    }
};

QTEST_GUILESS_MAIN(TestEmojiPanel)
#include "test_emoji_panel.moc"
