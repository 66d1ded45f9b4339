// The pinned banner's second line for each state of the pinned message.
#include "features/conversation/ui/pinned/pinned_preview.h"

#include <QTest>

using namespace veltro;

// QTest stores each data cell by its meta type, so Message must be declared here, at global scope
// and before the first addColumn<Message>().
Q_DECLARE_METATYPE(veltro::Message)

class TestPinnedPreview : public QObject {
    Q_OBJECT

private slots:
    void preview_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("expected");

        Message text;
        text.text = QStringLiteral("Релиз в пятницу");
        // Copies the text as well, so its row shows that deletion wins over text that is still
        // present.
        Message deleted = text;
        deleted.deletedAt = DateTime::fromMicros(1);
        Message poll;
        poll.kind = MessageKind::poll;
        poll.poll = PollData{};
        // Writes through the poll member, so the PollData has to be assigned first.
        poll.poll->question = QStringLiteral("Когда выпускаем?");
        Message photo;
        photo.kind = MessageKind::photo;
        photo.media = MessageMedia{};
        Message empty;
        Message markup;
        markup.text = QStringLiteral("<b>жирный</b>");

        // With loaded false, preview() passes a null pointer; the Message{} only fills the column
        // and is never looked at.
        QTest::newRow("outside the loaded window")
            << false << Message{} << "Закреплённое сообщение";
        QTest::newRow("text") << true << text << "Релиз в пятницу";
        QTest::newRow("deleted") << true << deleted << "Сообщение удалено";
        QTest::newRow("a poll shows its question") << true << poll << "Когда выпускаем?";
        QTest::newRow("a photo without caption") << true << photo << "Фото";
        QTest::newRow("nothing to show") << true << empty << "Закреплённое сообщение";
        // The tags must come back unchanged, neither stripped nor escaped.
        QTest::newRow("markup stays text") << true << markup << "<b>жирный</b>";
    }
    void preview() {
        QFETCH(bool, loaded);
        QFETCH(Message, message);
        // QTEST compares the result with the current row's "expected" cell.
        QTEST(pinnedPreview(loaded ? &message : nullptr), "expected");
    }
};

QTEST_GUILESS_MAIN(TestPinnedPreview)
#include "test_pinned_preview.moc"
