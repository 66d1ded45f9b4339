/*
 * Holds what the profile form shows and edits. Bound controls write through the setters, which
 * hand the field and its change signal to assignProperty, while the field messages are read-only
 * and come from submit. Whether the form may be sent is not stored but computed from the terms
 * tick and the inherited busy flag.
 */
#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The profile step: user name, display name, password (hidden at first), the terms tick, the
// field messages of the last submission, busy flag and error text.
class RegisterProfileScreenState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordVisible READ passwordVisible WRITE setPasswordVisible NOTIFY
                   passwordVisibleChanged)
    Q_PROPERTY(
        bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY termsAcceptedChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
public:
    // Both arguments have defaults so that QML can create the object; the base class then finds
    // the services in classBegin.
    explicit RegisterProfileScreenState(ScreenServices* services = nullptr,
                                        QObject* parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString& v) {
        assignProperty(this, m_username, v, &RegisterProfileScreenState::usernameChanged);
    }
    QString name() const { return m_name; }
    void setName(const QString& v) {
        assignProperty(this, m_name, v, &RegisterProfileScreenState::nameChanged);
    }
    QString password() const { return m_password; }
    void setPassword(const QString& v) {
        assignProperty(this, m_password, v, &RegisterProfileScreenState::passwordChanged);
    }
    bool passwordVisible() const { return m_passwordVisible; }
    void setPasswordVisible(bool v) {
        assignProperty(this, m_passwordVisible, v,
                       &RegisterProfileScreenState::passwordVisibleChanged);
    }
    bool termsAccepted() const { return m_termsAccepted; }
    void setTermsAccepted(bool v) {
        assignProperty(this, m_termsAccepted, v, &RegisterProfileScreenState::termsAcceptedChanged);
    }
    // "Создать аккаунт" is offered only with the terms ticked and no submission running.
    bool canSubmit() const { return m_termsAccepted && !busy(); }
    QString usernameError() const { return m_usernameError; }
    QString nameError() const { return m_nameError; }
    QString passwordError() const { return m_passwordError; }

    // Does nothing while canSubmit is false, so a call that bypasses the button is held to the
    // same condition. A field message or a missing registration token stops it before the busy
    // flag is involved.
    Q_INVOKABLE void submit();
    // Opens the page through the services; without them nothing happens. The same holds for
    // openPrivacy.
    Q_INVOKABLE void openTerms() const;
    Q_INVOKABLE void openPrivacy() const;

signals:
    void usernameChanged();
    void nameChanged();
    void passwordChanged();
    void passwordVisibleChanged();
    void termsAcceptedChanged();
    // Emitted through connections made in the constructor, whenever the terms tick or the busy
    // flag reports a change. A new condition in canSubmit needs a connection of its own there.
    void canSubmitChanged();
    // One signal serves the three messages because submit sets them together.
    void fieldErrorsChanged();
    // Comes after a started submission with either result; a submit stopped by its checks does not
    // send it.
    void submitted();

private:
    QString m_username, m_name, m_password;
    // An empty text means no complaint. Editing a field leaves its message in place until the next
    // submit that gets past canSubmit.
    QString m_usernameError, m_nameError, m_passwordError;
    bool m_passwordVisible = false;
    // Starts unticked, so a new form cannot be sent.
    bool m_termsAccepted = false;
};

}  // namespace veltro
