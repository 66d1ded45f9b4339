#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QQuickWindow;

namespace veltro::test {

// One node of a window's accessibility tree as a screen reader meets it.
struct AccessibleNode {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString key;  // the objectName of the object behind the node, or of its nearest keyed ancestor
    int depth = 0;
    bool password = false;  // a password field, whose name Qt keeps from screen readers
};

// The shown nodes of the window's accessibility tree, depth first. Turns accessibility on first,
// as a screen reader does, so that every control on screen takes its role and name.
QList<AccessibleNode> accessibleNodes(QQuickWindow& window);
// A node a user acts on: a button, a check box, a text field, a menu item, a list row ...
bool isInteractive(QAccessible::Role role);
// The interactive nodes of `nodes` that have no name, one line each ("Button at <key>"). A
// password field is let off: Qt 6.4 withholds its name whatever the screen sets, and its label
// is read beside it.
QStringList unnamedControls(const QList<AccessibleNode>& nodes);
// Fails the running test when `nodes` hold an unnamed control, listing them under `screen`.
void verifyControlsNamed(const QList<AccessibleNode>& nodes, const QString& screen);
// "named N of M interactive" for a log line.
QString namedControlsSummary(const QList<AccessibleNode>& nodes);

}  // namespace veltro::test
