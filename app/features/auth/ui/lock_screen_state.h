#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

namespace veltro {

// The lock screen: a busy flag while an unlock runs, the unlock and the sign-out.
class LockScreenState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LockScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    // Asks for the verification; ignored while one runs.
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void logout();

signals:
    void unlockFinished(bool unlocked);

private:
    QCoro::Task<void> runUnlock();
};

}  // namespace veltro
