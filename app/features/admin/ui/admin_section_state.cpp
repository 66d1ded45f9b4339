/*
 * Runs what the panel's sections share. attach() finds the providers and lets the subclass choose
 * its value in hold(), status() reads that value through the functions set by follow(), and run()
 * carries out one action.
 */
#include "features/admin/ui/admin_section_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/admin/ui/admin_texts.h"

namespace veltro {

void AdminSectionState::attach() {
    m_admin = &AdminProviders::of(*chats());
    hold(*m_admin);
}

QString AdminSectionState::status() const {
    // m_loading is empty until follow() has run; this check also protects the m_error call below.
    if (!m_loading || m_loading() || m_searching) return QStringLiteral("loading");
    if (m_error()) return QStringLiteral("failed");
    return isEmpty() ? QStringLiteral("empty") : QStringLiteral("content");
}

QString AdminSectionState::errorText() const {
    if (!m_error || !m_error()) return QString();
    return admin_texts::errorText(m_error());
}

void AdminSectionState::showLoading() {
    m_searching = true;
    emit changed();
}

void AdminSectionState::runAction(Action action) {
    if (m_admin) startDetached(run(std::move(action)));
}

QCoro::Task<void> AdminSectionState::run(Action action) {
    const OwnerGuard screen(this);
    QPointer<AdminProviders> admin = m_admin;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> request = action.work(admin->api());
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs before the screen check, so the shared lists are renewed even when the screen has
    // closed; from there on no member may be touched once it is gone.
    if (!failure && admin && action.refresh) action.refresh(*admin);
    if (screen.gone()) co_return;
    showMessage(failure ? admin_texts::errorMessage(failure) : action.doneText);
}

}  // namespace veltro
