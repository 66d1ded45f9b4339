// Start at login through the Run value, against a registry in memory: what counts as on, what
// switching writes, and the running program's path in both registered forms.
#include "await_task.h"
#include "core/desktop/launch_at_startup_host.h"
#include "core/desktop/run_value_registration.h"
#include "run_value_cases.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <map>
#include <stdexcept>
#include <utility>
#include <variant>

using namespace veltro;

namespace {

// Checks that LaunchAtStartupHost reads and writes the two registry values behind start at login.
// Each test puts values into this map-backed StartupRegistry, or makes it fail, then hands it to a
// host as a shared pointer and keeps its own copy, so it can look at the map after the host has
// acted. The host's calls return tasks, and awaitTask turns them into plain results or exceptions.
// The first test takes every starting state through enable and disable, the second covers the path
// of the running program, and the third covers errors.
class MemoryRegistry final : public StartupRegistry {
public:
    using Value = std::variant<std::wstring, Bytes>;
    // Keyed by registry key and value name together. The variant's alternative stands for the
    // stored type, so a string and a binary value with the same content still differ.
    std::map<std::pair<std::wstring, std::wstring>, Value> values;
    bool failing = false;

    std::optional<std::wstring> readString(const std::wstring& key,
                                           const std::wstring& name) override {
        return read<std::wstring>(key, name);
    }
    std::optional<Bytes> readBinary(const std::wstring& key, const std::wstring& name) override {
        return read<Bytes>(key, name);
    }
    void writeString(const std::wstring& key, const std::wstring& name,
                     const std::wstring& value) override {
        fail();
        values[{key, name}] = value;
    }
    void writeBinary(const std::wstring& key, const std::wstring& name,
                     const Bytes& value) override {
        fail();
        values[{key, name}] = value;
    }
    void deleteValue(const std::wstring& key, const std::wstring& name) override {
        fail();
        // Erasing a missing entry does nothing, so deleting twice succeeds unless failing is set.
        values.erase({key, name});
    }

private:
    void fail() const {
        if (failing) throw std::runtime_error("access denied");
    }
    // Three outcomes are kept apart: nullopt for a missing value, an exception for a value of the
    // other type, and the content otherwise. The failing flag is checked first, so a failing
    // registry throws even for a value that is missing.
    template <class T>
    std::optional<T> read(const std::wstring& key, const std::wstring& name) const {
        fail();
        const auto found = values.find({key, name});
        if (found == values.end()) return std::nullopt;
        if (!std::holds_alternative<T>(found->second)) throw std::runtime_error("wrong type");
        return std::get<T>(found->second);
    }
};

const std::wstring kName = L"Lumora";

}  // namespace

class TestAutostartRegistry : public QObject {
    Q_OBJECT
private slots:
    void theRunValueDecidesAndSwitchingRewritesBoth_data() {
        // Rows carry just an index, and the test body builds the list again, so runValueCases()
        // has to return the same order each time.
        QTest::addColumn<int>("index");
        const auto cases = test::runValueCases();
        for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[i].name) << i;
    }
    void theRunValueDecidesAndSwitchingRewritesBoth() {
        QFETCH(int, index);
        const test::RunValueCase c = test::runValueCases()[index];
        auto registry = std::make_shared<MemoryRegistry>();
        // An empty optional leaves the entry out of the map, which is how a case describes a
        // missing value.
        if (c.run) registry->values[{run_value::kRunKey, kName}] = *c.run;
        if (c.approved) registry->values[{run_value::kApprovedKey, kName}] = *c.approved;
        LaunchAtStartupHost host({QStringLiteral("Lumora"),
                                  QString::fromStdWString(test::kRegisteredProgram), registry});
        QCOMPARE(test::awaitTask(host.isEnabled()), c.enabled);

        // Whatever the case started from, enabling must end in the same two values.
        test::awaitTask(host.enable());
        const auto runKey = std::pair(run_value::kRunKey, kName);
        const auto approvedKey = std::pair(run_value::kApprovedKey, kName);
        // The map's operator[] adds an empty string for a missing key, so a value that was not
        // written fails this comparison rather than crashing.
        QVERIFY(registry->values[runKey] ==
                MemoryRegistry::Value(L'"' + test::kRegisteredProgram + L"\" --start-minimized"));
        QVERIFY(registry->values[approvedKey] == MemoryRegistry::Value(test::approvedBytes(0x02)));
        QVERIFY(test::awaitTask(host.isEnabled()));

        test::awaitTask(host.disable());
        // Switching off deletes both values; a leftover approval entry would fail here.
        QVERIFY(registry->values.empty());
        QVERIFY(!test::awaitTask(host.isEnabled()));
        test::awaitTask(host.disable());  // nothing to delete is no failure
    }

    // The path of the running program is known only once the host is set up; a registration
    // without the quotes must be recognised at the very first call too.
    void theRunningProgramIsRecognisedInBothForms_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("quoted") << "\"%1\" --start-minimized";
        QTest::newRow("unquoted") << "%1 --start-minimized";
    }
    void theRunningProgramIsRecognisedInBothForms() {
        QFETCH(QString, form);
        // On Windows this turns the forward slashes of Qt's path into backslashes, the form a
        // registered command has.
        const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        auto registry = std::make_shared<MemoryRegistry>();
        registry->values[{run_value::kRunKey, kName}] = form.arg(program).toStdWString();
        // The empty program path makes the host use the path of the running program.
        LaunchAtStartupHost host({QStringLiteral("Lumora"), QString(), registry});
        QVERIFY(test::awaitTask(host.isEnabled()));
        // The command to be written has quotes in both rows, even when the stored one was
        // recognised without them.
        QCOMPARE(host.command(), QStringLiteral("\"%1\" --start-minimized").arg(program));
    }

    // The switch keeps its state and the start falls back to the stored preference only when
    // the failure reaches them.
    void registryFailuresReachTheCaller() {
        auto registry = std::make_shared<MemoryRegistry>();
        // Set before the host exists, so its first access already fails. Each of the three calls
        // has to pass the runtime_error on through its task.
        registry->failing = true;
        LaunchAtStartupHost host({QStringLiteral("Lumora"), QStringLiteral("C:\\v.exe"), registry});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(host.isEnabled()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(host.enable()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(host.disable()));
    }
};

QTEST_GUILESS_MAIN(TestAutostartRegistry)
#include "test_autostart_registry.moc"
