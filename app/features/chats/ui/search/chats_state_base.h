#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QPointer>
#include <QString>

namespace veltro {

class ChatsProviders;

// The common part of the chat list's state classes: the screen services (through the form
// state), the chat providers and the bottom bar. Made from QML, it finds both on its engine;
// tests hand them in.
class ChatsStateBase : public FormScreenState {
    Q_OBJECT
public:
    explicit ChatsStateBase(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                            QObject* parent = nullptr);

    void classBegin() override;

protected:
    ChatsProviders* chats() const;
    void showMessage(const QString& text) const;
    // Called once the providers are known (at construction, or when made from QML).
    virtual void attach() {}
    // A subclass made in C++ with its providers calls it at the end of its constructor.
    void attachOnce();

private:
    QPointer<ChatsProviders> m_chats;
    bool m_attached = false;
};

}  // namespace veltro
