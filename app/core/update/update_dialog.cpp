/*
 * Creates the update dialog from QML, opens it and suspends until its state object asks to close.
 * The state is made first and passed in as an initial property, so that the bindings find it
 * during creation. Afterwards the parent item owns the dialog and the dialog owns the state.
 */
#include "core/update/update_dialog.h"

#include "core/update/update_dialog_state.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <stdexcept>

namespace veltro {

namespace {
const QUrl kDialog(QStringLiteral("qrc:/Veltro/Core/update/ui/UpdateDialog.qml"));
}

QCoro::Task<void> showUpdateDialog(QQuickItem* parent, UpdateAvailable available,
                                   platform::UrlOpener* opener, TransientMessages* messages) {
    QQmlEngine* engine = parent ? qmlEngine(parent) : nullptr;
    if (!engine) throw std::runtime_error("showUpdateDialog: the parent item has no QML engine");
    auto* state = new UpdateDialogState(std::move(available), opener, messages);
    QQmlComponent component(engine, kDialog);
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("prompt"), QVariant::fromValue(state)},
         {QStringLiteral("parent"), QVariant::fromValue(parent)}});
    if (!created) {
        // The state has no parent yet, so nothing else would free it.
        delete state;
        throw std::runtime_error(component.errorString().toStdString());
    }
    state->setParent(created);
    created->setParent(parent);
    QPointer<QObject> dialog(created);
    QMetaObject::invokeMethod(created, "open");
    // Every way of closing (both buttons, Escape) goes through the state's close request.
    co_await qCoro(state, &UpdateDialogState::closeRequested);
    // The parent item may have destroyed the dialog during the wait, which the QPointer shows.
    // Deleting the dialog takes the state with it.
    if (dialog) dialog->deleteLater();
}

}  // namespace veltro
