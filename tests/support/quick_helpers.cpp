/*
 * Lets a screen test find QML items by objectName, act on them and photograph the window. Lookups
 * walk the visual tree depth first from the window's content item and return the first match.
 * Clicks and keys are delivered to the window rather than to an item, so typed text lands wherever
 * the focus is and the caller has to focus a field first.
 */
#include "quick_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/theme/theme_store_io.h"

namespace veltro::test {

namespace {
// A popup (a dialog) is an object beside the item that made it, not an item: its key stands for
// its content.
QQuickItem* popupContent(QQuickItem* item, const QString& key) {
    // Goes through QObject children, as childItems() would not list a popup. The type is tested by
    // class name, which needs no private Qt header.
    for (QObject* child : item->children()) {
        if (child->objectName() == key && child->inherits("QQuickPopup"))
            return child->property("contentItem").value<QQuickItem*>();
    }
    return nullptr;
}

QQuickItem* findIn(QQuickItem* item, const QString& key) {
    if (!item) return nullptr;
    if (item->objectName() == key) return item;
    if (auto* content = popupContent(item, key)) return content;
    for (auto* child : item->childItems()) {
        if (auto* found = findIn(child, key)) return found;
    }
    return nullptr;
}
}  // namespace

bool saveScreenshot(QQuickWindow& window, const QString& name) {
    QTest::qWait(50);  // let the scene graph render the last change
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

QQuickItem* findItem(QQuickWindow& window, const QString& key) {
    return findIn(window.contentItem(), key);
}

QQuickItem* requireItem(QQuickWindow& window, const QString& key) {
    auto* item = findItem(window, key);
    if (!item) {
        // qFail only records the failure and does not leave the calling test function, so null is
        // returned and the caller still has to check for it.
        QTest::qFail(qPrintable(QStringLiteral("no item with key \"%1\"").arg(key)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    if (!item->isVisible()) {
        QTest::qFail(qPrintable(QStringLiteral("item \"%1\" is not visible").arg(key)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return item;
}

void clickItem(QQuickItem& item) {
    auto* window = item.window();
    // The click is given in window coordinates: an unscaled 100 by 40 item at (20, 10) in the
    // window is clicked at (70, 30).
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void typeText(QQuickWindow& window, const QString& text) {
    // QTest::keyClicks asserts on non-Latin-1 characters in Qt 6.4, so send the text itself.
    for (const QChar ch : text) {
        // Each event carries one UTF-16 unit as its text and no real key code, so text fields
        // accept it but handlers that look for a particular key do not match.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&window, &press);
        QCoreApplication::sendEvent(&window, &release);
    }
}

void addLayoutThemeRows() {
    // QTest needs the columns declared before the first row, and both calls belong in a test's
    // _data function.
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("theme");
    for (const bool wide : {true, false}) {
        for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
            QTest::addRow("%s_%s", wide ? "wide" : "narrow",
                          mode == ThemeMode::Light ? "light" : "dark")
                << wide << int(mode);
        }
    }
}

}  // namespace veltro::test
