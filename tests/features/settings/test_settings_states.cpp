// The settings screens' state classes against the stand-in server: every path of the phone
// verification, the account dialogs, profile editing, the settings list and push diagnostics.
#include "core/api/api_exception.h"
#include "core/ui/transient_messages.h"
#include "features/settings/account_dialog_error.h"
#include "features/settings/change_password_state.h"
#include "features/settings/delete_account_state.h"
#include "features/settings/discoverable_tile_state.h"
#include "features/settings/phone_error_text.h"
#include "features/settings/phone_verify_screen_state.h"
#include "features/settings/profile_edit_screen_state.h"
#include "features/settings/push_diagnostics_screen_state.h"
#include "features/settings/settings_screen_state.h"
#include "settings_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace veltro;
using namespace veltro::test;

// The moment a submission ends matters (a countdown starts then): waits check after every pass
// of the event loop (QTest::qWaitFor), not every 50 ms as QTRY_* does.
class TestSettingsStates : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsFixture> fx;

private slots:
    // A new fixture for each test and data row keeps injected faults, a changed password or a
    // deleted account from reaching the next one.
    void init() {
        fx = std::make_unique<SettingsFixture>();
        QVERIFY(fx->startSignedIn());
    }
    // The state objects are locals of the tests, so they are already gone when the services they
    // use are dropped here.
    void cleanup() { fx.reset(); }

    // Pairs the error code the server refuses with and the text the user must read.
    void phoneErrorTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreachable") << "phone_unreachable"
                                     << "На этом номере нет Telegram — код доставить нельзя";
        QTest::newRow("taken") << "phone_taken"
                               << "Этот номер уже привязан к другому аккаунту";
        QTest::newRow("rate") << "rate_limited"
                              << "Слишком часто — попробуйте через минуту";
        QTest::newRow("gateway") << "gateway_unavailable"
                                 << "Сервис подтверждения временно недоступен";
        QTest::newRow("validation") << "validation_error"
                                    << "Проверьте номер телефона";
        QTest::newRow("other") << "invalid_code"
                               << "Неверный код подтверждения";
    }
    void phoneErrorTexts() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Through the real request: the server refuses with the code.
        fx->server.faults().failNext(QStringLiteral("/users/me/phone/request-code"), 1, 400, code);
        PhoneVerifyScreenState state(fx->services());
        state.setPhone(QStringLiteral("+7 900 123-45-67"));
        state.requestCode();
        // The request starts inside the call, before the event loop runs. Checking this first
        // keeps the wait below from passing merely because nothing was started.
        QVERIFY(state.busy());
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), text);
        // A refused request leaves the user at the number, ready to correct it.
        QCOMPARE(state.view(), QStringLiteral("input"));
        // The function called directly gives the same text although the exception carries the
        // message "x": the text depends on the code and not on the server's wording.
        QCOMPARE(phoneErrorText(ApiException(code, QStringLiteral("x"))), text);
    }

    // Both checks are made before sending: `busy` stays false and the error is there as soon as
    // the call returns, with no wait in between.
    void shortPhoneAndCodeAreRefusedWithoutRequest() {
        PhoneVerifyScreenState state(fx->services());
        QCOMPARE(state.phone(), QStringLiteral("+7"));
        state.requestCode();
        QVERIFY(!state.busy());
        QCOMPARE(state.error(), QStringLiteral("Проверьте номер телефона"));
        // `setCode` keeps digits only, so "12a3" becomes "123", and `verify` then refuses it as
        // too short.
        state.setCode(QStringLiteral("12a3"));
        QCOMPARE(state.code(), QStringLiteral("123"));
        state.verify();
        QVERIFY(!state.busy());
        QCOMPARE(state.error(), QStringLiteral("Введите код из сообщения"));
        // Digits beyond the sixth are dropped, so a longer paste still gives a code of the right
        // length.
        state.setCode(QStringLiteral("12345678"));
        QCOMPARE(state.code(), QStringLiteral("123456"));
    }

    // Takes one number through the whole cycle of views: input, code, linked and back to input,
    // with a failure on the way at the code and at the unlinking.
    void codeCountdownVerifyAndUnlink() {
        PhoneVerifyScreenState state(fx->services());
        // Has to be set before the code is requested, as the countdown starts when the request
        // ends. Sixty ticks of 5 ms take about 300 ms, well within the 5 s allowed below.
        state.setTickMs(5);
        // The spaces around the number are deliberate input: the server knows it without them,
        // which is why the code is looked up by `phone.trimmed()`.
        const QString phone = QStringLiteral(" +7 900 555-00-11 ");
        state.setPhone(phone);
        state.requestCode();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QString());
        QCOMPARE(state.view(), QStringLiteral("code"));
        // Read before the first tick; a wait that returned a few milliseconds later would find 59
        // or less here.
        QCOMPARE(state.resendSeconds(), 60);
        QCOMPARE(state.resendText(), QStringLiteral("Отправить код повторно через 60 с"));
        QVERIFY(!state.canResend());
        QList<int> seen;
        // Connected after the value reached 60, so the list holds just the steps that follow: 59
        // down to 0, sixty entries.
        connect(&state, &PhoneVerifyScreenState::resendSecondsChanged, this,
                [&] { seen << state.resendSeconds(); });
        QTRY_VERIFY_WITH_TIMEOUT(state.canResend(), 5000);
        QCOMPARE(seen.size(), 60);
        QCOMPARE(seen.first(), 59);
        QCOMPARE(seen.last(), 0);
        QCOMPARE(state.resendText(), QStringLiteral("Отправить код повторно"));
        // The timer stops itself at zero instead of ticking on while the user decides whether to
        // resend.
        QVERIFY(!state.timerActive());

        // A wrong code: the server's code text, the view stays with the typed code.
        state.setCode(QStringLiteral("000000") == fx->server.lastPhoneCode(phone.trimmed())
                          ? QStringLiteral("111111")
                          : QStringLiteral("000000"));
        // The code sent is "000000" unless the server happened to issue exactly that, then
        // "111111", so it is wrong on each run.
        const QString wrong = state.code();
        state.verify();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QStringLiteral("Неверный код подтверждения"));
        QCOMPARE(state.view(), QStringLiteral("code"));
        QCOMPARE(state.code(), wrong);

        // The right code, sent as not discoverable.
        state.setCode(fx->server.lastPhoneCode(phone.trimmed()));
        state.setDiscoverable(false);
        state.verify();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QString());
        QCOMPARE(state.view(), QStringLiteral("linked"));
        // The used code is cleared on success, while the refused one above was kept for
        // correction.
        QCOMPARE(state.code(), QString());
        QVERIFY(fx->user().phoneVerified);
        QVERIFY(!fx->user().phoneDiscoverable);
        // The title shows the number in its bare form: "+7 900 555-00-11" became "+79005550011".
        QCOMPARE(state.linkedTitle(), QStringLiteral("+79005550011"));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Номер подтверждён"));

        // Unlink fails once, then succeeds: the input view shows "+7" and discoverable again.
        fx->server.faults().failNext(QStringLiteral("/users/me/phone"), 1, 500);
        state.unlink();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QStringLiteral("Не удалось отвязать номер"));
        // A failed unlinking changes nothing: the number is still linked and the same button can
        // be used again.
        QCOMPARE(state.view(), QStringLiteral("linked"));
        // The fault was set for one request, so the same call now gets through.
        state.unlink();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QString());
        QCOMPARE(state.view(), QStringLiteral("input"));
        QCOMPARE(state.phone(), QStringLiteral("+7"));
        // It was switched off before the code was sent; unlinking puts it back to the default
        // along with the phone field.
        QVERIFY(state.discoverable());
        QVERIFY(!fx->user().phoneVerified);
    }

    // The two calls come in one pass of the event loop, so the second meets `busy` already set and
    // returns without sending.
    void secondRequestWhileBusyIsIgnored() {
        PhoneVerifyScreenState state(fx->services());
        state.setPhone(QStringLiteral("+79001112233"));
        state.requestCode();
        state.requestCode();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        // Gives the answer to a second request, had one been sent, time to arrive and spoil the
        // view.
        QTest::qWait(50);
        // One code only: a second request would have counted against the per-minute limit.
        QCOMPARE(state.view(), QStringLiteral("code"));
    }

    // Destroys the state in the middle of a countdown and then lets the event loop run.
    void leavingStopsTheCountdown() {
        auto state = std::make_unique<PhoneVerifyScreenState>(fx->services());
        state->setPhone(QStringLiteral("+79001112234"));
        state->requestCode();
        QVERIFY(QTest::qWaitFor([&] { return !state->busy(); }, 10000));
        // Makes sure there is a running timer to destroy; without it the test would prove nothing.
        QVERIFY(state->timerActive());
        // This is the `reset` of the `unique_ptr`, which deletes the state object.
        state.reset();  // the timer is a member: it goes with the screen
        QTest::qWait(20);
    }

    // Goes through the outcomes in turn on one state object: refused before sending, refused by
    // the server, failed on the server, accepted. The fields keep their values between the
    // attempts.
    void changePassword() {
        ChangePasswordState state(fx->services());
        // Seven characters, one short of the minimum, so no request is made.
        state.setNewPassword(QStringLiteral("1234567"));
        state.submit();
        QVERIFY(!state.busy());
        QCOMPARE(state.error(), QStringLiteral("Новый пароль — минимум 8 символов"));

        // An empty current password is not refused in advance: `busy` turns true below and the
        // refusal comes from the server.
        state.setCurrentPassword(QString());
        state.setNewPassword(QStringLiteral("  new pw"));  // exactly 8, spaces count
        state.submit();
        QVERIFY(state.busy());
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QStringLiteral("Неверный пароль"));
        // The new password is still there after a refusal, so the user corrects the current one
        // alone.
        QCOMPARE(state.newPassword(), QStringLiteral("  new pw"));

        fx->server.faults().failNext(QStringLiteral("/users/me/password"), 1, 500);
        state.setCurrentPassword(QStringLiteral("secret-pass"));
        state.submit();
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        // A failure other than a wrong password gets the general text.
        QCOMPARE(state.error(), QStringLiteral("Ошибка. Попробуйте ещё раз"));

        QSignalSpy done(&state, &ChangePasswordState::succeeded);
        // Sends the same two passwords as the attempt that failed with 500.
        state.submit();
        QVERIFY(done.wait(10000));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Пароль изменён"));
        // The new password signs in.
        awaitTask(fx->auth->logout());
        // Signing in with the two leading spaces shows that the password was stored as typed. The
        // logout before it matters: otherwise the old session would satisfy the check.
        awaitTask(fx->auth->login(QStringLiteral("anna_k"), QStringLiteral("  new pw")));
        QVERIFY(fx->auth->state().isAuthenticated());
    }

    void deleteAccount() {
        DeleteAccountState state(fx->services());
        state.submit();  // an empty password is sent
        QVERIFY(state.busy());
        QVERIFY(QTest::qWaitFor([&] { return !state.busy(); }, 10000));
        QCOMPARE(state.error(), QStringLiteral("Неверный пароль"));
        // A refused deletion leaves the session as it was.
        QVERIFY(fx->auth->state().isAuthenticated());

        QSignalSpy done(&state, &DeleteAccountState::succeeded);
        state.setPassword(QStringLiteral("secret-pass"));
        state.submit();
        QVERIFY(done.wait(10000));
        // By the time `succeeded` is emitted the session has ended, so whoever handles the signal
        // already sees a signed-out user.
        QVERIFY(fx->auth->state().isUnauthenticated());
    }

    // The helper takes an `exception_ptr`, so it can be handed whatever a request threw. A wrong
    // password has its own text; for anything else, such as "disk full" here, the details do not
    // reach the user.
    void dialogErrorText() {
        QCOMPARE(accountDialogErrorText(std::make_exception_ptr(
                     ApiException(QStringLiteral("invalid_credentials"), {}))),
                 QStringLiteral("Неверный пароль"));
        QCOMPARE(accountDialogErrorText(std::make_exception_ptr(std::runtime_error("disk full"))),
                 QStringLiteral("Ошибка. Попробуйте ещё раз"));
    }

    // Runs the ways a save can end on one state object: an empty name, values refused after
    // sending, a server failure and success. The stored user changes in the last case alone.
    void profileSave() {
        ProfileEditScreenState state(fx->services(), fx->settings.get());
        QCOMPARE(state.name(), QStringLiteral("Анна"));
        state.setName(QStringLiteral("   "));
        // The avatar falls back to the stored name for an empty field only; a field of three
        // spaces counts as filled here, while `save` treats it as empty.
        QCOMPARE(state.avatarName(), QStringLiteral("   "));
        state.setName(QString());
        QCOMPARE(state.avatarName(), QStringLiteral("Анна"));  // the stored name while empty
        state.setName(QStringLiteral("   "));
        state.save();
        QVERIFY(!state.saving());
        QCOMPARE(fx->lastMessage(), QStringLiteral("Имя не может быть пустым"));
        // Clears the message, so that the next check cannot be satisfied by the one left from this
        // step.
        fx->screens->messages().dismiss();

        state.setName(QStringLiteral("  Анна К.  "));
        state.setBio(QStringLiteral(" о себе "));
        state.setPhone(QStringLiteral("not a phone"));
        state.save();
        // A malformed phone is not caught before sending: the save starts, and the refusal arrives
        // with the answer.
        QVERIFY(state.saving());
        // Created after the save has begun, so it misses the change to true and the next signal it
        // sees is the end of the save. The later waits work the same way, as `wait` counts only
        // signals that come after it is called.
        QSignalSpy savingDone(&state, &ProfileEditScreenState::savingChanged);
        QVERIFY(savingDone.wait(10000));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Проверьте телефон и email"));
        QCOMPARE(fx->user().name, QStringLiteral("Анна"));
        fx->screens->messages().dismiss();

        fx->server.faults().failNext(QStringLiteral("/users/me"), 1, 500);
        state.setPhone(QStringLiteral("+7 900 000-00-00"));
        state.save();
        QVERIFY(savingDone.wait(10000));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось сохранить профиль"));
        fx->screens->messages().dismiss();

        // Counts the successful saves: of the two calls below one goes through, so exactly one
        // signal is expected.
        QSignalSpy saved(&state, &ProfileEditScreenState::saved);
        state.save();
        state.save();  // ignored while saving
        QVERIFY(saved.wait(10000));
        QCOMPARE(saved.size(), 1);
        // The spaces around the name and the bio are cut off before they are stored, while those
        // inside "Анна К." stay.
        QCOMPARE(fx->user().name, QStringLiteral("Анна К."));
        QCOMPARE(fx->user().bio, QStringLiteral("о себе"));
        QCOMPARE(fx->user().phone, QStringLiteral("+7 900 000-00-00"));
    }

    void avatarChange() {
        // A generated picture as the dialog's answer.
        QImage image(900, 600, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString source = fx->mediaDir.filePath(QStringLiteral("pick.png"));
        QVERIFY(image.save(source));
        ProfileEditScreenState state(fx->services(), fx->settings.get());
        QCOMPARE(state.avatarKey(), QString());

        // Cancelled: nothing sent, no message.
        state.pickAvatar();
        QSignalSpy uploading(&state, &ProfileEditScreenState::uploadingChanged);
        // The dialog has no answer set yet, which stands for the user closing it. Uploading must
        // still come back to false, or the avatar would stay locked against another try.
        QTRY_VERIFY(!state.uploading());
        QCOMPARE(fx->lastMessage(), QString());

        fx->dialogs.answer = source;
        state.pickAvatar();
        state.pickAvatar();  // ignored while uploading
        QVERIFY(state.uploading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.uploading(), 10000);
        // One call for the cancelled choice and one for the first pick above. The ignored pick did
        // not open a dialog at all.
        QCOMPARE(fx->dialogs.calls, 2);
        QVERIFY(!state.avatarKey().isEmpty());
        QCOMPARE(fx->user().avatarKey, state.avatarKey());
        // The address of the picture is worked out after the key is known, so it needs a wait of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(state.avatarUrl().isValid(), 5000);
        QCOMPARE(state.avatarUrl().host(), QStringLiteral("127.0.0.1"));

        // A failed upload keeps the old key and says so.
        const QString oldKey = state.avatarKey();
        // The dialog still answers with the same file, so the failure comes from the upload and
        // not from the choice.
        fx->server.faults().failNext(QStringLiteral("/media/uploads"), 1, 500);
        state.pickAvatar();
        QTRY_VERIFY_WITH_TIMEOUT(!state.uploading(), 10000);
        QCOMPARE(state.avatarKey(), oldKey);
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось загрузить аватар"));
    }

    // Builds the upload item for an avatar from a picked photo and checks which fields are carried
    // over. The kind becomes "avatar" although the pick says "photo".
    void avatarOutboxFields() {
        PickedMedia picked;
        picked.kind = QStringLiteral("photo");
        picked.localPath = QStringLiteral("/m/img_1.jpg");
        picked.mime = QStringLiteral("image/jpeg");
        picked.size = 1000;
        picked.thumbPath = QStringLiteral("/m/thumb_1.jpg");
        picked.thumbSize = 100;
        picked.width = 640;
        picked.height = 480;
        const UploadItem item = UploadItem::avatar(picked, QStringLiteral("avatar_"));
        QVERIFY(item.clientMsgId.startsWith(QStringLiteral("avatar_")));
        // Skips the seven characters of "avatar_" and reads the rest as a number. A tail that is
        // not a number would convert to 0 and fail the comparison.
        QVERIFY(item.clientMsgId.mid(7).toLongLong() > 1'600'000'000'000'000LL);
        QCOMPARE(item.kind, QStringLiteral("avatar"));
        QCOMPARE(item.localPath, picked.localPath);
        QCOMPARE(item.thumbPath, picked.thumbPath);
        QCOMPARE(item.size, 1000);
        QCOMPARE(item.thumbSize, 100);
        QCOMPARE(item.width, 640);
        QVERIFY(!item.attachmentId && !item.durationMs);
    }

    // The list takes its texts from the current user and follows each change of it without being
    // told, including the loss of the user at logout.
    void settingsListFollowsTheUser() {
        SettingsScreenState state(fx->services(), fx->settings.get());
        QCOMPARE(state.profileTitle(), QStringLiteral("Анна"));
        QCOMPARE(state.profileSubtitle(), QStringLiteral("@anna_k"));
        QCOMPARE(state.phoneSubtitle(), QStringLiteral("Не подтверждён"));
        QVERIFY(!state.phoneVerified());
        QCOMPARE(state.versionText(), QString());  // no version known
        // Edits a copy and hands it back through `updateUser`; changing the copy alone would not
        // reach the state.
        User u = fx->user();
        u.bio = QStringLiteral("био");
        u.phoneVerified = true;
        fx->auth->updateUser(u);
        // A bio takes the place of the user name in the subtitle.
        QCOMPARE(state.profileSubtitle(), QStringLiteral("био"));
        QCOMPARE(state.phoneSubtitle(), QStringLiteral("Подтверждён"));
        // The phone line goes by what is known: not verified, verified without a number, and then
        // the number itself once there is one.
        u.phoneE164 = QStringLiteral("+79001234567");
        fx->auth->updateUser(u);
        QCOMPARE(state.phoneSubtitle(), QStringLiteral("+79001234567"));

        // Preferences: a change goes to the owner; a change elsewhere shows.
        QSignalSpy prefs(&state, &SettingsScreenState::preferencesChanged);
        // The state passes the value on to the shared preference, which is where the next line
        // reads it.
        state.setCloseToTray(false);
        QVERIFY(!fx->closeToTray->value());
        // Changed directly on the preference, as another part of the program would do it; the
        // state has to show it all the same.
        fx->dnd->set(true);
        QVERIFY(state.dnd());
        // At least one signal for each of the two changes; more are allowed.
        QVERIFY(prefs.size() >= 2);

        awaitTask(fx->auth->logout());
        // Without a user the title is a dash and the other texts fall back to empty or "Не
        // подтверждён" instead of keeping the last user's data.
        QCOMPARE(state.profileTitle(), QStringLiteral("—"));
        QCOMPARE(state.profileSubtitle(), QString());
        QCOMPARE(state.avatarName(), QString());
        QCOMPARE(state.phoneSubtitle(), QStringLiteral("Не подтверждён"));
    }

    // Covers the outcomes that end in a message. An available update opens a prompt instead and is
    // tested with the real screens.
    void updateCheckMessages_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date") << 0 << "Установлена последняя версия";
        QTest::newRow("unsupported") << 1 << "Обновления недоступны на этой платформе";
        QTest::newRow("error") << 2 << "Не удалось проверить обновления";
    }
    void updateCheckMessages() {
        QFETCH(int, which);
        QFETCH(QString, text);
        SettingsServices::Members m = fx->settings->members();
        // Replaces the real check with a coroutine that returns the status chosen by the row, so
        // neither a manifest nor a request is needed. The "x" inside the error does not appear in
        // the expected text.
        m.checkUpdates = [which]() -> QCoro::Task<UpdateStatus> {
            if (which == 0) co_return UpdateUpToDate{};
            if (which == 1) co_return UpdateUnsupported{};
            co_return UpdateError{QStringLiteral("x")};
        };
        SettingsServices services(m);
        SettingsScreenState state(fx->services(), &services);
        state.checkUpdates(nullptr);
        QTRY_VERIFY(!state.checkingUpdates());
        QCOMPARE(fx->lastMessage(), text);
    }

    // The switch shows the server's value, not the user's wish: it moves when the request succeeds
    // and stays put when it fails.
    void discoverableTile() {
        DiscoverableTileState tile(fx->services());
        QVERIFY(!tile.value());
        tile.toggle(true);
        tile.toggle(false);      // ignored while busy
        QVERIFY(!tile.value());  // the switch waits for the server
        QVERIFY(QTest::qWaitFor([&] { return !tile.busy(); }, 10000));
        // True also shows that the second toggle was dropped and not queued; otherwise the value
        // would have gone back to false.
        QVERIFY(tile.value());
        QVERIFY(fx->user().phoneDiscoverable);

        fx->server.faults().failNext(QStringLiteral("/users/me"), 1, 500);
        tile.toggle(false);
        QVERIFY(QTest::qWaitFor([&] { return !tile.busy(); }, 10000));
        // Nothing has to be rolled back after the failure, because the value was not changed while
        // the request was running.
        QVERIFY(tile.value());
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось изменить настройку"));
    }

    void pushDiagnostics() {
        // Made without services, so no diagnosis can start and the texts have to cope with a
        // missing report.
        PushDiagnosticsScreenState idle;  // never ran: no report
        QVERIFY(!idle.hasReport());
        QCOMPARE(idle.platform(), QStringLiteral("—"));
        idle.copyAll();  // nothing without a report
        QCOMPARE(fx->lastMessage(), QString());
        // With services the run starts by itself on construction, so waiting for the report is
        // enough.
        PushDiagnosticsScreenState state(fx->services(), fx->settings.get());
        QTRY_VERIFY(state.hasReport());
        QCOMPARE(state.platform(), QStringLiteral("windows"));
        QCOMPARE(state.supported(), QStringLiteral("нет"));
        QCOMPARE(state.apnsToken(), QStringLiteral("— нет"));
        QVERIFY(!state.hasError());
        state.copyAll();
        // The copied report uses fixed words where the screen uses Russian ones: "supported:
        // false" for "нет" and "null" for a missing token.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("platform: windows\nsupported: false\npermission: —\napns: "
                                "null\nfcm: null\nerror: -"));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Скопировано"));

        // Shows the length and at most the first 20 characters. A token shorter than that appears
        // whole, still followed by the ellipsis.
        QCOMPARE(PushDiagnosticsScreenState::tokenText(QStringLiteral("abc")),
                 QStringLiteral("есть, 3 симв.\nabc…"));
        // 25 + 6 = 31 characters are counted, but 20 are shown, so the end of a long token stays
        // off the screen.
        QCOMPARE(
            PushDiagnosticsScreenState::tokenText(QString(25, u'x') + QStringLiteral("SECRET")),
            QStringLiteral("есть, 31 симв.\n") + QString(20, u'x') + QStringLiteral("…"));
        // One token present and one missing, to see both forms side by side in a single report.
        PushDiagnostics report{QStringLiteral("p"),   true,         QStringLiteral("granted"),
                               QStringLiteral("abc"), std::nullopt, QStringLiteral("boom")};
        // The report shortens tokens in the same way as the screen, so the copied text does not
        // hold a long token in full either.
        QCOMPARE(PushDiagnosticsScreenState::reportText(report),
                 QStringLiteral("platform: p\nsupported: true\npermission: granted\napns: есть, 3 "
                                "симв.\nabc…\nfcm: "
                                "null\nerror: boom"));
    }
};

// The application object created here is also what gives `pushDiagnostics` a clipboard to read.
QTEST_MAIN(TestSettingsStates)
#include "test_settings_states.moc"
