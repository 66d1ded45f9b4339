// What the attach menu tells the user, against the stand-in server's demo seed with a simulated
// position source and file dialog: a refused or unknown position, a live share that cannot start,
// a photo that holds no picture, and a file or round video that cannot be read or is too large;
// and what it shows on the way when all goes well.
#include "chat_screens_fixture.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/conversation/ui/attach/attach_menu_state.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using platform::LocationPermission;

namespace {

// Names the menu entry that a data row drives, so one test body can cover several of them; run()
// turns each value into its call. It is declared a metatype below so that QTest can keep it in a
// data column.
enum class Action { ShareLocation, StartLiveLocation, PickIntoDraft, SendFile, SendVideoNote };

// A file of `bytes` bytes that takes no room on disk.
QString sparseFile(const QTemporaryDir& dir, const QString& name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // Growing the file with resize() sets its length without writing content, which keeps even the
    // 512 MB row quick. A failure gives an empty path, which failureIsTold() catches before the
    // menu runs.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) return {};
    return path;
}

}  // namespace

Q_DECLARE_METATYPE(Action)

class TestAttachMenuState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    // Lives as long as the test object, so the files of earlier rows stay in it; rows that create
    // one use different names.
    QTemporaryDir files;
    QString chatId;
    QStringList shown;  // every text the message bar showed, in order

    // Builds the state over raw pointers into the fixture, so it must be gone before cleanup()
    // drops fx. The tests ensure this by holding it in a local variable, and they set the
    // fixture's answers before calling this.
    std::unique_ptr<AttachMenuState> menu() {
        auto state =
            std::make_unique<AttachMenuState>(fx->services(), fx->chats.get(), fx->media.get());
        state->setChatId(chatId);
        return state;
    }
    // Only starts the action. The outcome may come later through the event loop, so callers wait
    // for a text, a signal or a dialog call afterwards.
    void run(AttachMenuState& state, Action action) {
        switch (action) {
            case Action::ShareLocation:
                state.shareLocation();
                break;
            case Action::StartLiveLocation:
                state.startLiveLocation(15);
                break;
            case Action::PickIntoDraft:
                state.pickIntoDraft();
                break;
            case Action::SendFile:
                state.pickAndSendFile();
                break;
            case Action::SendVideoNote:
                state.recordVideoNote();
                break;
        }
    }

private slots:
    void init() {
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        // The chats arrive asynchronously; the search by title below needs all five of the demo
        // seed to be there.
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.title == QStringLiteral("Заметки демо")) chatId = chat.id;
        }
        QVERIFY(!chatId.isEmpty());
        // The tests begin with a live socket, so that a missing connection cannot be the reason
        // for a text or a failed send.
        QTRY_VERIFY(fx->chats->wsState() == WsState::connected);
        // One test object runs all rows, so without this the texts of the previous row would still
        // be in the list.
        shown.clear();
        TransientMessages* bar = &fx->screens->messages();
        // Connected anew for each row because init() builds a new fixture. An empty current text
        // is skipped, so the list holds just what the user could read, in order.
        connect(bar, &TransientMessages::currentChanged, this, [this, bar] {
            if (!bar->current().isEmpty()) shown.append(bar->current());
        });
    }
    void cleanup() { fx.reset(); }

    // Each row scripts the position source and the dialog's file, then lists the exact texts
    // expected. The values must match the column types, hence qint64(0): a plain 0 is an int,
    // which QTest rejects for a qint64 column.
    void failureIsTold_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>(
            "permission");  // what the position source answers, also when asked again
        QTest::addColumn<bool>("positionKnown");
        QTest::addColumn<QString>(
            "chosenFile");  // a name in the test's folder; "" for a missing one
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<QStringList>("told");
        const int whileInUse = int(LocationPermission::WhileInUse);
        const int denied = int(LocationPermission::Denied);
        const int deniedForever = int(LocationPermission::DeniedForever);
        const qint64 mb = 1024 * 1024;

        // The two refusals of a one-time location expect no progress text, while a refused live
        // share further down shows its progress text first and then the failure.
        QTest::newRow("location refused for good")
            << Action::ShareLocation << deniedForever << true << QString() << qint64(0)
            << QStringList{"Нет доступа к геопозиции"};
        QTest::newRow("location refused again when asked")
            << Action::ShareLocation << denied << true << QString() << qint64(0)
            << QStringList{"Нет доступа к геопозиции"};
        QTest::newRow("position unknown")
            << Action::ShareLocation << whileInUse << false << QString() << qint64(0)
            << QStringList{"Определяю геопозицию…", "Не удалось определить геопозицию"};
        QTest::newRow("live location refused")
            << Action::StartLiveLocation << deniedForever << true << QString() << qint64(0)
            << QStringList{"Запускаю трансляцию…", "Не удалось начать трансляцию геопозиции"};
        QTest::newRow("live location without a position")
            << Action::StartLiveLocation << whileInUse << false << QString() << qint64(0)
            << QStringList{"Запускаю трансляцию…", "Не удалось начать трансляцию геопозиции"};
        QTest::newRow("photo that holds no picture")
            << Action::PickIntoDraft << whileInUse << true << "photo.jpg" << qint64(100)
            << QStringList{"Не удалось выбрать медиа"};
        QTest::newRow("file gone before it was read")
            << Action::SendFile << whileInUse << true << QString() << qint64(0)
            << QStringList{"Не удалось прикрепить медиа"};
        // One byte over the limit: 100 * 1048576 + 1 = 104857601.
        QTest::newRow("file over 100 MB") << Action::SendFile << whileInUse << true << "big.bin"
                                          << 100 * mb + 1 << QStringList{"Файл превышает 100 МБ"};
        QTest::newRow("round video gone before it was read")
            << Action::SendVideoNote << whileInUse << true << QString() << qint64(0)
            << QStringList{"Не удалось записать видео-сообщение"};
        // One byte over again: 512 * 1048576 + 1 = 536870913.
        QTest::newRow("round video over 512 MB")
            << Action::SendVideoNote << whileInUse << true << "big.mp4" << 512 * mb + 1
            << QStringList{"Видео превышает 512 МБ"};
    }
    void failureIsTold() {
        QFETCH(Action, action);
        QFETCH(int, permission);
        QFETCH(bool, positionKnown);
        QFETCH(QString, chosenFile);
        QFETCH(qint64, fileBytes);
        QFETCH(QStringList, told);
        fx->geolocation.permission = LocationPermission(permission);
        // The same answer is given when the menu asks again, so a row with a plain refusal stays
        // refused instead of turning into a success.
        fx->geolocation.permissionAfterRequest = LocationPermission(permission);
        if (!positionKnown) fx->geolocation.position.reset();
        // With no name in the row, the dialog returns a path that was never created, which stands
        // for a file that vanished after it was chosen.
        fx->dialogs.answer = chosenFile.isEmpty() ? files.filePath(QStringLiteral("missing.bin"))
                                                  : sparseFile(files, chosenFile, fileBytes);
        QVERIFY(!fx->dialogs.answer->isEmpty());
        // The dialogs have a single answer and a list of answers. Both are filled, so a row need
        // not say which kind its action opens.
        fx->dialogs.answers = {*fx->dialogs.answer};
        auto state = menu();
        QSignalSpy sent(state.get(), &AttachMenuState::sentToBottom);

        run(*state, action);
        // This passes as soon as the lists match, so the second comparison after the pause is what
        // catches a surplus text.
        QTRY_COMPARE(shown, told);
        QTest::qWait(50);  // nothing else follows
        QCOMPARE(shown, told);
        // The signal would mean that something went out; a failed action must not move the list.
        QCOMPARE(sent.count(), 0);
        // A refused position is never asked for.
        if (permission != int(LocationPermission::WhileInUse))
            QCOMPARE(fx->geolocation.positionRequests, 0);
    }

    // What goes out only shows its progress and moves the list to its newest message.
    void successShowsOnlyProgress_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("location") << Action::ShareLocation << QStringList{"Определяю геопозицию…"};
        QTest::newRow("live location")
            << Action::StartLiveLocation << QStringList{"Запускаю трансляцию…"};
    }
    // Leaves permission and position as the fixture sets them up. It waits for the signal and not
    // for the text, since the progress text comes before the sending is done.
    void successShowsOnlyProgress() {
        QFETCH(Action, action);
        QFETCH(QStringList, told);
        auto state = menu();
        QSignalSpy sent(state.get(), &AttachMenuState::sentToBottom);
        run(*state, action);
        QTRY_COMPARE(sent.count(), 1);
        QTest::qWait(50);
        QCOMPARE(shown, told);
        QCOMPARE(fx->geolocation.positionRequests, 1);
    }

    // A cancelled dialog sends nothing and says nothing.
    void cancelledDialogSaysNothing_data() {
        QTest::addColumn<Action>("action");
        QTest::newRow("media") << Action::PickIntoDraft;
        QTest::newRow("file") << Action::SendFile;
        QTest::newRow("round video") << Action::SendVideoNote;
    }
    // Covers the three actions that open a file dialog; the location actions have nothing to
    // cancel here.
    void cancelledDialogSaysNothing() {
        QFETCH(Action, action);
        fx->dialogs.answer.reset();
        auto state = menu();
        QSignalSpy sent(state.get(), &AttachMenuState::sentToBottom);
        run(*state, action);
        // Proves that the dialog was really opened. Without it the empty results below would also
        // pass if the action had done nothing.
        QTRY_COMPARE(fx->dialogs.calls, 1);
        QTest::qWait(50);
        QCOMPARE(shown, QStringList());
        QCOMPARE(sent.count(), 0);
    }
};

QTEST_MAIN(TestAttachMenuState)
#include "test_attach_menu_state.moc"
