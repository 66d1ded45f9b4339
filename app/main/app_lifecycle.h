#pragma once

#include "platform/window_control.h"

#include <QObject>

namespace veltro {

// The application's lifecycle as a desktop has it: the app goes to the background when its
// window is hidden (to the tray) or minimised, and is resumed when the window comes back from
// either. Focus changes alone are neither.
class AppLifecycle : public QObject, public platform::WindowListener {
    Q_OBJECT
public:
    using QObject::QObject;

    void onWindowHide() override { goToBackground(); }
    void onWindowMinimize() override { goToBackground(); }
    void onWindowShow() override { comeBack(); }
    void onWindowRestore() override { comeBack(); }

signals:
    void backgrounded();
    void resumed();

private:
    void goToBackground() {
        if (m_inBackground) return;
        m_inBackground = true;
        emit backgrounded();
    }
    void comeBack() {
        if (!m_inBackground) return;
        m_inBackground = false;
        emit resumed();
    }

    // The window starts hidden: its first showing is the start, not a return.
    bool m_inBackground = false;
};

}  // namespace veltro
