#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

namespace veltro::test {

// Finds the item whose objectName is `key` under the window's content, or the content of the
// popup (dialog) with that key; null when none.
QQuickItem* findItem(QQuickWindow& window, const QString& key);
// Like findItem, but fails the running test when the item is missing or not visible.
QQuickItem* requireItem(QQuickWindow& window, const QString& key);
// Saves the window, once its last change has rendered, as screenshots/<name>.png beside the test
// program; false on failure.
bool saveScreenshot(QQuickWindow& window, const QString& name);
// Clicks the middle of the item with the left mouse button.
void clickItem(QQuickItem& item);
// Types any text, Cyrillic included, into the focused item of the window.
void typeText(QQuickWindow& window, const QString& text);
// The rows of a screen test run in each layout and theme: the columns "wide" (bool) and
// "theme" (int, a ThemeMode), tagged "wide_light", "wide_dark", "narrow_light", "narrow_dark".
void addLayoutThemeRows();

}  // namespace veltro::test
