// Validators, avatar initials and colours, the wide-layout test, URL opening and the queued
// bottom messages.
#include "core/responsive/responsive.h"
#include "core/theme/app_theme.h"
#include "core/ui/avatar_palette.h"
#include "core/ui/open_url_io.h"
#include "core/ui/transient_messages.h"
#include "core/validators/validators.h"
#include "fake_url_opener.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

// Exercises small presentation helpers in one process without a display. Table rows feed the
// validators and initials, where an expected text stands for the outcome and an empty one means
// the value is accepted. The colour test recomputes the hash on its own and compares the choice.
// Address opening goes through a fake opener whose record shows what got past the check. The two
// message tests run on short real timers, so they depend on the waiting macros to spin the event
// loop. Each test builds its own objects and none relies on another having run.
class TestUiHelpers : public QObject {
    Q_OBJECT
private slots:
    void validators_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");  // "" = valid
        // Blanks around the address are ignored, while a blank within it, as in the rows below,
        // makes it malformed.
        QTest::newRow("email padded") << "email"
                                      << "  a@b.co  "
                                      << "";
        // Blanks alone count as an empty field, so the request to enter an address wins over the
        // complaint about its form.
        QTest::newRow("email empty") << "email"
                                     << "   "
                                     << "Введите email";
        QTest::newRow("email no dot") << "email"
                                      << "a@bco"
                                      << "Некорректный email";
        QTest::newRow("email blank inside") << "email"
                                            << "a b@c.de"
                                            << "Некорректный email";
        // U+00A0 is not the ASCII blank; this row keeps the check from looking for ' ' alone.
        QTest::newRow("email no-break space inside")
            << "email" << QStringLiteral("a\u00a0b@c.de") << "Некорректный email";
        // Passwords are not trimmed: seven blanks are too short rather than empty, and eight are
        // accepted.
        QTest::newRow("password 7 blanks") << "password"
                                           << "       "
                                           << "Минимум 8 символов";
        QTest::newRow("password 8 blanks") << "password"
                                           << "        "
                                           << "";
        QTest::newRow("password empty") << "password"
                                        << ""
                                        << "Введите пароль";
        // Measured after trimming: five characters are typed, but one letter remains. Two letters,
        // as in "Ян" below, are enough.
        QTest::newRow("name one letter") << "name"
                                         << "  Я  "
                                         << "Слишком короткое имя";
        QTest::newRow("name empty") << "name"
                                    << " "
                                    << "Введите имя";
        QTest::newRow("name ok") << "name"
                                 << "Ян"
                                 << "";
        QTest::newRow("username capital") << "username"
                                          << "Anna"
                                          << "Только a-z, 0-9 и _, от 3 до 32 символов";
        // This row and the next stand on both sides of the upper limit: 33 characters are refused,
        // 32 pass.
        QTest::newRow("username 33")
            << "username" << QString(33, 'a') << "Только a-z, 0-9 и _, от 3 до 32 символов";
        QTest::newRow("username 32") << "username" << QString(32, 'a') << "";
        QTest::newRow("username empty") << "username"
                                        << ""
                                        << "Введите имя пользователя";
    }
    void validators() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // An empty optional means valid. A new kind in the table needs its own branch below, since
        // without one the result stays empty and reads as valid.
        std::optional<QString> result;
        if (kind == "email") result = Validators::email(value);
        if (kind == "password") result = Validators::password(value);
        if (kind == "name") result = Validators::name(value);
        if (kind == "username") result = Validators::username(value);
        // The null QString from value_or compares equal to the "" of the table, because Qt treats
        // null and empty strings as equal here.
        QCOMPARE(result.value_or(QString()), message);
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("blank") << "   "
                               << "?";
        QTest::newRow("one word") << "анна"
                                  << "А";
        // The first two words count and the third is ignored; the leading and doubled blanks must
        // not produce empty words.
        QTest::newRow("two words") << " ivan  petrov sidorov"
                                   << "IP";
        // U+1F600 takes two UTF-16 units. Taking a single QChar as the first letter would leave
        // half a surrogate pair.
        QTest::newRow("emoji stays whole")
            << QStringLiteral("\U0001F600 x") << QStringLiteral("\U0001F600X");
        // The letter and its accent are two code points but one visible character, so both must
        // survive the cut and the upper-casing.
        QTest::newRow("combining mark stays")
            << QStringLiteral("e\u0301va") << QStringLiteral("E\u0301");
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(initialsOf(name), initials);
    }

    void avatarColourFollowsTheHash() {
        const auto scheme = AppTheme::light().colors;
        QCOMPARE(avatarColor(QString(), scheme), scheme.primary);  // hash 0
        // A one-character id hashes to its own code: 0 * 31 + 1 = 1 picks the second colour, and 6
        // picks the seventh and last.
        QCOMPARE(avatarColor(QStringLiteral("\x01"), scheme), scheme.tertiary);
        QCOMPARE(avatarColor(QStringLiteral("\x06"), scheme), QColor::fromRgba(0xFFE91E63));
        // A long id keeps the hash to 31 bits without overflow: stable result.
        const QString longId(500, QChar(0xFFFF));
        QCOMPARE(avatarColor(longId, scheme), avatarColor(longId, scheme));
        // With h below 2^31, h * 31 + 65535 stays below 2^36, which fits 64 bits but not 32.
        // Reducing at each step keeps that bound for all 500 characters.
        quint64 h = 0;
        for (QChar c : longId) h = (h * 31 + c.unicode()) % (1ull << 31);
        // The order matters, as the hash modulo 7 is the index: three colours come from the theme,
        // then four fixed ones.
        const QColor expected[7] = {scheme.primary,     scheme.tertiary,    scheme.secondary,
                                    QColor(0xFF009688), QColor(0xFF673AB7), QColor(0xFFFF9800),
                                    QColor(0xFFE91E63)};
        QCOMPARE(avatarColor(longId, scheme).rgba(), expected[h % 7].rgba());
    }

    void wideLayoutStartsAt900() {
        // 899.9 would round to 900, so this also shows that the width is compared unrounded. The
        // limit itself already counts as wide.
        QVERIFY(!isWideLayout(899.9));
        QVERIFY(isWideLayout(900));
    }

    void opensOnlyWebAddresses() {
        test::FakeUrlOpener opener;
        openUrl(&opener, QStringLiteral("https://site.test/terms.html"));
        QCOMPARE(opener.opened.size(), 1);
        for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share",
                                "not a url", "http://"}) {
            QVERIFY_THROWS_EXCEPTION(OpenUrlError, openUrl(&opener, QString::fromLatin1(bad)));
        }
        // Still the one address from above: a refusal is thrown before the opener is reached.
        QCOMPARE(opener.opened.size(), 1);
    }

    void bottomMessagesQueue() {
        TransientMessages messages(std::chrono::milliseconds(20));
        QStringList shown;
        // Connected before the first show(), so the change to the first message is recorded as
        // well.
        connect(&messages, &TransientMessages::currentChanged, this,
                [&] { shown << messages.current(); });
        messages.show(QStringLiteral("первое"));
        messages.show(QStringLiteral("второе"));
        QCOMPARE(messages.current(), QStringLiteral("первое"));
        // The message on screen is not counted as waiting.
        QCOMPARE(messages.waiting(), 1);
        // Emptying the queue is a change too, which is why the recorded list ends with an empty
        // string.
        QTRY_VERIFY(!messages.showing());
        // Each message had its turn, in order; none was dropped.
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("первое"), QStringLiteral("второе"), QString()}));
    }
    void progressNoticeGoesSooner() {
        // Ordinary messages last an hour here and progress notices 20 ms. Were the notice held for
        // the ordinary time, the wait below would run out.
        TransientMessages messages(std::chrono::hours(1), std::chrono::milliseconds(20));
        messages.showProgress(QStringLiteral("Проверяем обновления…"));
        messages.show(QStringLiteral("Установлена последняя версия"));
        QTRY_COMPARE(messages.current(), QStringLiteral("Установлена последняя версия"));
        // The ordinary message keeps its own, longer time.
        QTest::qWait(60);
        // 60 ms is three times the progress duration; had the short time been applied to this
        // message, it would be gone by now.
        QCOMPARE(messages.current(), QStringLiteral("Установлена последняя версия"));
    }
};

// A core application is enough, since QColor and the timers need no display.
QTEST_GUILESS_MAIN(TestUiHelpers)
#include "test_ui_helpers.moc"
