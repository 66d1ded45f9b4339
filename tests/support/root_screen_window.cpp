/*
 * Hosts one QML screen in a real window and drives it by item keys. show() has to come first, as
 * the other actions use the window it makes; they wait for an item to be visible before acting, so
 * tests need no pauses of their own. Failures are reported through QVERIFY, which returns from the
 * helper but not from the test that called it.
 */
#include "root_screen_window.h"

#include "accessible_tree.h"
#include "quick_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace veltro::test {

RootScreenWindow::RootScreenWindow() = default;
RootScreenWindow::~RootScreenWindow() {
    reset();
}

void RootScreenWindow::show(const std::function<void(QQmlEngine&)>& install, QSize size,
                            const QUrl& screen) {
    m_engine = std::make_unique<QQmlEngine>();
    // Runs before the component is created, because bindings are evaluated during creation and
    // need what it installs.
    install(*m_engine);
    QQmlComponent component(m_engine.get(), screen);
    m_root.reset(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    // Sets the visual parent only; m_root keeps ownership.
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(size);  // a screen of its own fills the window as the router would
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void RootScreenWindow::reset() {
    // The items go while their engine is still alive, as their bindings and scripts depend on it.
    m_root.reset();
    m_window.reset();
    m_engine.reset();
}

QQuickItem* RootScreenWindow::waitItem(const QString& key) {
    QQuickItem* item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findItem(*m_window, key)) && item->isVisible(); },
                          5000);
    return item;
}

void RootScreenWindow::click(const QString& key) {
    auto* item = waitItem(key);
    QVERIFY2(item, qPrintable(key));
    clickItem(*item);
}

void RootScreenWindow::typeInto(const QString& key, const QString& text) {
    auto* item = waitItem(key);
    QVERIFY2(item, qPrintable(key));
    clickItem(*item);
    // Keys go to the window's focused item, so typing before focus arrives would lose text.
    QTRY_VERIFY(item->hasActiveFocus());
    typeText(*m_window, text);
}

void RootScreenWindow::shoot(const QString& name) {
    QVERIFY(saveScreenshot(*m_window, name));
    // What a screen reader finds on the screen shot: every control a user acts on has a name.
    verifyControlsNamed(accessibleNodes(*m_window), name);
}

}  // namespace veltro::test
