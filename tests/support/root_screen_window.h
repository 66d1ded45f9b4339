#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace veltro::test {

// The application's root screen in an offscreen window of its own, driven through the keys
// (object names) of its items.
class RootScreenWindow {
public:
    RootScreenWindow();
    ~RootScreenWindow();

    // Makes the root screen (or the screen at `screen`, for a screen no route shows) in a fresh
    // engine that `install` prepared, and shows it at `size`.
    void show(const std::function<void(QQmlEngine&)>& install, QSize size,
              const QUrl& screen = QUrl(QStringLiteral("qrc:/Veltro/Main/Root.qml")));
    // Tears down the screen, the window and the engine, in that order.
    void reset();

    QQuickWindow& window() { return *m_window; }

    // Waits up to 5 s until the item with `key` is on screen; null when it never is.
    QQuickItem* waitItem(const QString& key);
    void click(const QString& key);
    void typeInto(const QString& key, const QString& text);
    // Saves the window as screenshots/<name>.png beside the test program, and fails on a control
    // a screen reader would find without a name.
    void shoot(const QString& name);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

}  // namespace veltro::test
