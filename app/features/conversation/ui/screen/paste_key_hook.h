#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace veltro {

// Sees Ctrl+V (Meta+V where Control is not held) pressed while the keyboard focus is inside
// `scope`, before the focused item does, and announces it as `pasteKey`. The key press goes on
// unhandled, so a focused text field still pastes as usual; the hook never takes the focus.
class PasteKeyHook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
public:
    using QObject::QObject;

    QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void scopeChanged();
    void pasteKey();

private:
    void watchWindow(QQuickWindow* window);

    QPointer<QQuickItem> m_scope;
    QPointer<QQuickWindow> m_window;
};

}  // namespace veltro
