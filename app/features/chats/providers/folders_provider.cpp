/*
 * Holds the selected folder and loads the folder list for the current user. Each edit awaits its
 * API call and then refresh(), so an edit that throws skips the reload and the caller gets the
 * exception. A failing load is caught in load() and becomes the error state instead.
 */
#include "features/chats/providers/folders_provider.h"

#include "core/api/api_client.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/chats/data/folders_api.h"

#include <QPointer>

namespace veltro {

void FolderSelection::select(std::optional<QString> folderId) {
    if (folderId == m_selected) return;
    m_selected = std::move(folderId);
    emit changed();
}

FoldersNotifier::FoldersNotifier(FoldersApi& api, FolderSelection& selection, QObject* parent)
    : AsyncValue<QList<Folder>>(parent), m_api(api), m_selection(selection) {}

void FoldersNotifier::rebuild(const QString& userId) {
    m_userId = userId;
    // Raised even for an empty user, so a load still running is outdated: if it began as 1 and
    // sign-out makes this 2, its answer is dropped.
    const quint64 generation = ++m_generation;
    if (userId.isEmpty()) {
        setValue({});
        return;
    }
    startDetached(load(generation));
}

QCoro::Task<> FoldersNotifier::load(quint64 generation) {
    const OwnerGuard guard(this);
    try {
        QList<Folder> folders = co_await m_api.list();
        // The guard comes first because m_generation can't be read once the notifier is gone.
        if (!guard.gone() && generation == m_generation) setValue(std::move(folders));
    } catch (...) {
        if (!guard.gone() && generation == m_generation) {
            const ApiException error = ApiClient::mapError(std::current_exception());
            setError(std::make_exception_ptr(error), error.message());
        }
    }
}

QCoro::Task<> FoldersNotifier::refresh() {
    if (m_userId.isEmpty()) {
        setValue({});
        co_return;
    }
    // Reuses the current generation, so a refresh doesn't outdate a load already running for the
    // same user.
    co_await load(m_generation);
}

QCoro::Task<Folder> FoldersNotifier::create(QString name, std::optional<QString> emoji) {
    Folder created = co_await m_api.create(std::move(name), std::move(emoji));
    co_await refresh();
    co_return created;
}

QCoro::Task<> FoldersNotifier::editFolder(QString folderId, QString name, QString emoji) {
    co_await m_api.update(std::move(folderId), std::move(name), std::move(emoji));
    co_await refresh();
}

QCoro::Task<> FoldersNotifier::setChats(QString folderId, QList<QString> chatIds) {
    co_await m_api.setChats(std::move(folderId), std::move(chatIds));
    co_await refresh();
}

QCoro::Task<> FoldersNotifier::deleteFolder(QString folderId) {
    co_await m_api.deleteFolder(folderId);
    // Runs only after the delete succeeded, and before the reload, so the filter doesn't wait for
    // the new list.
    if (m_selection.selectedId() == folderId) m_selection.select(std::nullopt);
    co_await refresh();
}

}  // namespace veltro
