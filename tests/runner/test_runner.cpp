// Starts the real `veltro` program offscreen and reads what it reports.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QStringList kPluginOrder = {
    "audio_playback", "emoji_panel",   "file_dialogs",   "push_core",       "secure_storage",
    "webrtc",         "gallery_saver", "geolocation",    "biometrics",      "desktop_notifications",
    "media_player",   "video_output",  "permissions",    "audio_recording", "screen_info",
    "tray",           "url_opener",    "volume_control", "window_control"};

class RunnerProcess {
public:
    using Prepare = std::function<void(QProcessEnvironment& env, const QString& home)>;

    explicit RunnerProcess(const QStringList& arguments, const Prepare& prepare = {}) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The start's steps are debug lines, which a normal start does not write.
        env.insert("QT_LOGGING_RULES", "qt.*=false\nveltro.*.debug=true");
        env.insert("HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        if (prepare) prepare(env, m_home.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VELTRO_PROGRAM), arguments);
    }
    ~RunnerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Whether the output read so far contains `fragment`; reads what has arrived first.
    bool printed(const QString& fragment) {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output.contains(fragment);
    }
    bool terminateAndWait() {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        const bool finished = m_process.waitForFinished(10000);
        m_output += QString::fromUtf8(m_process.readAll());
        return finished;
    }
    bool waitForExit(int timeoutMs = 10000) {
        const bool finished = m_process.waitForFinished(timeoutMs);
        m_output += QString::fromUtf8(m_process.readAll());
        return finished;
    }
    void crash() {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString home() const { return m_home.path(); }
    QString output() const { return m_output; }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_output;
};

QStringList registrations(const QString& output) {
    QStringList names;
    for (const auto& line : output.split('\n')) {
        const QString prefix = QStringLiteral("registered plug-in ");
        const auto at = line.indexOf(prefix);
        if (at >= 0) names << line.mid(at + prefix.size()).trimmed();
    }
    return names;
}

}  // namespace

class TestRunner : public QObject {
    Q_OBJECT
private slots:
    void startsShowsAndExitsCleanly() {
        RunnerProcess runner({});
        QTRY_VERIFY2_WITH_TIMEOUT(runner.printed("main window shown: Lumora"),
                                  qPrintable(runner.output()), 10000);
        QVERIFY(runner.output().contains("/data/libapp.so"));
        QCOMPARE(registrations(runner.output()), kPluginOrder);

        QVERIFY(runner.terminateAndWait());
        QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(runner.exitCode(), 0);
        const auto output = runner.output();
        const auto engineDown = output.indexOf("engine shut down");
        const auto windowGone = output.indexOf("window destroyed");
        QVERIFY2(engineDown >= 0 && windowGone > engineDown, qPrintable(output));
    }

    // Left as it comes, a start up to its window and its end write no debug line: each line
    // a user sees in the terminal is a warning of something that went wrong.
    void aNormalStartWritesNoDebugLines() {
        RunnerProcess runner({}, [](QProcessEnvironment& env, const QString&) {
            env.remove("QT_LOGGING_RULES");
            env.insert("QT_MESSAGE_PATTERN", "%{type} %{category}: %{message}");
        });
        QTest::qWait(3000);  // past the window and the first pass of the sign-in
        QVERIFY(runner.terminateAndWait());
        QCOMPARE(runner.exitCode(), 0);
        const QString output = runner.output();
        for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
            QVERIFY2(!line.startsWith("debug ") && !line.startsWith("info "), qPrintable(output));
        }
        QVERIFY2(!output.contains("registered plug-in"), qPrintable(output));
    }

    void startMinimizedKeepsTheWindowHidden() {
        RunnerProcess runner({"--start-minimized"});
        QTRY_VERIFY2_WITH_TIMEOUT(runner.printed("loaded app from"), qPrintable(runner.output()),
                                  10000);
        // The window would be shown on the first pass of the event loop; give it several.
        QTest::qWait(1500);
        QVERIFY(!runner.printed("main window shown"));
        QVERIFY(runner.terminateAndWait());
        QCOMPARE(runner.exitCode(), 0);
        QVERIFY(!runner.output().contains("main window shown"));
    }

    // One program per user and data folder: a later launch on the same folder hands its
    // arguments to the running program, which shows its window, and ends without loading
    // anything of its own, also in a session without a runtime folder. A program that crashed
    // leaves no claim behind.
    void aSecondLaunch_data() {
        QTest::addColumn<bool>("sameDataFolder");
        QTest::addColumn<bool>("firstCrashed");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("same data folder") << true << false << true << true;
        QTest::newRow("same data folder, no runtime folder") << true << false << true << false;
        QTest::newRow("another data folder") << false << false << false << true;
        QTest::newRow("after the first crashed") << true << true << false << true;
    }
    void aSecondLaunch() {
        QFETCH(bool, sameDataFolder);
        QFETCH(bool, firstCrashed);
        QFETCH(bool, handedOver);
        QFETCH(bool, runtimeFolder);
        RunnerProcess first({"--start-minimized"}, [&](QProcessEnvironment& env, const QString&) {
            if (!runtimeFolder) env.remove("XDG_RUNTIME_DIR");
        });
        QTRY_VERIFY2_WITH_TIMEOUT(first.printed("loaded app from"), qPrintable(first.output()),
                                  10000);
        if (firstCrashed) first.crash();
        const QString firstHome = first.home();
        RunnerProcess second({"--from-a-second-launch"},
                             [&](QProcessEnvironment& env, const QString&) {
                                 if (!runtimeFolder) env.remove("XDG_RUNTIME_DIR");
                                 if (!sameDataFolder) return;
                                 env.insert("HOME", firstHome);
                                 if (runtimeFolder) env.insert("XDG_RUNTIME_DIR", firstHome);
                                 env.insert("XDG_CONFIG_HOME", firstHome + "/config");
                             });
        if (handedOver) {
            QVERIFY(second.waitForExit());
            QCOMPARE(second.exitCode(), 0);
            QVERIFY2(second.output().contains("handed the launch to the running program"),
                     qPrintable(second.output()));
            QVERIFY(!second.output().contains("registered plug-in"));
            QVERIFY(!second.output().contains("loaded app from"));
            QTRY_VERIFY2_WITH_TIMEOUT(first.printed("launched again with: --from-a-second-launch"),
                                      qPrintable(first.output()), 10000);
            QTRY_VERIFY2_WITH_TIMEOUT(first.printed("main window shown: Lumora"),
                                      qPrintable(first.output()), 10000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(second.printed("main window shown: Lumora"),
                                      qPrintable(second.output()), 10000);
            QVERIFY(!second.output().contains("handed the launch"));
            if (!firstCrashed) {
                QTest::qWait(500);
                QVERIFY(!first.printed("launched again"));
            }
        }
    }

    // Every stored source broken at once: no keyring (no session bus), a documents folder that
    // cannot be created, a preferences file that cannot be read. The program still starts, says
    // why, and reaches the welcome screen.
    void startsWithEveryFallback() {
        RunnerProcess runner({}, [](QProcessEnvironment& env, const QString& home) {
            env.remove("DBUS_SESSION_BUS_ADDRESS");
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus");
            QFile documents(home + "/Documents");
            documents.open(QIODevice::WriteOnly);
            QDir().mkpath(home + "/config/ru.veltro/Lumora.ini");
        });
        for (const char* line : {"TokenStorage.create failed, fallback to in-memory: ",
                                 "createLocalStore failed, fallback to in-memory: ",
                                 "loadCloseToTrayPref failed, fallback to true: "}) {
            QTRY_VERIFY2_WITH_TIMEOUT(runner.printed(line), qPrintable(runner.output()), 10000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(runner.printed("main window shown: Lumora"),
                                  qPrintable(runner.output()), 10000);
        QVERIFY(runner.terminateAndWait());
        QCOMPARE(runner.exitCode(), 0);
        QVERIFY2(!runner.output().contains("uncaught error"), qPrintable(runner.output()));
    }
};

QTEST_GUILESS_MAIN(TestRunner)
#include "test_runner.moc"
