#pragma once

#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QTimer>

#include <chrono>

namespace veltro {

// Linking a verified phone number: the number, the code sent to it, whether others may find
// the user by it, the resend countdown, and unlinking.
class PhoneVerifyScreenState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)  // "linked", "code" or "input"
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY viewChanged)
    Q_PROPERTY(bool discoverable READ discoverable WRITE setDiscoverable NOTIFY discoverableChanged)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY resendSecondsChanged)
    Q_PROPERTY(QString resendText READ resendText NOTIFY resendSecondsChanged)
    Q_PROPERTY(bool canResend READ canResend NOTIFY canResendChanged)
    Q_PROPERTY(QString linkedTitle READ linkedTitle NOTIFY viewChanged)
    // The countdown's step; one second unless a test shortens it.
    Q_PROPERTY(int tickMs READ tickMs WRITE setTickMs NOTIFY tickMsChanged)
public:
    static constexpr int resendWaitSeconds = 60;

    explicit PhoneVerifyScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    QString view() const;
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) {
        assignProperty(this, m_phone, v, &PhoneVerifyScreenState::phoneChanged);
    }
    QString code() const { return m_code; }
    // Keeps digits only, at most six.
    void setCode(const QString& v);
    bool codeSent() const { return m_codeSent; }
    bool discoverable() const { return m_discoverable; }
    void setDiscoverable(bool v) {
        assignProperty(this, m_discoverable, v, &PhoneVerifyScreenState::discoverableChanged);
    }
    int resendSeconds() const { return m_resendSeconds; }
    QString resendText() const;
    bool canResend() const { return !busy() && m_resendSeconds <= 0; }
    QString linkedTitle() const;
    int tickMs() const { return m_timer.interval(); }
    void setTickMs(int ms);
    bool timerActive() const { return m_timer.isActive(); }

    Q_INVOKABLE void requestCode();
    Q_INVOKABLE void verify();
    // Unlinks the number; the screen asks for confirmation before calling it.
    Q_INVOKABLE void unlink();

signals:
    void viewChanged();
    void phoneChanged();
    void codeChanged();
    void discoverableChanged();
    void resendSecondsChanged();
    void canResendChanged();
    void tickMsChanged();

protected:
    void attach() override;

private:
    void startResendTimer();
    void tick();
    void setResendSeconds(int seconds);
    void setCodeSent(bool sent);

    QString m_phone = QStringLiteral("+7");
    QString m_code;
    bool m_codeSent = false;
    bool m_discoverable = true;
    int m_resendSeconds = 0;
    QTimer m_timer;
};

}  // namespace veltro
