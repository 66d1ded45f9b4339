// The shared formatting texts: plural forms, times and dates around midnight and across a
// change to summer time, the last-seen line, initials, avatar colours and system lines.
#include "core/theme/app_theme.h"
#include "core/ui/avatar_palette.h"
#include "features/chats/format/chat_format.h"

#include <QTest>

#include <ctime>

using namespace veltro;

namespace {

// Local wall-clock time in the test's time zone (Europe/Berlin).
QDateTime at(int y, int m, int d, int h = 12, int min = 0) {
    // A QDateTime built without a zone argument is local time, so the same arguments name a
    // different instant if TZ changes. The helper relies on initTestCase having set the zone
    // before it is called.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The list is taken by value and moved into the chat, so callers can pass a braced list of
// temporaries without a second copy.
Chat groupWith(QList<User> members) {
    Chat chat;
    chat.id = QStringLiteral("g");
    chat.type = QStringLiteral("group");
    chat.members = std::move(members);
    return chat;
}

User member(const QString& id, const QString& name) {
    User user;
    user.id = id;
    user.name = name;
    return user;
}

}  // namespace

// A slot whose name ends in _data fills the rows for the slot named without that ending, and Qt
// Test runs the latter once per row. The current time is passed in as a fixed value wherever a
// function needs it, so results do not depend on the day the test runs.
class TestChatFormat : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots and their data functions, so the rows built with
    // at() already see the zone set here. If the check at the end fails, the remaining tests are
    // not run.
    void initTestCase() {
        // Summer time starts on 29 March 2026 and ends on 25 October 2026 here.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; changing the environment variable alone need not
        // affect a zone that has already been loaded.
        tzset();
        // Proves that the zone really took effect: midnight to midnight is 23 hours on this date.
        // In a zone without a clock change it would be 24, and the summer time rows below would
        // pass without testing anything.
        QCOMPARE(at(2026, 3, 29, 0, 0).secsTo(at(2026, 3, 30, 0, 0)), 23 * 3600);
    }

    // The last digit picks the form: 1 takes the first, 2 to 4 the second, the rest the third.
    // Numbers whose last two digits are 11 to 14 are the exception and take the third form.
    void plural_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 подписчиков";
        QTest::newRow("1") << qint64(1) << "1 подписчик";
        QTest::newRow("2") << qint64(2) << "2 подписчика";
        QTest::newRow("3") << qint64(3) << "3 подписчика";
        QTest::newRow("4") << qint64(4) << "4 подписчика";
        QTest::newRow("5") << qint64(5) << "5 подписчиков";
        QTest::newRow("10") << qint64(10) << "10 подписчиков";
        QTest::newRow("11") << qint64(11) << "11 подписчиков";
        QTest::newRow("12") << qint64(12) << "12 подписчиков";
        QTest::newRow("13") << qint64(13) << "13 подписчиков";
        QTest::newRow("14") << qint64(14) << "14 подписчиков";
        QTest::newRow("15") << qint64(15) << "15 подписчиков";
        // The exception covers 11 but not 21: 21 mod 100 is 21, so the last digit 1 decides again.
        QTest::newRow("21") << qint64(21) << "21 подписчик";
        QTest::newRow("22") << qint64(22) << "22 подписчика";
        QTest::newRow("25") << qint64(25) << "25 подписчиков";
        QTest::newRow("101") << qint64(101) << "101 подписчик";
        // Here 111 mod 100 = 11, so the exception wins over the last digit. Testing for n == 11
        // alone would give the singular; 1011 below checks the same with four digits.
        QTest::newRow("111") << qint64(111) << "111 подписчиков";
        QTest::newRow("112") << qint64(112) << "112 подписчиков";
        QTest::newRow("122") << qint64(122) << "122 подписчика";
        QTest::newRow("1001") << qint64(1001) << "1001 подписчик";
        QTest::newRow("1011") << qint64(1011) << "1011 подписчиков";
        // Cut down to 32 bits this would become 1410065409, which prints another number and,
        // ending in 9, takes another form.
        QTest::newRow("above 32 bits") << qint64(10000000001) << "10000000001 подписчик";
    }
    void plural() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        // The namespace has to be written out because the slot has the same name as the function
        // under test; inside the class the plain name would find the slot. The other slots with a
        // veltro:: call do it for the same reason.
        QCOMPARE(veltro::plural(n, QStringLiteral("подписчик"), QStringLiteral("подписчика"),
                                QStringLiteral("подписчиков")),
                 text);
    }

    void formatTimePadsBothFields() {
        QCOMPARE(formatTime(at(2026, 1, 5, 0, 0)), QStringLiteral("00:00"));
        QCOMPARE(formatTime(at(2026, 1, 5, 9, 5)), QStringLiteral("09:05"));
        QCOMPARE(formatTime(at(2026, 1, 5, 23, 59)), QStringLiteral("23:59"));
    }

    // The calendar fields of a time are shown as they are, whatever its zone.
    void formatTimeUsesTheTimesOwnFields() {
        // In the test's zone this instant is 08:30, so a conversion to local time inside
        // formatTime would show up as a wrong hour.
        const QDateTime utc(QDate(2026, 1, 5), QTime(7, 30), Qt::UTC);
        QCOMPARE(formatTime(utc), QStringLiteral("07:30"));
    }

    void sameDay_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("same");
        // Two minutes apart but on different dates, while the next row is almost 24 hours apart on
        // one date: the calendar date decides, not the distance.
        QTest::newRow("23:59 and 00:01") << at(2026, 5, 4, 23, 59) << at(2026, 5, 5, 0, 1) << false;
        QTest::newRow("00:00 and 23:59") << at(2026, 5, 5, 0, 0) << at(2026, 5, 5, 23, 59) << true;
        // Day and month agree here and in the next row the day of the month does, so the year and
        // the month must both be part of the comparison.
        QTest::newRow("same day a year apart") << at(2025, 5, 5) << at(2026, 5, 5) << false;
        QTest::newRow("same day a month apart") << at(2026, 4, 5) << at(2026, 5, 5) << false;
    }
    void sameDay() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, same);
        QCOMPARE(veltro::sameDay(a, b), same);
    }

    // The result counts calendar dates from `time` to `now`: positive for the past, 0 for the same
    // date and negative for the future. The rows near midnight and the clock changes are those
    // where dividing elapsed hours by 24 tends to go wrong.
    void daysBack_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        QTest::newRow("same minute") << at(2026, 5, 5, 10) << at(2026, 5, 5, 10) << 0;
        QTest::newRow("00:01 today at 23:59")
            << at(2026, 5, 5, 0, 1) << at(2026, 5, 5, 23, 59) << 0;
        QTest::newRow("23:59 yesterday at 00:01")
            << at(2026, 5, 4, 23, 59) << at(2026, 5, 5, 0, 1) << 1;
        // Less than an hour's distance is enough for -1 once midnight lies between. Callers
        // therefore have to expect negative values.
        QTest::newRow("tomorrow") << at(2026, 5, 6, 0, 1) << at(2026, 5, 5, 23, 59) << -1;
        QTest::newRow("over new year") << at(2025, 12, 31, 23) << at(2026, 1, 1, 1) << 1;
        // The night the clocks go forward has 23 hours, the one they go back 25.
        QTest::newRow("into summer time") << at(2026, 3, 29, 0, 30) << at(2026, 3, 30, 0, 30) << 1;
        // Only 24 hours and 10 minutes pass: one hour to midnight, a 23-hour Sunday and ten
        // minutes. Whole elapsed days would give 1, but two midnights were crossed.
        QTest::newRow("two days over summer time")
            << at(2026, 3, 28, 23) << at(2026, 3, 30, 0, 10) << 2;
        // The 25-hour day makes this 24 hours and 40 minutes, although the clock reading is 20
        // minutes earlier than the day before.
        QTest::newRow("out of summer time")
            << at(2026, 10, 25, 0, 30) << at(2026, 10, 26, 0, 10) << 1;
        // The elapsed time is 6 days, 22 hours and 30 minutes, so rounding down would lose a day.
        QTest::newRow("week over summer time") << at(2026, 3, 24, 1) << at(2026, 3, 31, 0, 30) << 7;
    }
    void daysBack() {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QCOMPARE(veltro::daysBack(time, now), days);
    }

    // Two words cover today and yesterday; other dates show the day and the month in the genitive,
    // with the year added when it differs from the year of `now`.
    void formatDateHeader_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << at(2026, 5, 5, 0, 0) << at(2026, 5, 5, 23, 59) << "Сегодня";
        QTest::newRow("yesterday 23:59")
            << at(2026, 5, 4, 23, 59) << at(2026, 5, 5, 0, 1) << "Вчера";
        // Just 22 hours and 50 minutes lie between the two times, yet the date has changed, so
        // this must not read as today.
        QTest::newRow("yesterday over summer time")
            << at(2026, 3, 29, 0, 30) << at(2026, 3, 30, 0, 20) << "Вчера";
        QTest::newRow("two days back") << at(2026, 3, 5) << at(2026, 3, 7) << "5 марта";
        QTest::newRow("other year") << at(2024, 3, 5) << at(2026, 3, 7) << "5 марта 2024";
        QTest::newRow("january") << at(2026, 1, 1) << at(2026, 3, 7) << "1 января";
        // Two days back is enough to bring in the year: the calendar year counts, not how long ago
        // it was.
        QTest::newRow("december last year")
            << at(2025, 12, 31) << at(2026, 1, 2) << "31 декабря 2025";
        // A date ahead of `now` gets the plain form. A check such as "at most 0 days back" for
        // today would wrongly catch it, since its distance is -1.
        QTest::newRow("tomorrow") << at(2026, 3, 8) << at(2026, 3, 7) << "8 марта";
    }
    void formatDateHeader() {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(veltro::formatDateHeader(time, now), text);
    }

    // The form gets coarser with distance: the time for today, a weekday for one to six days back,
    // then day and month, and a two-digit year once the year differs.
    void formatChatTime_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // 5 May 2026 is a Tuesday.
        QTest::newRow("00:01 today") << at(2026, 5, 5, 0, 1) << at(2026, 5, 5, 0, 2) << "00:01";
        // Two minutes earlier but on the previous date, so the weekday replaces the time. Unlike
        // the date header, this form has no word for yesterday.
        QTest::newRow("23:59 yesterday") << at(2026, 5, 4, 23, 59) << at(2026, 5, 5, 0, 1) << "Пн";
        // Six days is the furthest a weekday reaches: the next step back would be a Tuesday again
        // and could be taken for today.
        QTest::newRow("six days back") << at(2026, 4, 29, 8) << at(2026, 5, 5, 20) << "Ср";
        // Little more than six days have elapsed, 6 days and 2 minutes, but seven dates lie
        // between, so the date form applies.
        QTest::newRow("seven days back")
            << at(2026, 4, 28, 23, 59) << at(2026, 5, 5, 0, 1) << "28.04";
        // Qt numbers the days from Monday as 1 to Sunday as 7, so this row checks the last entry
        // of the week.
        QTest::newRow("sunday") << at(2026, 5, 3) << at(2026, 5, 5) << "Вс";
        QTest::newRow("other year") << at(2025, 3, 5) << at(2026, 1, 1) << "05.03.25";
        // The year keeps its leading zero: 2009 becomes 09, not 9.
        QTest::newRow("year 2009") << at(2009, 11, 7) << at(2026, 1, 1) << "07.11.09";
        // Two hours ahead but on the next date, so neither the time nor a weekday is used.
        QTest::newRow("future") << at(2026, 5, 6, 1) << at(2026, 5, 5, 23) << "06.05";
        // Summer time began on Sunday 29 March: the Saturday before is two days back.
        QTest::newRow("weekday over summer time")
            << at(2026, 3, 28, 23) << at(2026, 3, 30, 0, 10) << "Сб";
        QTest::newRow("yesterday over summer time")
            << at(2026, 3, 29, 0, 30) << at(2026, 3, 30, 0, 20) << "Вс";
    }
    void formatChatTime() {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(veltro::formatChatTime(time, now), text);
    }

    // The rows are measured against 5 May 2026, 00:05, the time fixed in the test below. Being so
    // close to midnight, it puts 23:59 on the day before although only six minutes have passed.
    void formatPresenceSubtitle_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QDateTime>("lastSeen");  // invalid: never seen
        QTest::addColumn<QString>("text");
        const QDateTime none;
        // Being online outranks any last-seen time, whether it is days old as here or absent as in
        // the next row.
        QTest::newRow("online") << true << at(2026, 5, 1) << "в сети";
        QTest::newRow("online never seen") << true << none << "в сети";
        QTest::newRow("never seen") << false << none << "не в сети";
        QTest::newRow("today") << false << at(2026, 5, 5, 0, 1) << "был(а) в сети в 00:01";
        QTest::newRow("yesterday 23:59")
            << false << at(2026, 5, 4, 23, 59) << "был(а) в сети вчера в 23:59";
        // Older times within the year show day and month without a weekday, and both time fields
        // stay padded.
        QTest::newRow("this year")
            << false << at(2026, 2, 3, 7, 8) << "был(а) в сети 03.02 в 07:08";
        // The year has four digits here, unlike the short date that formatChatTime gives.
        QTest::newRow("other year")
            << false << at(2025, 12, 31, 22, 0) << "был(а) в сети 31.12.2025 в 22:00";
    }
    void formatPresenceSubtitle() {
        QFETCH(bool, online);
        QFETCH(QDateTime, lastSeen);
        QFETCH(QString, text);
        // The column type is a plain QDateTime, so an invalid value stands for "none" in the rows
        // and is turned into an empty optional, which is what the function takes.
        const std::optional<QDateTime> seen =
            lastSeen.isValid() ? std::optional(lastSeen) : std::nullopt;
        QCOMPARE(veltro::formatPresenceSubtitle(online, seen, at(2026, 5, 5, 0, 5)), text);
    }

    // The last-seen time is 22 hours and 50 minutes old because the day had 23 hours. The line
    // must still say yesterday, which fails if the age is compared with 24 hours.
    void presenceYesterdayOverSummerTime() {
        QCOMPARE(
            veltro::formatPresenceSubtitle(false, at(2026, 3, 29, 0, 30), at(2026, 3, 30, 0, 20)),
            QStringLiteral("был(а) в сети вчера в 00:30"));
    }

    // The initials are the first visible character of the first two words, in upper case, or "?"
    // if there is no word. A visible character may span several code units, so taking the first
    // QChar of a word would cut some of these names apart.
    void initialsOfOddNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("spaces only") << "  \t "
                                     << "?";
        // Runs of spaces and a tab count as one separator, padding yields no empty word, and the
        // third word is ignored.
        QTest::newRow("three words padded") << "  анна   мария\tиванова  "
                                            << "АМ";
        QTest::newRow("one word") << "boris"
                                  << "B";
        // U+00A0 separates words like an ordinary space; otherwise the result would be a single
        // "I".
        QTest::newRow("no-break space between") << QStringLiteral("ivan\u00a0petrov") << "IP";
        QTest::newRow("emoji first")
            << QStringLiteral("\U0001F431 кот") << QStringLiteral("\U0001F431К");
        // A flag is a pair of regional indicators, four UTF-16 units in all. Keeping one code
        // point would leave half a flag.
        QTest::newRow("flag emoji") << QStringLiteral("\U0001F1F7\U0001F1FA team")
                                    << QStringLiteral("\U0001F1F7\U0001F1FAT");
        // One word, one visible character: three emoji held together by zero-width joiners, eight
        // UTF-16 units that must stay together.
        QTest::newRow("family emoji")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // The marks follow their base letter, and upper-casing changes the letter while leaving
        // both marks in place and in order.
        QTest::newRow("combining marks") << QStringLiteral("e\u0301\u0302lie o\u0308tto")
                                         << QStringLiteral("E\u0301\u0302O\u0308");
        QTest::newRow("digits") << "42 team"
                                << "4T";
    }
    void initialsOfOddNames() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(initialsOf(name), initials);
    }

    void avatarPalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Each index of the palette, reached by an id of one code unit (its hash is the unit; 7 for 0).
    void avatarPalette() {
        QFETCH(bool, dark);
        const ColorScheme scheme = dark ? AppTheme::dark().colors : AppTheme::light().colors;
        // The order is part of the expectation: the position is the id's hash modulo 7, and
        // tertiary comes before secondary. Reordering the colours would give existing ids a
        // different avatar colour.
        const QColor palette[7] = {scheme.primary,     scheme.tertiary,    scheme.secondary,
                                   QColor(0xFF009688), QColor(0xFF673AB7), QColor(0xFFFF9800),
                                   QColor(0xFFE91E63)};
        for (int index = 0; index < 7; ++index) {
            // For index 0 the id is U+0007, whose hash 7 leaves remainder 0 and so lands on the
            // first colour.
            const QString id(QChar(index == 0 ? 7 : index));
            QCOMPARE(avatarColor(id, scheme).rgba(), palette[index].rgba());
        }
        // An empty id has no characters to hash and takes the first palette entry.
        QCOMPARE(avatarColor(QString(), scheme), scheme.primary);
        // The code of "a" is 97, and 97 mod 7 = 6, the last entry.
        QCOMPARE(avatarColor(QStringLiteral("a"), scheme), QColor(0xFFE91E63));
        // "ab" = 97 * 31 + 98 = 3105, 3105 mod 7 = 4.
        QCOMPARE(avatarColor(QStringLiteral("ab"), scheme), QColor(0xFF673AB7));
    }

    // No particular colour is expected for this long id; what counts is that a copy of the string
    // and a freshly obtained scheme lead to the same one.
    void avatarColourStableForAnId() {
        const ColorScheme scheme = AppTheme::light().colors;
        const QString id = QStringLiteral("8f14e45f-ceea-467f-a0e6-7b2c1a7c2f3e");
        const QColor first = avatarColor(id, scheme);
        QCOMPARE(avatarColor(QString(id), scheme), first);
        QCOMPARE(avatarColor(id, AppTheme::light().colors), first);
    }

    void avatarTertiaryFallsBackToSecondary() {
        ColorScheme scheme = AppTheme::light().colors;
        scheme.tertiary = QColor();
        // The id's hash is 1, the tertiary position. A default-constructed QColor is invalid, and
        // the secondary colour takes its place.
        QCOMPARE(avatarColor(QStringLiteral("\x01"), scheme), scheme.secondary);
    }

    // Ids are replaced by member names where the chat is given and knows them; otherwise the id
    // itself appears. A missing piece leaves a gap in the sentence, and an unknown event gives an
    // empty text.
    void systemEventText_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("target");  // "-" for none
        QTest::addColumn<QString>("title");   // "-" for none
        QTest::addColumn<bool>("withChat");
        QTest::addColumn<QString>("text");
        QTest::newRow("created") << "group_created"
                                 << "u1"
                                 << "-"
                                 << "-" << true << "Анна создал группу";
        QTest::newRow("created without chat") << "group_created"
                                              << "u1"
                                              << "-"
                                              << "-" << false << "u1 создал группу";
        QTest::newRow("added") << "member_added"
                               << "u1"
                               << "u2"
                               << "-" << true << "Анна добавил Борис";
        // The chat is present but has no member u9, so one sentence mixes a name and a raw id.
        QTest::newRow("added stranger") << "member_added"
                                        << "u1"
                                        << "u9"
                                        << "-" << true << "Анна добавил u9";
        // The space before the absent name stays at the end of the text. The next row expects the
        // same for a target that is set but empty.
        QTest::newRow("added no target") << "member_added"
                                         << "u1"
                                         << "-"
                                         << "-" << true << "Анна добавил ";
        QTest::newRow("added empty target") << "member_added"
                                            << "u1"
                                            << ""
                                            << "-" << true << "Анна добавил ";
        QTest::newRow("left") << "member_left"
                              << "u2"
                              << "-"
                              << "-" << true << "Борис вышел из группы";
        QTest::newRow("left empty actor") << "member_left"
                                          << ""
                                          << "-"
                                          << "-" << true << " вышел из группы";
        QTest::newRow("removed") << "member_removed"
                                 << "u1"
                                 << "u2"
                                 << "-" << true << "Анна удалил Борис";
        QTest::newRow("removed no chat") << "member_removed"
                                         << "u1"
                                         << "u2"
                                         << "-" << false << "u1 удалил u2";
        QTest::newRow("title") << "title_changed"
                               << "u1"
                               << "-"
                               << "Клуб" << true << "Название изменено на «Клуб»";
        // U+202E and U+2069 are dropped from the title. Left in, a direction override could
        // reorder the text that follows it, including the closing quote.
        QTest::newRow("title with direction controls")
            << "title_changed"
            << "u1"
            << "-"
            << "Кл\u202Eбу\u2069" << true << "Название изменено на «Клбу»";
        QTest::newRow("title absent") << "title_changed"
                                      << "u1"
                                      << "-"
                                      << "-" << true << "Название изменено на «»";
        QTest::newRow("avatar") << "avatar_changed"
                                << "u2"
                                << "-"
                                << "-" << true << "Борис обновил фото";
        // An event kind the function does not know yields an empty string, not the raw kind.
        QTest::newRow("other kind") << "pinned"
                                    << "u1"
                                    << "-"
                                    << "-" << true << "";
        QTest::newRow("empty kind") << ""
                                    << "u1"
                                    << "-"
                                    << "-" << true << "";
    }
    void systemEventText() {
        QFETCH(QString, event);
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(QString, title);
        QFETCH(bool, withChat);
        QFETCH(QString, text);
        SystemEventData data;
        data.event = event;
        data.actorId = actor;
        // "-" leaves the optional unset, whereas "" sets it to an empty string, so the rows can
        // tell the two cases apart.
        if (target != QLatin1String("-")) data.targetId = target;
        if (title != QLatin1String("-")) data.title = title;
        const Chat chat = groupWith({member(QStringLiteral("u1"), QStringLiteral("Анна")),
                                     member(QStringLiteral("u2"), QStringLiteral("Борис"))});
        // The function takes the chat by pointer, and null means that no member names are
        // available.
        QCOMPARE(veltro::systemEventText(data, withChat ? &chat : nullptr), text);
    }
};

// A QCoreApplication is enough, since colours and strings need no window system; the test can run
// without a display.
QTEST_GUILESS_MAIN(TestChatFormat)
#include "test_chat_format.moc"
