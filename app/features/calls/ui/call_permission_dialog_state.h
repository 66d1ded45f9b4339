#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

namespace veltro {

class CallsProviders;

// The dialog that explains a microphone or camera refused for good and leads to the system's
// settings. One lives in the call overlay; the feedback of a refused call finds it through the
// call providers of its engine.
class CallPermissionDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    // QML finds the providers of its engine; a test passes them.
    explicit CallPermissionDialogState(CallsProviders* providers = nullptr,
                                       QObject* parent = nullptr);
    ~CallPermissionDialogState() override;

    void classBegin() override;
    void componentComplete() override {}

    bool isOpen() const { return m_open; }
    QString title() const;
    QString text() const;
    static QString titleFor(bool video);

    // Opens the dialog for a call with or without video; done when it closes.
    QCoro::Task<void> ask(bool video);

    Q_INVOKABLE void cancel();
    // Closes the dialog and shows the system's settings page of the application.
    Q_INVOKABLE void openSettings();

signals:
    void changed();
    void closed();

private:
    void host();
    void close();

    QPointer<CallsProviders> m_providers;
    bool m_open = false;
    bool m_video = false;
};

}  // namespace veltro
