#pragma once

#include "features/admin/admin_providers.h"
#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace veltro {

// The common part of the panel's sections over one list: its status (loading on the first load
// and after a change of the search text, a failure with its text form, empty, or content, which
// stays while a reload runs), its retry, and the actions that end in a message.
class AdminSectionState : public ChatsStateBase {
    Q_OBJECT
    // "loading", "failed", "empty" or "content".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The failure's text form while "failed".
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using ChatsStateBase::ChatsStateBase;

    QString status() const;
    QString errorText() const;

    // Fetches the section's list again.
    Q_INVOKABLE virtual void retry() = 0;

signals:
    void changed();

protected:
    struct Action {
        std::function<QCoro::Task<void>(AdminApi&)> work;
        QString doneText;
        // After a success, also once the screen is gone: which lists are fetched again.
        std::function<void(AdminProviders&)> refresh;
    };

    AdminProviders* admin() const { return m_admin; }
    // Follows `value`; a search change calls `showLoading` until the next answer.
    template <class T>
    void follow(const std::shared_ptr<AsyncValue<T>>& value) {
        AsyncValue<T>* raw = value.get();
        m_loading = [raw] { return raw->isLoading(); };
        m_error = [raw] { return raw->error(); };
        connect(raw, &AsyncState::changed, this, [this] {
            m_searching = false;
            emit changed();
        });
        emit changed();
    }
    void showLoading();
    virtual bool isEmpty() const { return false; }
    // Runs the action; shows its text or the error message while the screen is shown.
    void runAction(Action action);

private:
    void attach() override;
    virtual void hold(AdminProviders& admin) = 0;
    QCoro::Task<void> run(Action action);

    QPointer<AdminProviders> m_admin;
    std::function<bool()> m_loading;
    std::function<std::exception_ptr()> m_error;
    bool m_searching = false;
};

}  // namespace veltro
