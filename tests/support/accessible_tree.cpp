/*
 * Flattens a Qt Quick window's accessibility tree into a list and checks that the controls in it
 * have names. accessibleNodes builds the list through the recursive collect, and the other public
 * functions work on that list alone, so one snapshot can serve both the check and the summary.
 * isInteractive decides for both which roles count as controls.
 */
#include "accessible_tree.h"

#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace veltro::test {

namespace {

QString keyOf(QObject* object) {
    while (object) {
        if (!object->objectName().isEmpty()) return object->objectName();
        auto* item = qobject_cast<QQuickItem*>(object);
        // The visual parent is tried before the QObject parent, since the two can differ for a
        // Quick item. A null object or a chain without names ends in "<no key>".
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return QStringLiteral("<no key>");
}

void collect(QAccessibleInterface* node, int depth, QList<AccessibleNode>& out) {
    // Returning here drops the whole subtree, so children of an invisible node are not listed
    // either.
    if (!node || !node->isValid() || node->state().invisible) return;
    // The name is trimmed, so one made of spaces counts as missing. The passwordEdit flag is an
    // integer bit field and needs the cast, as braces forbid the narrowing.
    out.append({node->role(), node->text(QAccessible::Name).trimmed(), keyOf(node->object()), depth,
                bool(node->state().passwordEdit)});
    for (int i = 0; i < node->childCount(); ++i) collect(node->child(i), depth + 1, out);
}

QString roleName(QAccessible::Role role) {
    // A role outside the enum has no key and gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

}  // namespace

QList<AccessibleNode> accessibleNodes(QQuickWindow& window) {
    // Without a platform bridge (offscreen) nothing turns it on; a screen reader would.
    QAccessible::setActive(true);
    QList<AccessibleNode> nodes;
    // The window itself is the root at depth 0. If it has no accessible interface, the list stays
    // empty.
    collect(QAccessible::queryAccessibleInterface(&window), 0, nodes);
    return nodes;
}

bool isInteractive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::Dial:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::EditableText:
        case QAccessible::MenuItem:
        case QAccessible::ListItem:
        case QAccessible::Link:
            return true;
        default:
            return false;
    }
}

QStringList unnamedControls(const QList<AccessibleNode>& nodes) {
    QStringList lines;
    for (const AccessibleNode& node : nodes) {
        if (isInteractive(node.role) && node.name.isEmpty() && !node.password)
            lines.append(roleName(node.role) + QStringLiteral(" at ") + node.key);
    }
    return lines;
}

void verifyControlsNamed(const QList<AccessibleNode>& nodes, const QString& screen) {
    const QStringList unnamed = unnamedControls(nodes);
    // On failure QVERIFY2 returns from this function, not from the calling test, which carries on
    // with its next statement.
    QVERIFY2(unnamed.isEmpty(), qPrintable(screen + QStringLiteral(": unnamed ") +
                                           unnamed.join(QStringLiteral("; "))));
}

QString namedControlsSummary(const QList<AccessibleNode>& nodes) {
    qsizetype interactive = 0;
    qsizetype named = 0;
    for (const AccessibleNode& node : nodes) {
        if (!isInteractive(node.role)) continue;
        ++interactive;
        // Password fields are counted like the rest, though unnamedControls lets them off: four
        // named buttons and one unnamed password field give "named 4 of 5" while
        // verifyControlsNamed passes.
        if (!node.name.isEmpty()) ++named;
    }
    return QStringLiteral("named %1 of %2 interactive, %3 nodes")
        .arg(named)
        .arg(interactive)
        .arg(nodes.size());
}

}  // namespace veltro::test
