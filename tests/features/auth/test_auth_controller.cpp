/*
 * Runs the real AuthController, ApiClient and AuthApi against a server started inside the test
 * process, and checks who ends up signed in and what data stays on the machine. A Client bundles
 * one run of the application: token storage, preferences, a chat store already holding a draft,
 * and a clear callback that the controller calls and the tests can make fail. A test typically
 * prepares stored tokens, the cached profile and the owner record, then awaits a controller
 * operation and compares controller state, storage and the recorded callbacks. Preparation has to
 * come before bootstrap or login, because those calls decide from what is stored whether to keep
 * or clear the local data.
 */
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/storage/secure_token_storage.h"
#include "core/ws/ws_client.h"
#include "fake_preferences.h"
#include "fake_secure_storage.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "scripted_http_server.h"
#include "stand_in_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using test::awaitTask;
using namespace std::chrono_literals;

namespace {

const QString ownerKey = QString::fromLatin1(LocalDataOwner::key);
const QString unackedKey = QString::fromLatin1(AuthController::unackedReadsKey);
// Port 1 on loopback normally has no listener, so requests fail by refused connection rather than
// by running into a timeout.
const QUrl unreachable(QStringLiteral("http://127.0.0.1:1"));

// Passing the id through User and back gives the cached text the same shape that the client's own
// encoder writes. Only the id is supplied, so tests using this profile compare ids and not names.
QString profileJson(const QString& userId) {
    Json user = Json::object();
    user["id"] = userId.toStdString();
    return QString::fromUtf8(encodeJson(User::fromJson(user).toJson()));
}

// One client process: token storage, REST client, preferences, the in-memory chat store with a
// draft in it, and the controller with its waits shrunk.
struct Client {
    // A null storage selects the in-memory one; tests that need a locked or failing keyring pass
    // their own. The clear callback and the identity callback capture this, so a Client has to
    // stay where it was constructed.
    explicit Client(const QUrl& origin, std::shared_ptr<TokenStorage> storage = nullptr)
        : tokens(storage ? storage : std::make_shared<InMemoryTokenStorage>()),
          api(std::make_shared<ApiClient>(tokens,
                                          ApiClientSettings{origin, std::chrono::milliseconds{2000},
                                                            std::chrono::milliseconds{1500}})),
          authApi(std::make_shared<AuthApi>(api)),
          preferences(std::make_shared<test::FakePreferences>()),
          store(std::make_shared<InMemoryStore>()) {
        // The 300 ms logout limit lies well below the 2000 ms and 1500 ms given to the API client
        // above. That gap lets a test tell from elapsed time which limit ended a logout request.
        AuthControllerSettings settings;
        settings.startupRetryWait = 20ms;
        settings.logoutRequestTimeout = 300ms;
        settings.keyringRetryWait = 10ms;
        settings.keyringRetryWaitMax = 40ms;
        controller = std::make_unique<AuthController>(
            authApi, tokens,
            [this]() -> QCoro::Task<void> {
                // Counted before anything can throw, so clears is the number of attempts, failed
                // ones included.
                ++clears;
                // Reading the token at this moment records whether the new session's tokens were
                // already stored when the old data was being cleared.
                std::optional<QString> access = co_await tokens->readAccessToken();
                accessTokenAtClear = std::move(access);
                if (clearFails) throw std::runtime_error("database or disk is full");
                co_await store->clearAll();
            },
            preferences, settings);
        controller->watchSessionExpiry(*api);
        controller->setOnIdentityChanged([this](const QString& id) { identities << id; });
        // The store is initialised before the draft is written. The draft and the unacknowledged
        // reads below are there from the start, so a clear that was skipped or done shows up in
        // every test without further preparation.
        awaitTask(store->init());
        awaitTask(store->setDraft("chat-1", "a draft of the first account"));
        preferences->values.insert(unackedKey, QStringLiteral(R"({"chat-1":5})"));
    }

    bool storeEmpty() { return awaitTask(store->getDrafts()).isEmpty(); }
    // Token and profile checks look for an absent value, so a stored empty string would still
    // count as a trace. The owner record is deliberately not part of the check: it may outlive a
    // sign-out, as failedClearKeepsTheOwnerOnRecord shows.
    bool signedOutWithoutTrace() {
        return controller->state().isUnauthenticated() && !awaitTask(tokens->readAccessToken()) &&
               !awaitTask(tokens->readRefreshToken()) && !awaitTask(tokens->readProfileJson()) &&
               storeEmpty() && !preferences->values.contains(unackedKey);
    }
    void storeTokens(const server::TestAccount& account) {
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
    }

    // Members are initialised in declaration order, whatever the initializer list says. tokens
    // must stay ahead of api, and api ahead of authApi, since each is built from the one before.
    std::shared_ptr<TokenStorage> tokens;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<test::FakePreferences> preferences;
    std::shared_ptr<InMemoryStore> store;
    std::unique_ptr<AuthController> controller;
    int clears = 0;
    bool clearFails = false;  // a full disk
    // Empty both when no clear has run and when a clear ran with no token stored; clears tells the
    // two apart.
    std::optional<QString> accessTokenAtClear;
    // Ids in the order the controller announced them; an empty string means that nobody is signed
    // in any more.
    QStringList identities;
};

// Turns an ApiException into its code so that refusals can be compared as strings. Other exception
// types pass through and fail the test instead of being mistaken for a refusal.
QString errorCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const ApiException& error) {
        return error.code();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

class TestAuthController : public QObject {
    Q_OBJECT

    std::unique_ptr<server::StandInServer> m_server;
    server::TestAccount m_anna;
    server::TestAccount m_boris;

    QUrl origin() const { return m_server->origin(); }

private slots:
    // Qt Test calls init and cleanup around each data row as well as each test, so faults, changed
    // passwords and deleted accounts from one row cannot reach the next. The accounts come with
    // valid token pairs, which lets a test start with a stored session without logging in.
    void init() {
        m_server = std::make_unique<server::StandInServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        m_anna = m_server->createAccount("anna@example.org", "anna", "anna-pass", "Anna");
        m_boris = m_server->createAccount("boris@example.org", "boris", "boris-pass", "Boris");
    }
    void cleanup() { m_server.reset(); }

    // --- start-up ---
    void startsSignedOutWithoutAToken_data() {
        QTest::addColumn<std::optional<QString>>("access");
        QTest::addColumn<std::optional<QString>>("refresh");
        // An empty optional skips the write in the test body, leaving the storage untouched. The
        // second row does write, and two empty strings must count as having no session.
        QTest::newRow("none stored") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("both empty") << std::optional<QString>("") << std::optional<QString>("");
    }
    void startsSignedOutWithoutAToken() {
        QFETCH(std::optional<QString>, access);
        QFETCH(std::optional<QString>, refresh);
        Client client(unreachable);  // a request would keep it loading
        if (access) awaitTask(client.tokens->writeTokens(*access, *refresh));
        awaitTask(client.controller->bootstrap());
        QVERIFY(client.controller->state().isUnauthenticated());
        // Starting without a session is no reason to clear: the draft stays, although no owner is
        // on record here.
        QCOMPARE(client.clears, 0);
    }

    void signsInFromTheCachedProfileWhileOffline() {
        Client client(unreachable);
        client.storeTokens(m_anna);
        awaitTask(client.tokens->writeProfileJson(profileJson(m_anna.id)));
        // The owner record matches the cached profile, so this start is not a change of account
        // and the draft survives.
        client.preferences->values.insert(ownerKey, m_anna.id);

        awaitTask(client.controller->bootstrap());
        QVERIFY(client.controller->state().isAuthenticated());
        QCOMPARE(client.controller->state().userId(), m_anna.id);
        // The failed background refresh changes nothing, and the account's data stays.
        QTest::qWait(50);
        QCOMPARE(client.controller->state().userId(), m_anna.id);
        QVERIFY(!client.storeEmpty());
        // Exactly one announcement: the background refresh that failed did not announce the
        // account a second time.
        QCOMPARE(client.identities, QStringList{m_anna.id});
    }

    void firstStartOnlineFetchesAndCachesTheProfile() {
        Client client(origin());
        client.storeTokens(m_anna);
        awaitTask(client.tokens->writeProfileJson("{not json"));  // unreadable: counts as none

        awaitTask(client.controller->bootstrap());
        QVERIFY(client.controller->state().isAuthenticated());
        QCOMPARE(client.controller->state().user()->name, QStringLiteral("Anna"));
        const auto cached =
            decodeJson(awaitTask(client.tokens->readProfileJson()).value().toUtf8());
        // The profile fetched from the server has replaced the unreadable text, so the next start
        // can use the cache.
        QCOMPARE(QString::fromStdString((*cached)["id"].get<std::string>()), m_anna.id);
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), m_anna.id);
    }

    // An empty access token is not the same as no session. With a usable refresh token beside it,
    // start-up still reaches the profile, in contrast to the row above where both are empty.
    void aRefreshTokenAloneIsEnough() {
        Client client(origin());
        awaitTask(client.tokens->writeTokens("", m_anna.refreshToken));
        awaitTask(client.controller->bootstrap());
        QCOMPARE(client.controller->state().userId(), m_anna.id);
    }

    // A server that cannot answer now says nothing about the tokens: start-up asks again until
    // it answers. Any other refusal gives up at the third.
    void startUpRetriesUntilTheServerAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("three server errors") << "/users/me" << 3 << 500 << true;
        QTest::newRow("five unavailable") << "/users/me" << 5 << 503 << true;
        QTest::newRow("three rate limits") << "/users/me" << 3 << 429 << true;
        // Here the profile request cannot succeed until the refresh does, so the three failures
        // are met on the way to a new token pair.
        QTest::newRow("token refresh unavailable three times")
            << "/auth/refresh" << 3 << 503 << true;
        // The two refusal rows mark the limit from both sides: after two 403 answers the third try
        // succeeds, while a third 403 ends signed out. The 5xx and 429 rows reach three or five
        // failures and still sign in.
        QTest::newRow("two refusals") << "/users/me" << 2 << 403 << true;
        QTest::newRow("three refusals") << "/users/me" << 3 << 403 << false;
    }
    void startUpRetriesUntilTheServerAnswers() {
        QFETCH(QString, path);
        QFETCH(int, failures);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        Client client(origin());
        client.storeTokens(m_anna);
        // Without expired tokens the client would have no need to refresh, and the failures queued
        // for that path would not be met.
        if (path == "/auth/refresh") m_server->faults().expireTokensNow();
        m_server->faults().failNext(path, failures, status);

        awaitTask(client.controller->bootstrap());
        QCOMPARE(client.controller->state().isAuthenticated(), signedIn);
        QCOMPARE(client.controller->state().isUnauthenticated(), !signedIn);
        // Giving up keeps the tokens for the next start; a refresh that finally went through
        // stored its new pair.
        const std::optional<QString> refresh = awaitTask(client.tokens->readRefreshToken());
        QVERIFY(refresh && !refresh->isEmpty());
        // Only the refresh row may replace the stored pair. In the others the original token must
        // still be there, even after giving up.
        if (path != "/auth/refresh") QCOMPARE(*refresh, m_anna.refreshToken);
    }

    // Two servers in turn play one server that goes down and comes back. They share a database
    // file and a port, so Carol's tokens are still known to the second one and the client's
    // address stays right.
    void unreachableServerKeepsTryingUntilItAnswers() {
        QTemporaryDir dir;
        server::ServerOptions options;
        options.databasePath = dir.filePath("server.sqlite");
        auto first = std::make_unique<server::StandInServer>();
        QVERIFY(first->start(options));
        const server::TestAccount carol =
            first->createAccount("c@example.org", "carol", "carol-pass", "Carol");
        // Port and address are read while the first server is still running; the second is then
        // started on that same port.
        options.port = first->port();
        const QUrl address = first->origin();
        first.reset();

        Client client(address);
        client.storeTokens(carol);
        // A QCoro task starts running when it is called, so start-up proceeds while the test waits
        // in the event loop. Awaiting it here would block, since it cannot finish before a server
        // answers.
        QCoro::Task<void> starting = client.controller->bootstrap();
        QTest::qWait(100);  // several retry waits
        QVERIFY(client.controller->state().isLoading());

        server::StandInServer second;
        QVERIFY2(second.start(options), qPrintable(second.errorString()));
        QTRY_VERIFY(client.controller->state().isAuthenticated());
        QCOMPARE(client.controller->state().userId(), carol.id);
        // The state can be observed before bootstrap has returned. Awaiting the task makes sure
        // the start-up is complete before the cached profile is read, and rethrows anything it
        // threw.
        awaitTask(std::move(starting));
        QVERIFY(awaitTask(client.tokens->readProfileJson()).has_value());
    }

    // A storage that fails outright differs from a locked one: start-up does not wait for it but
    // passes the error to the caller. The exception is caught into a flag because the state has to
    // be checked afterwards as well.
    void unreadableTokenStorageEndsSignedOut() {
        auto secure = std::make_shared<test::FakeSecureStorage>();
        secure->failing = true;
        Client client(origin(), std::make_shared<SecureTokenStorage>(secure));
        bool failed = false;
        try {
            awaitTask(client.controller->bootstrap());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(client.controller->state().isUnauthenticated());
    }

    // A locked keyring holds the session all the same: start-up waits for it, says so once, and
    // decides as usual once it answers.
    void lockedKeyringKeepsTheSessionUntilItAnswers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("a session with its cached profile") << "tokens and profile" << true;
        QTest::newRow("a session without a cached profile") << "tokens" << true;
        QTest::newRow("nothing") << "nothing" << false;
    }
    void lockedKeyringKeepsTheSessionUntilItAnswers() {
        QFETCH(QString, stored);
        QFETCH(bool, signedIn);
        auto secure = std::make_shared<test::FakeSecureStorage>();
        if (stored != "nothing") {
            // Values go straight into the fake keyring, under the keys SecureTokenStorage reads,
            // as if an earlier run had stored them.
            secure->values.insert(SecureTokenStorage::accessTokenKey, m_anna.accessToken);
            secure->values.insert(SecureTokenStorage::refreshTokenKey, m_anna.refreshToken);
        }
        if (stored == "tokens and profile") {
            secure->values.insert(SecureTokenStorage::profileKey, profileJson(m_anna.id));
            // The data is Anna's on record, so nothing is cleared.
        }
        Client client(origin(), std::make_shared<SecureTokenStorage>(secure));
        client.preferences->values.insert(ownerKey, m_anna.id);
        // Locked before bootstrap starts, so that its first read already meets the locked keyring.
        secure->locked = true;
        QSignalSpy notices(client.controller.get(), &AuthController::notice);

        QCoro::Task<void> starting = client.controller->bootstrap();
        // With waits capped at 40 ms, 150 ms leaves room for at least three of them, enough to
        // show that repeated tries do not repeat the notice.
        QTest::qWait(150);  // several tries
        QVERIFY(client.controller->state().isLoading());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0][0].toString().contains(QStringLiteral("заблокировано")));

        secure->locked = false;
        awaitTask(std::move(starting));
        QCOMPARE(client.controller->state().isAuthenticated(), signedIn);
        QCOMPARE(client.controller->state().isUnauthenticated(), !signedIn);
        if (signedIn) QCOMPARE(client.controller->state().userId(), m_anna.id);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(client.clears, 0);
        // QMap-style lookup of a missing key gives an empty string, which is what the row without
        // a session expects. In the other rows the refresh token must have survived the wait
        // unchanged.
        QCOMPARE(secure->values.value(SecureTokenStorage::refreshTokenKey),
                 stored == "nothing" ? QString() : m_anna.refreshToken);
    }

    // --- a refused refresh, at start with and without a cache, and while signed in ---

    void refusedRefreshSignsOutAndClearsEverything_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("start-up from the cache") << "cached";
        QTest::newRow("start-up profile request") << "uncached";
        QTest::newRow("signed in") << "signed in";
    }
    // Each row lets the refusal arrive at a different point: in the background after signing in
    // from the cache, during the start-up profile request, or on an ordinary request while signed
    // in. All three must end in the same empty state.
    void refusedRefreshSignsOutAndClearsEverything() {
        QFETCH(QString, moment);
        Client client(origin());
        if (moment == "signed in") {
            awaitTask(client.controller->login("anna", "anna-pass"));
            QVERIFY(client.controller->state().isAuthenticated());
            awaitTask(client.store->setDraft("chat-2", "written while signed in"));
        } else {
            client.storeTokens(m_anna);
            if (moment == "cached") {
                awaitTask(client.tokens->writeProfileJson(profileJson(m_anna.id)));
                client.preferences->values.insert(ownerKey, m_anna.id);
            }
        }
        // The access token expires and the refresh token is no longer honoured.
        m_server->faults().expireTokensNow();
        const auto access = awaitTask(client.tokens->readAccessToken());
        // Only the refresh token is replaced. The expired access token stays, so the next request
        // is refused first and the refresh attempted after it is refused too.
        awaitTask(client.tokens->writeTokens(access.value(), "revoked-refresh-token"));

        if (moment == "signed in") {
            // Any request now meets the refusal; the request itself fails with its 401.
            QVERIFY(errorCode([&] { awaitTask(client.authApi->me()); }) !=
                    QStringLiteral("(no error)"));
        } else {
            awaitTask(client.controller->bootstrap());
        }
        // Polled rather than checked once, because the sign-out may still be running when the
        // request or bootstrap has returned.
        QTRY_VERIFY(client.controller->state().isUnauthenticated());
        QTRY_VERIFY(client.signedOutWithoutTrace());
        // Whoever the socket spoke for, it speaks for nobody now.
        QVERIFY(client.identities.isEmpty() || client.identities.last().isEmpty());
    }

    // --- sign-in ---

    void signInClearsDataOfAnotherAccountFirst_data() {
        QTest::addColumn<QString>("owner");   // the owner record: "", "anna", "boris"
        QTest::addColumn<QString>("cached");  // the cached profile
        QTest::addColumn<bool>("cleared");
        QTest::newRow("same account") << "boris"
                                      << "boris" << false;
        QTest::newRow("same account, older data without owner") << ""
                                                                << "boris" << false;
        QTest::newRow("same account, no cached profile") << "boris"
                                                         << "" << false;
        QTest::newRow("other account") << "anna"
                                       << "anna" << true;
        QTest::newRow("other account, no cached profile") << "anna"
                                                          << "" << true;
        QTest::newRow("nothing known") << ""
                                       << "" << true;
        QTest::newRow("owner record outranks the cache") << "anna"
                                                         << "boris" << true;
    }
    // The owner record decides if there is one, otherwise the cached profile, and if neither names
    // the account signing in, the data is cleared. With owner "anna" and cache "boris", Boris's
    // sign-in clears; with no owner and cache "boris", it keeps the draft.
    void signInClearsDataOfAnotherAccountFirst() {
        QFETCH(QString, owner);
        QFETCH(QString, cached);
        QFETCH(bool, cleared);
        const auto idOf = [&](const QString& name) {
            return name == "anna" ? m_anna.id : m_boris.id;
        };
        Client client(origin());
        if (!owner.isEmpty()) client.preferences->values.insert(ownerKey, idOf(owner));
        if (!cached.isEmpty())
            awaitTask(client.tokens->writeProfileJson(profileJson(idOf(cached))));

        awaitTask(client.controller->login("boris", "boris-pass"));
        QCOMPARE(client.controller->state().userId(), m_boris.id);
        QCOMPARE(client.storeEmpty(), cleared);
        QCOMPARE(client.preferences->values.contains(unackedKey), !cleared);
        // The token seen during the clear must differ from the one stored now, which shows that
        // the old data went before the new session's tokens were written.
        if (cleared)
            QVERIFY(client.accessTokenAtClear != awaitTask(client.tokens->readAccessToken()));
        // The record names Boris in every row, including those where it was missing or named Anna
        // before.
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), m_boris.id);
    }

    // The disk is full while Boris takes over Anna's machine: the data stays Anna's on record,
    // so that once space is free the next take-over clears it after all.
    void failedClearKeepsTheOwnerOnRecord_data() {
        QTest::addColumn<QString>("takeover");
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("completed registration") << "registration";
        QTest::newRow("start-up with the profile request") << "start-up";
    }
    void failedClearKeepsTheOwnerOnRecord() {
        QFETCH(QString, takeover);
        Client client(origin());
        client.preferences->values.insert(ownerKey, m_anna.id);
        client.clearFails = true;
        // Three ways for Boris to take over. The registration path feeds completeRegistration with
        // the result of a plain login, since Boris's account already exists and only the hand-over
        // to the controller matters here.
        const auto takeOver = [&] {
            if (takeover == "sign-in") {
                awaitTask(client.controller->login("boris", "boris-pass"));
            } else if (takeover == "registration") {
                awaitTask(client.controller->completeRegistration(
                    awaitTask(client.authApi->login("boris", "boris-pass"))));
            } else {
                client.storeTokens(m_boris);
                awaitTask(client.controller->bootstrap());
            }
        };

        takeOver();
        QCOMPARE(client.controller->state().userId(), m_boris.id);
        // The failed clear was attempted once and did not stop the sign-in. What remembers the
        // failure is the owner record, still naming Anna.
        QCOMPARE(client.clears, 1);
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), m_anna.id);

        client.clearFails = false;
        awaitTask(client.controller->logout());
        // Signing out does not rewrite the record, even though clearing works again by now.
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), m_anna.id);
        // Taken after the logout, which clears as well; the next comparison then counts only the
        // clear made by the new sign-in.
        const int clearsBefore = client.clears;
        awaitTask(client.controller->login("boris", "boris-pass"));
        QCOMPARE(client.clears, clearsBefore + 1);
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), m_boris.id);
    }

    void failedSignInStoresNothing() {
        Client client(origin());
        // Settles the state before the spy is attached, so the two changes counted below belong to
        // the failed login alone.
        awaitTask(client.controller->bootstrap());  // nothing stored: signed out
        QSignalSpy states(client.controller.get(), &AuthController::stateChanged);
        QCOMPARE(errorCode([&] { awaitTask(client.controller->login("anna", "wrong")); }),
                 QStringLiteral("invalid_credentials"));
        QVERIFY(client.controller->state().isUnauthenticated());
        QVERIFY(!awaitTask(client.tokens->readAccessToken()));
        QVERIFY(!awaitTask(client.tokens->readProfileJson()));
        QCOMPARE(states.count(), 2);  // loading, then signed out
    }

    // Follows the whole registration: the request id and the mailed code give a token, and the
    // token completes the account. The controller takes part only in the last step, with the
    // finished result.
    void completedRegistrationSignsIn() {
        Client client(origin());
        const QString requestId = awaitTask(client.authApi->registerEmail("dana@example.org"));
        const QString token = awaitTask(
            client.authApi->verify(requestId, m_server->lastEmailCode("dana@example.org")));
        AuthResult result = awaitTask(client.authApi->complete(token, "dana", "dana-pass", "Dana"));
        // Copied before the result is moved into the controller, after which it must not be read.
        const QString id = result.user.id;
        awaitTask(client.controller->completeRegistration(std::move(result)));
        QCOMPARE(client.controller->state().userId(), id);
        QVERIFY(client.storeEmpty());  // nothing on this machine was Dana's
        QCOMPARE(client.preferences->values.value(ownerKey).toString(), id);
    }

    // --- sign-out ---

    void signOutOfflineFinishesWithinItsTimeout_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("connection refused") << false;
        QTest::newRow("server never answers") << true;
    }
    void signOutOfflineFinishesWithinItsTimeout() {
        QFETCH(bool, silent);
        ScriptedHttpServer mute;
        mute.silent = true;
        QVERIFY(mute.start());
        // The mute server accepts the request and stays silent, so only a timeout can end it. The
        // unreachable address covers the case where the failure comes at once.
        Client client(silent ? mute.origin() : unreachable);
        client.storeTokens(m_anna);
        awaitTask(client.tokens->writeProfileJson(profileJson(m_anna.id)));

        QElapsedTimer clock;
        clock.start();
        awaitTask(client.controller->logout());
        const qint64 elapsed = clock.elapsed();
        QVERIFY(client.signedOutWithoutTrace());
        // The bound lies between the 300 ms logout limit and the API client's 1500 ms, so a logout
        // that waited for the client's own timeouts would fail here.
        QVERIFY2(elapsed < 1200, qPrintable(QString::number(elapsed)));
        if (silent) {
            QVERIFY(elapsed >= 250);  // coarse timers may fire up to 5 % early
            // One request only: a timed-out logout is not sent again.
            QCOMPARE(mute.requests.size(), 1);
            QCOMPARE(mute.requests[0].path, QByteArray("/api/v1/auth/logout"));
        }
    }

    // With no refresh token there is nothing to revoke on the server, but the local clean-up must
    // still happen: the draft and unacknowledged reads from the constructor have to be gone.
    void signOutWithoutRefreshTokenSendsNothing() {
        ScriptedHttpServer recorder;
        QVERIFY(recorder.start());
        Client client(recorder.origin());
        awaitTask(client.controller->logout());
        QCOMPARE(recorder.requests.size(), 0);
        QVERIFY(client.signedOutWithoutTrace());
    }

    // Anna signs out and Boris signs in: nothing of Anna's stays, and the socket speaks for Boris
    // before Boris's session can see a single frame.
    void switchOfAccountLeavesNoTrace() {
        Client client(origin());
        QStringList tokensGiven;
        WsSettings wsSettings;
        wsSettings.initialBackoff = 20ms;
        WsClient ws(
            client.api->baseUrl(),
            [&]() -> QCoro::Task<std::optional<QString>> {
                auto token = co_await client.api->freshAccessToken();
                // A missing token is recorded as an empty string, so the list shows every time the
                // socket asked, including when nobody was signed in.
                tokensGiven << token.value_or(QString());
                co_return token;
            },
            wsSettings);
        // Replaces the callback set in the Client constructor, so it has to keep recording
        // identities itself besides making the socket reconnect under the new account.
        client.controller->setOnIdentityChanged([&](const QString& id) {
            client.identities << id;
            ws.reconnectNow();
        });
        QList<WsState> socketWhenSignedIn;
        // The handler runs directly inside the signal, as both objects live in this thread, so it
        // captures the socket state at the very moment the controller reports signed in. Using ws
        // as context ends the connection with it.
        connect(client.controller.get(), &AuthController::stateChanged, &ws,
                [&](const AuthState& s) {
                    if (s.isAuthenticated()) socketWhenSignedIn << ws.state();
                });

        awaitTask(client.controller->login("anna", "anna-pass"));
        ws.start();
        QTRY_COMPARE(toString(ws.state()), toString(WsState::connected));
        awaitTask(client.store->setDraft("chat-a", "Anna's draft"));
        client.preferences->values.insert(unackedKey, QStringLiteral(R"({"chat-a":9})"));

        awaitTask(client.controller->logout());
        QVERIFY(client.signedOutWithoutTrace());
        awaitTask(client.controller->login("boris", "boris-pass"));
        QTRY_COMPARE(toString(ws.state()), toString(WsState::connected));

        QCOMPARE(client.controller->state().userId(), m_boris.id);
        QVERIFY(client.storeEmpty());
        QVERIFY(!client.preferences->values.contains(unackedKey));
        // One announcement per change, with the empty id between the two accounts, so the socket
        // is told to drop Anna before Boris arrives.
        QCOMPARE(client.identities, (QStringList{m_anna.id, QString(), m_boris.id}));
        // The socket's latest connection was made with the token of the session now stored, which
        // is Boris's.
        QCOMPARE(tokensGiven.last(), awaitTask(client.tokens->readAccessToken()).value());
        QCOMPARE(socketWhenSignedIn.size(), 2);
        QVERIFY(socketWhenSignedIn.last() != WsState::connected);  // Anna's socket was gone
        ws.dispose();
    }

    // --- account operations ---

    void passwordChange_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << "anna-pass"
                                        << "";
        QTest::newRow("wrong password") << "not-my-pass"
                                        << "invalid_credentials";
    }
    void passwordChange() {
        QFETCH(QString, current);
        QFETCH(QString, error);
        Client client(origin());
        awaitTask(client.controller->login("anna", "anna-pass"));
        const auto before = awaitTask(client.tokens->readRefreshToken());
        const auto profile = awaitTask(client.tokens->readProfileJson());
        // Attached after the login, so a count of zero means that changing the password itself
        // causes no state change.
        QSignalSpy states(client.controller.get(), &AuthController::stateChanged);

        const QString code = errorCode(
            [&] { awaitTask(client.controller->changePassword(current, "anna-new-pass")); });
        QCOMPARE(code, error.isEmpty() ? QStringLiteral("(no error)") : error);
        // Compares two truths: the refresh token is unchanged exactly when an error is expected.
        // For the right password the error is empty, so the right side is false and the token must
        // have been replaced.
        QCOMPARE(awaitTask(client.tokens->readRefreshToken()) == before, !error.isEmpty());
        QCOMPARE(awaitTask(client.tokens->readProfileJson()), profile);
        QCOMPARE(states.count(), 0);
        QVERIFY(client.controller->state().isAuthenticated());
        if (error.isEmpty()) {
            QCOMPARE(awaitTask(client.authApi->me()).id, m_anna.id);  // the new pair works
            // The old password is refused now, so the change reached the server and not just the
            // local tokens.
            QCOMPARE(errorCode([&] { awaitTask(client.authApi->login("anna", "anna-pass")); }),
                     QStringLiteral("invalid_credentials"));
        }
    }

    // The server must accept the password before anything local is touched; otherwise a mistyped
    // one would cost the user the session and drafts.
    void refusedAccountDeletionChangesNothing() {
        Client client(origin());
        awaitTask(client.controller->login("anna", "anna-pass"));
        awaitTask(client.store->setDraft("chat-a", "kept"));
        QCOMPARE(errorCode([&] { awaitTask(client.controller->deleteAccount("wrong")); }),
                 QStringLiteral("invalid_credentials"));
        QVERIFY(client.controller->state().isAuthenticated());
        QVERIFY(awaitTask(client.tokens->readAccessToken()).has_value());
        QVERIFY(!client.storeEmpty());
    }

    void accountDeletionSignsOutAndClears() {
        Client client(origin());
        awaitTask(client.controller->login("anna", "anna-pass"));
        awaitTask(client.controller->deleteAccount("anna-pass"));
        QVERIFY(client.signedOutWithoutTrace());
        // The password that worked a moment ago is refused, showing that the account is gone on
        // the server too.
        QCOMPARE(errorCode([&] { awaitTask(client.authApi->login("anna", "anna-pass")); }),
                 QStringLiteral("invalid_credentials"));
    }

    void updateUserOnlyWhileSignedIn() {
        Client client(origin());
        // Logging in through AuthApi directly yields a complete User while the controller stays
        // signed out, which is what the first half needs.
        User renamed = awaitTask(client.authApi->login("anna", "anna-pass")).user;
        renamed.name = QStringLiteral("Анна");
        client.controller->updateUser(renamed);
        QVERIFY(!client.controller->state().isAuthenticated());
        QVERIFY(!awaitTask(client.tokens->readProfileJson()));

        awaitTask(client.controller->login("anna", "anna-pass"));
        QSignalSpy states(client.controller.get(), &AuthController::stateChanged);
        client.controller->updateUser(renamed);
        QCOMPARE(states.count(), 1);
        QCOMPARE(client.controller->state().user()->name, QStringLiteral("Анна"));
        // updateUser is not awaited, so the cached profile is polled until the new name has been
        // written.
        QTRY_VERIFY(
            awaitTask(client.tokens->readProfileJson()).value().contains(QStringLiteral("Анна")));
        QCOMPARE(client.identities, QStringList{m_anna.id});  // same account: no reconnect
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAuthController)
#include "test_auth_controller.moc"
