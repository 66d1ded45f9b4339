#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QTimer>

#include <chrono>

namespace veltro {

// The code step: the six-digit code, the resend countdown, busy flag and error text.
class RegisterCodeScreenState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY countdownChanged)
    Q_PROPERTY(bool canResend READ canResend NOTIFY countdownChanged)
public:
    static constexpr int kCodeLength = 6;
    static constexpr int kResendSeconds = 60;

    explicit RegisterCodeScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    // The countdown's tick; tests shorten it.
    std::chrono::milliseconds tickInterval{1000};

    QString code() const { return m_code; }
    // Keeps only digits, at most six; clears the error; submits when six digits are there.
    void setCode(const QString& text);
    QString email() const;
    int countdown() const { return m_countdown; }
    bool canResend() const { return m_countdown == 0; }
    QString resendLabel() const;

    // Starts (again) the resend countdown at 60.
    Q_INVOKABLE void startCountdown();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void resend();

    // The digits of a text, at most six: what the code input keeps of typed or pasted text.
    static QString filterCode(const QString& text);

    void componentComplete() override;

signals:
    void codeChanged();
    void emailChanged();
    void countdownChanged();
    void submitted();
    void resent();

private:
    void tick();
    QCoro::Task<void> runResend();

    QString m_code;
    int m_countdown = 0;
    bool m_resending = false;  // one resend at a time; the button itself shows no busy state
    QTimer m_timer;
};

}  // namespace veltro
