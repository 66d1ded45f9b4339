#pragma once

#include "core/ui/screen_services.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <exception>

namespace veltro {

// The common part of the sign-in and registration screens' state: the services the screen
// works with, the busy flag of a running submission and the screen-level error text. Made from
// QML, it finds the services of its engine; tests hand them in.
class FormScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit FormScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    void classBegin() override;
    void componentComplete() override {}

signals:
    void busyChanged();
    void errorChanged();

protected:
    ScreenServices* services() const { return m_services; }
    void setBusy(bool busy);
    void setError(const QString& error);

private:
    QPointer<ScreenServices> m_services;
    bool m_busy = false;
    QString m_error;
};

// Emits the change signal only when the value differs.
template <class T, class Signal, class Owner>
void assignProperty(Owner* owner, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    emit(owner->*signal)();
}

}  // namespace veltro
