#pragma once

#include "features/media/picked_media.h"
#include "features/media/upload_item.h"
#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QUrl>

namespace veltro {

// The profile editor: the four texts saved together, and the avatar changed at once when a
// picture is picked (compressed, uploaded, set on the account, shown).
class ProfileEditScreenState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString bio READ bio WRITE setBio NOTIFY bioChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString publicEmail READ publicEmail WRITE setPublicEmail NOTIFY publicEmailChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY avatarChanged)
    Q_PROPERTY(QUrl avatarUrl READ avatarUrl NOTIFY avatarChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY avatarNameChanged)
    Q_PROPERTY(QString avatarSeed READ avatarSeed NOTIFY avatarNameChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit ProfileEditScreenState(ScreenServices* services = nullptr,
                                    SettingsServices* settings = nullptr,
                                    QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& v);
    QString bio() const { return m_bio; }
    void setBio(const QString& v) {
        assignProperty(this, m_bio, v, &ProfileEditScreenState::bioChanged);
    }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) {
        assignProperty(this, m_phone, v, &ProfileEditScreenState::phoneChanged);
    }
    QString publicEmail() const { return m_publicEmail; }
    void setPublicEmail(const QString& v) {
        assignProperty(this, m_publicEmail, v, &ProfileEditScreenState::publicEmailChanged);
    }
    QString avatarKey() const { return m_avatarKey; }
    QUrl avatarUrl() const { return m_avatarUrl; }
    // The typed name, or the stored one while the input is empty.
    QString avatarName() const;
    QString avatarSeed() const;
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }

    // Saves the four texts, trimmed; a success closes the screen. Ignored while a save runs.
    Q_INVOKABLE void save();
    // Picks, uploads and sets a new avatar. Ignored while one is being changed.
    Q_INVOKABLE void pickAvatar();

signals:
    void nameChanged();
    void bioChanged();
    void phoneChanged();
    void publicEmailChanged();
    void avatarChanged();
    void avatarNameChanged();
    void uploadingChanged();
    void savingChanged();
    // A save succeeded (the screen closes).
    void saved();

protected:
    void attach() override;

private:
    QCoro::Task<void> runSave(QString name, QString bio, QString phone, QString publicEmail);
    QCoro::Task<void> runAvatarChange();
    QCoro::Task<void> resolveAvatarUrl(QString key);
    void setUploading(bool v) {
        assignProperty(this, m_uploading, v, &ProfileEditScreenState::uploadingChanged);
    }
    void setSaving(bool v) {
        assignProperty(this, m_saving, v, &ProfileEditScreenState::savingChanged);
    }

    QString m_name, m_bio, m_phone, m_publicEmail, m_avatarKey;
    QUrl m_avatarUrl;
    bool m_uploading = false;
    bool m_saving = false;
};

}  // namespace veltro
