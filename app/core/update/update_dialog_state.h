#pragma once

#include "core/update/update_status.h"
#include "platform/url_opener.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace veltro {

class TransientMessages;

// The update prompt: "Доступна версия <version>", the notes, "Позже" and "Обновить".
class UpdateDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showUpdateDialog")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    UpdateDialogState(UpdateAvailable update, platform::UrlOpener* opener,
                      TransientMessages* messages, QObject* parent = nullptr);

    QString title() const;
    QString notes() const { return m_update.manifest.notes; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void later();
    // Opens the download address (nothing without one) and closes; a failure keeps the dialog
    // open and shows "Не удалось обновить: " with the error in the message bar.
    Q_INVOKABLE void update();

signals:
    void busyChanged();
    void closeRequested();

private:
    UpdateAvailable m_update;
    platform::UrlOpener* m_opener;
    TransientMessages* m_messages;
    bool m_busy = false;
};

}  // namespace veltro
