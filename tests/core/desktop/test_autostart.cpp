// Start at login: the XDG autostart entry, the switch over it and the state at start.
#include "await_task.h"
#include "core/desktop/autostart_controller.h"
#include "core/desktop/launch_at_startup_host.h"
#include "fake_preferences.h"
#include "log_capture.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;

namespace {

// Carries the signal that a held write in ScriptedHost waits for.
class Gate : public QObject {
    Q_OBJECT
signals:
    void released();
};

// A registration that answers when told to, or fails.
class ScriptedHost final : public AutostartHost {
public:
    bool enabled = false;
    bool failing = false;
    // While this is set, a write stops before it changes `enabled` and goes on after release().
    bool holdWrites = false;
    // Counts attempts, so writes that fail or are still held are included.
    int writes = 0;

    QCoro::Task<void> enable() override { co_await write(true); }
    QCoro::Task<void> disable() override { co_await write(false); }
    QCoro::Task<bool> isEnabled() override {
        // Thrown inside a coroutine, the error is kept in the task and reaches the caller only
        // when the task is awaited.
        if (failing) throw std::runtime_error("registry unavailable");
        co_return enabled;
    }
    // The signal is not remembered, so this wakes only a write that is already waiting.
    void release() { emit m_gate.released(); }

private:
    QCoro::Task<void> write(bool value) {
        ++writes;
        if (holdWrites) co_await qCoro(&m_gate, &Gate::released);
        if (failing) throw std::runtime_error("access denied");
        enabled = value;
    }
    Gate m_gate;
};

// A file that cannot be opened reads as empty text, so the content checks on it fail.
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // Sends the entries to a temporary directory, so the tests neither read nor change the
        // login entries of the user who runs them. It has to happen before a host works out its
        // path.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void enableWritesAnEntryThatStartsMinimisedAndDisableRemovesIt() {
        LaunchAtStartupHost host(
            {QStringLiteral("Lumora"), QStringLiteral("/opt/lumora/bin/veltro")});
        const QString path = m_config.path() + "/autostart/Lumora.desktop";
        QCOMPARE(host.entryPath(), path);
        QVERIFY(!test::awaitTask(host.isEnabled()));
        test::awaitTask(host.enable());
        const QString text = readFile(path);
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        // The line breaks on both sides make this match the whole line, so nothing may stand
        // before or after the command.
        QVERIFY(text.contains("\nExec=\"/opt/lumora/bin/veltro\" --start-minimized\n"));
        QVERIFY(test::awaitTask(host.isEnabled()));
        QCOMPARE(host.command(), QStringLiteral("\"/opt/lumora/bin/veltro\" --start-minimized"));

        test::awaitTask(host.disable());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!test::awaitTask(host.isEnabled()));
        test::awaitTask(host.disable());  // nothing to remove is no failure
    }

    void execValueEscapesThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("spaces") << "/home/a b/veltro"
                                << R"("/home/a b/veltro" --start-minimized)";
        // Two layers of escaping meet here. Quoting puts one backslash before a quote, dollar,
        // backtick or backslash, and the string rules of desktop files then double each backslash,
        // so a quote ends up with two in front.
        QTest::newRow("quote and dollar") << R"(/x/"$HOME"/v)"
                                          << R"("/x/\\"\\$HOME\\"/v" --start-minimized)";
        // The backslash in the path becomes two by quoting and four by the second layer.
        QTest::newRow("backtick and backslash") << R"(/x/`id`\v)"
                                                << R"("/x/\\`id\\`\\\\v" --start-minimized)";
        // A percent sign starts a field code in an Exec value, so a literal one is doubled.
        QTest::newRow("field code") << "/x/100%u/v"
                                    << R"("/x/100%%u/v" --start-minimized)";
        // The expected text is a raw string, so its \n is a backslash and an n. The path therefore
        // stays on one line and cannot add a second Exec key to the entry.
        QTest::newRow("line break") << "/x/a\nExec=evil"
                                    << R"("/x/a\nExec=evil" --start-minimized)";
    }
    void execValueEscapesThePath() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(LaunchAtStartupHost::execValue(path), exec);
    }

    void anEntryForAnotherProgramOrSwitchedOffCountsAsOff_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        const QString exec = "Exec=\"/opt/v\" --start-minimized\n";
        QTest::newRow("ours") << "[Desktop Entry]\n" + exec << true;
        QTest::newRow("moved program") << "[Desktop Entry]\nExec=\"/old/v\" --start-minimized\n"
                                       << false;
        QTest::newRow("no flag") << "[Desktop Entry]\nExec=\"/opt/v\"\n" << false;
        // The right command is not enough: Hidden=true, or the desktop's own switch in the next
        // row, turns the entry off.
        QTest::newRow("hidden") << "[Desktop Entry]\n" + exec + "Hidden=true\n" << false;
        QTest::newRow("desktop switch off")
            << "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n"
            << false;
        // The Exec line counts only inside the [Desktop Entry] group.
        QTest::newRow("other group") << "[Other]\n" + exec << false;
    }
    void anEntryForAnotherProgramOrSwitchedOffCountsAsOff() {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        LaunchAtStartupHost host({QStringLiteral("Lumora"), QStringLiteral("/opt/v")});
        // The entry is written by hand here, without enable(), so the autostart directory may not
        // exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(host.entryPath()).absolutePath()));
        QFile file(host.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry.toUtf8());
        // Closing writes out the buffered text before the host reads the file.
        file.close();
        QCOMPARE(test::awaitTask(host.isEnabled()), enabled);
        // Switching on rewrites the entry for this program.
        test::awaitTask(host.enable());
        QVERIFY(test::awaitTask(host.isEnabled()));
        // All rows use the same path, so the entry is removed before the next one.
        test::awaitTask(host.disable());
    }

    void theRegistrationWinsAtStartAndNothingIsWritten_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("expected");
        QTest::newRow("registered, stored false") << QVariant(false) << true << false << true;
        QTest::newRow("not registered, stored true") << QVariant(true) << false << false << false;
        // The stored value decides only when the registration cannot be read.
        QTest::newRow("registry fails, stored true") << QVariant(true) << false << true << true;
        // `registered` is true here, but the host throws before it can say so, and with nothing
        // stored the answer is off.
        QTest::newRow("registry fails, nothing stored") << QVariant() << true << true << false;
    }
    void theRegistrationWinsAtStartAndNothingIsWritten() {
        QFETCH(QVariant, stored);
        QFETCH(bool, registered);
        QFETCH(bool, failing);
        QFETCH(bool, expected);
        test::FakePreferences preferences;
        // An invalid QVariant stands for a preference that was never stored, so the key is left
        // out altogether.
        if (stored.isValid()) preferences.values.insert(kAutostartKey, stored);
        const auto before = preferences.values;
        ScriptedHost host;
        host.enabled = registered;
        host.failing = failing;
        test::LogCapture log;
        QCOMPARE(test::awaitTask(resolveAutostartPref(host, &preferences)), expected);
        // The message must appear when the host fails and must be absent when it does not.
        QCOMPARE(
            log.contains(
                "AutostartHost.isEnabled failed, fallback to persisted pref: registry unavailable"),
            failing);
        QCOMPARE(preferences.values, before);
        QCOMPARE(host.writes, 0);
    }

    void switchWritesTheRegistrationFirst() {
        test::FakePreferences preferences;
        ScriptedHost host;
        AutostartPrefNotifier notifier(host, &preferences, false);
        QSignalSpy changed(&notifier, &AutostartPrefNotifier::valueChanged);
        test::awaitTask(notifier.set(true));
        QVERIFY(host.enabled);
        QVERIFY(notifier.value());
        QCOMPARE(preferences.values.value(kAutostartKey), QVariant(true));
        // Setting the value it already has does nothing: the counts below stay at one write and
        // one signal.
        test::awaitTask(notifier.set(true));
        QCOMPARE(host.writes, 1);
        QCOMPARE(changed.count(), 1);

        // From here the registration refuses the write. Since it is tried first, the value and the
        // stored preference both stay true, and `busy` is cleared so that a later change can be
        // made.
        host.failing = true;
        test::LogCapture log;
        test::awaitTask(notifier.set(false));
        QVERIFY(log.contains("AutostartPrefNotifier.set(false) failed: access denied"));
        QVERIFY(notifier.value());
        QVERIFY(!notifier.busy());
        QCOMPARE(preferences.values.value(kAutostartKey), QVariant(true));
    }

    void aSecondChangeWhileWritingIsIgnored() {
        test::FakePreferences preferences;
        ScriptedHost host;
        host.holdWrites = true;
        AutostartPrefNotifier notifier(host, &preferences, false);
        // The call runs as far as the held write before it returns, which is why `busy` is already
        // true on the next line. The task is kept so that it can be awaited after the release.
        auto first = notifier.set(true);
        QVERIFY(notifier.busy());
        // This has to end while the first write is still held; if it waited for its turn, it could
        // not finish before release() below.
        test::awaitTask(notifier.set(false));
        QCOMPARE(host.writes, 1);
        host.release();
        test::awaitTask(std::move(first));
        // The ignored change is dropped, not saved for later, so the value ends up as the first
        // call set it.
        QVERIFY(notifier.value());
        QVERIFY(!notifier.busy());
    }

    void loaderFallsBackToOff() {
        test::FakePreferences preferences;
        QCOMPARE(loadAutostartPref(&preferences), false);
        preferences.values.insert(kAutostartKey, true);
        QCOMPARE(loadAutostartPref(&preferences), true);
        // The stored value is still true, but reading it now fails, and a failed read counts as
        // off.
        preferences.failing = true;
        QCOMPARE(loadAutostartPref(&preferences), false);
    }

private:
    // Lives as long as the test object, since the environment points to it through all the tests,
    // and removes the directory at the end.
    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
