#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

namespace veltro {

// Emits the change signal only when the value differs.
template <class T, class Signal, class Owner>
void assignProperty(Owner* owner, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    emit(owner->*signal)();
}

// The busy flag and error text of a screen that runs one submission at a time, and the one way
// to run it: `startSubmission` ignores a second tap while one runs, and once the work ends it
// writes the outcome only if the screen is still shown.
class SubmittingState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

signals:
    void busyChanged();
    void errorChanged();

protected:
    struct Submission {
        // The asynchronous work; a failure is anything it throws.
        std::function<QCoro::Task<void>()> work{};
        // The error text shown for a failure; without it a failure leaves the text empty (the
        // screen reports it in `finished`).
        std::function<QString(std::exception_ptr failure)> errorText{};
        // Called while the screen is still shown, after the error text and the busy flag are
        // written: true when the work succeeded.
        std::function<void(bool succeeded)> finished{};
        // A dialog that closes on success keeps its button disabled until it is gone.
        bool keepBusyOnSuccess = false;
        // After a success, whether or not the screen is still shown, after `finished`: for what
        // outlives the screen (a message on the screen below a closed dialog). It must not touch
        // the screen.
        std::function<void()> afterSuccess{};
    };

    // Sets the busy flag, clears the error text and starts the work; false (and nothing done)
    // while a submission runs.
    bool startSubmission(Submission submission);

    void setBusy(bool busy);
    void setError(const QString& error);

private:
    QCoro::Task<void> run(Submission submission);

    bool m_busy = false;
    QString m_error;
};

}  // namespace veltro
