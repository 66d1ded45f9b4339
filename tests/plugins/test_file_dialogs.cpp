// The desktop file chooser: the chosen file comes back, a cancelled one gives nothing, and the
// event loop keeps running while the chooser is open.
#include "file_dialogs_plugin.h"

#include "../core/common/await_task.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veltro;

namespace {
QFileDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}
}  // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void choosingAndCancelling_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void choosingAndCancelling() {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString photo = dir.filePath("photo.png");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        bool tickedMeanwhile = false;
        QStringList filters;
        QTimer::singleShot(0, [&] { tickedMeanwhile = true; });
        QTimer::singleShot(50, [&] {
            QFileDialog* dialog = openDialog();
            if (!dialog) qFatal("no file chooser is open");
            filters = dialog->nameFilters();
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(dir.path());
            dialog->selectFile(photo);
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        plugins::DesktopFileDialogs dialogs;
        const auto chosen = test::awaitTask(dialogs.openFile({QStringLiteral("Изображения"), {"jpg", "png"}}));
        QVERIFY(tickedMeanwhile);
        QCOMPARE(filters, QStringList{"Изображения (*.jpg *.png)"});
        if (accept)
            QCOMPARE(chosen.value_or(QStringLiteral("nothing")), photo);
        else
            QVERIFY(!chosen);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
