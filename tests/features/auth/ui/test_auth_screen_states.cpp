// The state of the sign-in and registration screens against the stand-in server.
#include "../scripted_http_server.h"
#include "await_task.h"
#include "core/api/api_exception.h"
#include "core/async/start_detached.h"
#include "core/router/app_router.h"
#include "features/auth/ui/lock_screen_state.h"
#include "features/auth/ui/login_screen_state.h"
#include "features/auth/ui/register_code_screen_state.h"
#include "features/auth/ui/register_email_screen_state.h"
#include "features/auth/ui/register_profile_screen_state.h"
#include "features/auth/ui/registration_controller.h"
#include "screens_fixture.h"

#include <QSignalSpy>

using namespace veltro;
using namespace veltro::test;

// Every slot starts with a fresh fixture and a signed-out session from init(). Many slots create
// their QSignalSpy only after submit(): this works because the reply is handled in the event loop,
// which does not run until wait(). Where a step can finish without a request, the spy has to be
// attached before the step.
class TestAuthScreenStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ScreensFixture> fx;

    void signedOut() {
        bool done = false;
        // The lambda captures nothing and takes its pointers as parameters. Parameters are copied
        // into the coroutine frame, while captures would live in the lambda object, which is gone
        // at the end of this statement.
        startDetached([](AuthController* auth, bool* flag) -> QCoro::Task<void> {
            co_await auth->bootstrap();
            *flag = true;
        }(fx->auth.get(), &done));
        QTRY_VERIFY(done);
    }

private slots:
    void init() {
        fx = std::make_unique<ScreensFixture>();
        QVERIFY(fx->start());
        // This account is the known login for the sign-in slots, and its username is the one
        // already taken in the registration slot.
        fx->server.createAccount(QStringLiteral("olga@example.test"), QStringLiteral("olga"),
                                 QStringLiteral("password1"), QStringLiteral("Ольга"));
        // Runs after the account is created. With no tokens stored, bootstrap settles on the
        // unauthenticated state that the slots start from.
        signedOut();
    }
    void cleanup() { fx.reset(); }

    void lockScreenUnlocksOnlyWhenVerified_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("verified") << true;
        QTest::newRow("refused") << false;
    }

    void lockScreenUnlocksOnlyWhenVerified() {
        QFETCH(bool, accept);
        ScreensFixture locked;
        locked.lockEnabled = true;
        locked.biometrics->available = true;
        locked.biometrics->accept = accept;
        QVERIFY(locked.start());
        locked.server.createAccount("lena@example.test", "lena", "password1", "Лена");
        awaitTask(locked.auth->login("lena", "password1"));
        // With the lock on, a successful login lands on the lock screen and not in the chats.
        QCOMPARE(locked.screens->router().location(), QStringLiteral("/lock"));

        LockScreenState state(locked.services());
        // Attached before unlock(), so the signal is counted whether it fires inside the call or
        // later.
        QSignalSpy finished(&state, &LockScreenState::unlockFinished);
        state.unlock();
        QTRY_COMPARE(finished.size(), 1);
        // The signal fires for both outcomes. Its first argument tells whether the verification
        // was accepted.
        QCOMPARE(finished.first().first().toBool(), accept);
        QVERIFY(!state.busy());
        QCOMPARE(locked.appLock->isLocked(), !accept);
        // Compares two truths: the router is still on /lock exactly when the verification was
        // refused.
        QCOMPARE(locked.screens->router().location() == QStringLiteral("/lock"), !accept);
        // One unlock() asks for one verification, so a refusal is not followed by a second prompt.
        QCOMPARE(locked.biometrics->authenticateCalls, 1);
    }

    void lockScreenSignOutLeavesTheSession() {
        ScreensFixture locked;
        locked.lockEnabled = true;
        QVERIFY(locked.start());
        locked.server.createAccount("lena@example.test", "lena", "password1", "Лена");
        awaitTask(locked.auth->login("lena", "password1"));
        LockScreenState state(locked.services());
        state.logout();
        QTRY_VERIFY(locked.auth->state().isUnauthenticated());
    }

    void loginValidatesBeforeSending() {
        LoginScreenState state(fx->services());
        state.setLogin(QStringLiteral("   "));
        // A password made of spaces alone counts as missing, although spaces around a real
        // password are kept, as the slot with the padded account shows.
        state.setPassword(QStringLiteral("    "));
        state.submit();
        QCOMPARE(state.loginError(), QStringLiteral("Введите логин"));
        QCOMPARE(state.passwordError(), QStringLiteral("Введите пароль"));
        // Validation finishes inside submit(), so the errors can be read at once and no request is
        // under way.
        QVERIFY(!state.busy());
        QVERIFY(fx->auth->state().isUnauthenticated());
    }

    void loginShowsServerErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << 0 << ""
                                        << "Неверный логин или пароль";
        QTest::newRow("rate limited") << 429 << "rate_limited"
                                      << "Слишком много попыток, попробуйте позже";
        // An empty text means that the wording is left open; the slot then asks only for some
        // message.
        QTest::newRow("server fault") << 500 << "internal"
                                      << "";
    }
    void loginShowsServerErrors() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Plants the failure for one request to this path, so it has to happen before submit().
        if (status) fx->server.faults().failNext(QStringLiteral("/auth/login"), 1, status, code);
        LoginScreenState state(fx->services());
        state.setLogin(QStringLiteral("olga"));
        state.setPassword(QStringLiteral("not-the-password"));
        state.submit();
        // The busy state is set before submit() returns, which is what lets a second press be
        // ignored.
        QVERIFY(state.busy());
        QVERIFY(QSignalSpy(&state, &LoginScreenState::submitted).wait(10000));
        QVERIFY(!state.busy());
        if (!text.isEmpty())
            QCOMPARE(state.error(), text);
        else
            QVERIFY(!state.error().isEmpty());
        QVERIFY(fx->auth->state().isUnauthenticated());
    }

    void loginTrimsLoginKeepsPasswordAndIgnoresSecondSubmit() {
        // The password itself has spaces at both ends. Trimming it like the login would make the
        // sign-in below fail.
        fx->server.createAccount(QStringLiteral("pad@example.test"), QStringLiteral("pad"),
                                 QStringLiteral("  spaced  "), QStringLiteral("Пад"));
        LoginScreenState state(fx->services());
        state.setLogin(QStringLiteral("  pad  "));
        state.setPassword(QStringLiteral("  spaced  "));
        QSignalSpy submitted(&state, &LoginScreenState::submitted);
        state.submit();
        state.submit();  // while busy: nothing
        QVERIFY(submitted.wait());
        // Leaves time for a second submission to finish, if one had been started, before the
        // signals are counted.
        QTest::qWait(100);
        QCOMPARE(submitted.count(), 1);
        QVERIFY(state.error().isEmpty());
        QVERIFY(fx->auth->state().isAuthenticated());
        QCOMPARE(fx->auth->state().user()->username, QStringLiteral("pad"));
    }

    void loginUnreachableServerShowsNetworkText() {
        ScreensFixture offline;
        // Points the client at a local port where normally nothing listens, so the connection is
        // refused quickly. The fixture's own server runs but is not asked.
        QVERIFY(offline.start(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        LoginScreenState state(offline.services());
        state.setLogin(QStringLiteral("olga"));
        state.setPassword(QStringLiteral("password1"));
        state.submit();
        QVERIFY(QSignalSpy(&state, &LoginScreenState::submitted).wait(10000));
        QCOMPARE(state.error(), QStringLiteral("Нет связи с сервером. Проверьте подключение"));
    }

    // The steps share no screen state. What one step learns, such as the address and the request
    // id, reaches the next through the RegistrationController, so their order here matters.
    void registrationRunsThroughTheThreeSteps() {
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/register/email"));
        RegisterEmailScreenState email(fx->services());
        email.setEmail(QStringLiteral("bad address"));
        email.submit();
        QCOMPARE(email.emailError(), QStringLiteral("Некорректный email"));
        email.setEmail(QStringLiteral("  new@example.test  "));
        email.submit();
        // Pressed again while the first request runs; the step must still end normally on the code
        // screen.
        email.submit();
        QVERIFY(QSignalSpy(&email, &RegisterEmailScreenState::submitted).wait(10000));
        // The router has already moved when the submitted signal arrives, so no further wait is
        // needed.
        QCOMPARE(router.path(), QStringLiteral("/register/code"));
        QCOMPARE(fx->screens->registration().state().email.value(),
                 QStringLiteral("new@example.test"));

        RegisterCodeScreenState code(fx->services());
        // Shortens the tick and not the count: the label below still starts at 60, but with 5 ms
        // ticks the countdown can run out within the 5 s allowed. It has to be set before
        // startCountdown().
        code.tickInterval = std::chrono::milliseconds(5);
        QCOMPARE(code.email(), QStringLiteral("new@example.test"));
        code.startCountdown();
        QVERIFY(!code.canResend());
        QCOMPARE(code.resendLabel(), QStringLiteral("Повторная отправка через 60 с"));
        code.resend();  // refused while counting
        // No code has been typed yet, so this is refused locally with a message, which the next
        // change of the code clears.
        code.submit();
        QCOMPARE(code.error(), QStringLiteral("Введите код полностью"));
        // One digit is short of a full code, so this clears the error without submitting anything.
        code.setCode(QStringLiteral("1"));
        QVERIFY(code.error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(code.canResend(), 5000);
        QCOMPARE(code.resendLabel(), QStringLiteral("Отправить код повторно"));

        const QString firstCode = fx->server.lastEmailCode(QStringLiteral("new@example.test"));
        // Kept so that the resend can be shown to replace the request and not just to repeat it.
        const QString firstRequest = fx->screens->registration().state().requestId.value();
        code.resend();
        QVERIFY(QSignalSpy(&code, &RegisterCodeScreenState::resent).wait(10000));
        // A successful resend starts the countdown again. A failed one does not, as
        // resendFailureKeepsButtonEnabled shows.
        QVERIFY(!code.canResend());
        QVERIFY(fx->screens->registration().state().requestId.value() != firstRequest);

        // A wrong code shows the server's text and stays.
        const QString wrong = firstCode == QLatin1String("000000") ? QStringLiteral("111111")
                                                                   : QStringLiteral("000000");
        // The sixth digit submits by itself, so there is no submit() call here or for the right
        // code below.
        code.setCode(wrong);
        QVERIFY(QSignalSpy(&code, &RegisterCodeScreenState::submitted).wait(10000));
        QCOMPARE(code.error(), QStringLiteral("Неверный код подтверждения"));
        QCOMPARE(router.path(), QStringLiteral("/register/code"));

        // Filtering comes before the cut to six. If the mailed code were 123456, the text "ab
        // 12345699" would lose its letters and space, then keep the first six digits, 123456.
        code.setCode(QStringLiteral("ab ") +
                     fx->server.lastEmailCode(QStringLiteral("new@example.test")) + "99");
        QCOMPARE(code.code().size(), 6);
        QVERIFY(QSignalSpy(&code, &RegisterCodeScreenState::submitted).wait(10000));
        QVERIFY2(code.error().isEmpty(), qPrintable(code.error()));
        QCOMPARE(router.path(), QStringLiteral("/register/profile"));

        RegisterProfileScreenState profile(fx->services());
        profile.setUsername(QStringLiteral("olga"));  // taken
        profile.setName(QStringLiteral(" Ян "));
        profile.setPassword(QStringLiteral("password2"));
        // The three texts are filled in, so it is the terms alone that hold the button back.
        QVERIFY(!profile.canSubmit());
        profile.submit();
        QVERIFY(profile.usernameError().isEmpty() && profile.error().isEmpty());  // nothing ran
        profile.setTermsAccepted(true);
        QVERIFY(profile.canSubmit());
        profile.submit();
        // Also false while the request runs, which keeps the form from being sent twice.
        QVERIFY(!profile.canSubmit());
        QVERIFY(QSignalSpy(&profile, &RegisterProfileScreenState::submitted).wait(10000));
        // The username belongs to the account made in init(), so this refusal comes from the
        // server and not from local validation.
        QCOMPARE(profile.error(), QStringLiteral("Это имя пользователя уже занято"));
        // Only the username changes. The verified registration has to survive the refusal, or the
        // user would need a new code.
        profile.setUsername(QStringLiteral("yan_new"));
        profile.submit();
        QVERIFY(QSignalSpy(&profile, &RegisterProfileScreenState::submitted).wait(10000));
        QVERIFY2(profile.error().isEmpty(), qPrintable(profile.error()));
        QVERIFY(fx->auth->state().isAuthenticated());
        // The name was typed as " Ян " and is stored without the outer spaces.
        QCOMPARE(fx->auth->state().user()->name, QStringLiteral("Ян"));
        // Finishing the registration clears the controller, so a later one does not start with
        // this address.
        QVERIFY(!fx->screens->registration().state().email);
        QCOMPARE(router.path(), QStringLiteral("/chats"));
    }

    void profileWithoutTokenReportsExpiredSession() {
        // The earlier steps were not run, so the controller holds no verified registration to
        // finish.
        RegisterProfileScreenState profile(fx->services());
        profile.setUsername(QStringLiteral("someone"));
        profile.setName(QStringLiteral("Кто-то"));
        profile.setPassword(QStringLiteral("password3"));
        profile.setTermsAccepted(true);
        profile.submit();
        // Read straight after submit() without a wait: the missing registration is noticed before
        // anything is sent.
        QCOMPARE(profile.error(), QStringLiteral("Сессия регистрации истекла"));
        QVERIFY(!profile.busy());
    }

    void codeWithoutRequestShowsGenericError() {
        RegisterCodeScreenState code(fx->services());
        // Has to be attached before setCode(), because the failure needs no reply and may be
        // reported before that call returns.
        QSignalSpy submitted(&code, &RegisterCodeScreenState::submitted);
        code.setCode(QStringLiteral("123456"));  // fails before any request
        QTRY_COMPARE(submitted.count(), 1);
        QCOMPARE(code.error(), QStringLiteral("Что-то пошло не так"));
    }

    void codeFilterKeepsFirstSixDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters dropped") << "1a2b3c"
                                         << "123";
        // The spaces go first and the cut comes after, which gives 123456. Cutting the typed text
        // to six characters first would leave only 1234.
        QTest::newRow("paste cut at six") << "12 34 56 78"
                                          << "123456";
        // Only the ASCII digits 0 to 9 count. A general Unicode digit test would let the first
        // three characters through.
        QTest::newRow("arabic-indic digits dropped") << QStringLiteral("١٢٣4") << "4";
        QTest::newRow("empty") << ""
                               << "";
    }
    void codeFilterKeepsFirstSixDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(RegisterCodeScreenState::filterCode(typed), kept);
    }

    void resendFailureKeepsButtonEnabled() {
        RegistrationController& registration = fx->screens->registration();
        bool done = false;
        // Requests the code through the controller, without the email screen, because a resend
        // needs an address to send to.
        startDetached([](RegistrationController* r, bool* flag) -> QCoro::Task<void> {
            co_await r->requestCode(QStringLiteral("re@example.test"));
            *flag = true;
        }(&registration, &done));
        QTRY_VERIFY(done);
        RegisterCodeScreenState code(fx->services());
        // Planted after the first code was granted, so that it is the resend which meets the
        // failure.
        fx->server.faults().failNext(QStringLiteral("/auth/register"), 1, 429,
                                     QStringLiteral("rate_limited"));
        // No startCountdown() has run on this state, so the resend is allowed at once.
        code.resend();
        QVERIFY(QSignalSpy(&code, &RegisterCodeScreenState::resent).wait(10000));
        QCOMPARE(code.error(), QStringLiteral("Слишком много попыток, попробуйте позже"));
        QVERIFY(code.canResend());
    }

    // A refusal whose text is empty (a code the client has no words for, without a message) is
    // still a failure: the step stays and nothing moves on.
    void aRefusalWithoutTextKeepsTheStep() {
        // The scripted server gives the same bare refusal, a code without a message, so the client
        // has no text to show.
        ScriptedHttpServer refusing;
        refusing.status = 400;
        refusing.replyBody = "{\"error\":{\"code\":\"odd_refusal\"}}";
        QVERIFY(refusing.start());
        ScreensFixture scripted;
        QVERIFY(scripted.start(refusing.origin()));
        Router& router = scripted.screens->router();
        router.go(QStringLiteral("/register/email"));
        RegisterEmailScreenState email(scripted.services());
        email.setEmail(QStringLiteral("new@example.test"));
        email.submit();
        QVERIFY(QSignalSpy(&email, &RegisterEmailScreenState::submitted).wait(10000));
        // Exactly one request: the client does not try again after a 400.
        QCOMPARE(refusing.requests.size(), 1);
        QVERIFY(!email.busy());
        QCOMPARE(router.path(), QStringLiteral("/register/email"));
        // The step is judged by the missing request id and the unchanged route, since an empty
        // error text looks the same as success.
        QVERIFY(!scripted.screens->registration().state().requestId);
    }
};

QTEST_MAIN(TestAuthScreenStates)
#include "test_auth_screen_states.moc"
