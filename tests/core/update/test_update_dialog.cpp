// The update prompt on screen: its texts and both buttons.
#include "await_task.h"
#include "core/ui/transient_messages.h"
#include "core/update/update_dialog.h"
#include "fake_url_opener.h"
#include "main/screen_composition.h"
#include "quick_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;

// Shows the update prompt in a small window and presses its buttons. Before each test init()
// builds the screens' composition, the QML engine, a host item and the window, each needing the
// ones before it. showUpdateDialog() returns a task that finishes when the dialog closes, so a
// test clicks first, then awaits the task, and finally reads what the fake opener recorded.
class TestUpdateDialog : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ScreenComposition::Inputs inputs;
        inputs.themeMode = ThemeMode::Light;
        inputs.askDesktopColorScheme = false;
        inputs.themeAnimation = std::chrono::milliseconds(0);
        m_screens = std::make_unique<ScreenComposition>(inputs);
        m_engine = std::make_unique<QQmlEngine>();
        m_screens->install(*m_engine);  // the dialog draws with the screens' theme
        QQmlComponent component(m_engine.get());
        // The source is given inline; the address merely serves as its base URL and nothing is
        // loaded from it.
        component.setData("import QtQuick\nItem { anchors.fill: parent }",
                          QUrl("qrc:/update_host.qml"));
        // create() leaves ownership with the caller. On a QML error the pointer is null and the
        // component holds the reason.
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 400);
        // The host's anchors refer to its parent, which is null until here; now it fills the
        // window. This sets the visual parent, not the owner.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // The host item goes before the window and engine that serve it, and the composition
        // installed in the engine goes last.
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        m_screens.reset();
    }

    void updateOpensTheDownloadAndCloses() {
        // The dialog receives plain pointers to these two, so the task has to be finished before
        // they leave scope.
        test::FakeUrlOpener opener;
        TransientMessages messages;
        auto shown = showUpdateDialog(m_root.get(), available("https://x.example/setup.exe"),
                                      &opener, &messages);
        auto* button = test::requireItem(*m_window, "update_now");
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(test::requireItem(*m_window, "update_later"));
        QVERIFY(hasText(m_window->contentItem(), QStringLiteral("Доступна версия 2.0")));
        QVERIFY(hasText(m_window->contentItem(), QStringLiteral("Что нового")));
        test::clickItem(*button);
        // Completing the task is the check that the dialog closed.
        test::awaitTask(std::move(shown), 5000);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("https://x.example/setup.exe")});
    }

    void laterClosesWithoutOpening() {
        test::FakeUrlOpener opener;
        TransientMessages messages;
        auto shown = showUpdateDialog(m_root.get(), available("https://x.example/setup.exe"),
                                      &opener, &messages);
        auto* later = test::requireItem(*m_window, "update_later");
        QVERIFY(later);
        test::clickItem(*later);
        test::awaitTask(std::move(shown), 5000);
        QVERIFY(opener.opened.isEmpty());
    }

private:
    static UpdateAvailable available(const QString& url) {
        UpdateManifest manifest;
        manifest.version = QStringLiteral("2.0");
        manifest.notes = QStringLiteral("Что нового");
        return {manifest, PlatformRelease{20, url}};
    }
    // Searches the visual tree depth first. The text is read as a property by name, so any item
    // type with one matches, and a hidden item does not count.
    static bool hasText(QQuickItem* item, const QString& text) {
        if (item->property("text").toString() == text && item->isVisible()) return true;
        for (auto* child : item->childItems())
            if (hasText(child, text)) return true;
        return false;
    }

    std::unique_ptr<ScreenComposition> m_screens;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<QQuickWindow> m_window;
};

// Quick windows need a GUI application, hence not the guiless main.
QTEST_MAIN(TestUpdateDialog)
#include "test_update_dialog.moc"
