#include "features/chats/ui/folders/folder_editor_state.h"

#include "core/async/owner_guard.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/ui/folders/active_chats_model.h"
#include "features/chats/ui/folders/grapheme_limit.h"

namespace veltro {

FolderEditorState::FolderEditorState(ScreenServices* services, ChatsProviders* chats,
                                     QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

FolderEditorState::~FolderEditorState() = default;

void FolderEditorState::attach() {
    m_chatsModel = std::make_unique<ActiveChatsModel>(chats()->chatsList());
    emit chatsModelChanged();
}

QAbstractItemModel* FolderEditorState::chatsModel() const {
    return m_chatsModel.get();
}

void FolderEditorState::setExisting(const QVariantMap& folder) {
    m_existing = folder;
    m_folderId = folder.value(QStringLiteral("id")).toString();
    emit existingChanged();
    setName(folder.value(QStringLiteral("name")).toString());
    setEmoji(folder.value(QStringLiteral("emoji")).toString());
    const QStringList chatIds = folder.value(QStringLiteral("chatIds")).toStringList();
    m_selected = QSet<QString>(chatIds.cbegin(), chatIds.cend());
    emit selectedChanged();
}

void FolderEditorState::setName(const QString& name) {
    assignProperty(this, m_name, limitGraphemes(name, kNameLimit), &FolderEditorState::nameChanged);
}

void FolderEditorState::setEmoji(const QString& emoji) {
    assignProperty(this, m_emoji, limitGraphemes(emoji, kEmojiLimit),
                   &FolderEditorState::emojiChanged);
}

void FolderEditorState::toggle(const QString& chatId) {
    if (!m_selected.remove(chatId)) m_selected.insert(chatId);
    emit selectedChanged();
}

void FolderEditorState::save() {
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Введите название папки"));
        return;
    }
    const QString emoji = m_emoji.trimmed();
    const QList<QString> chatIds(m_selected.cbegin(), m_selected.cend());
    startSubmission({.work = [this, name, emoji, chatIds] { return store(name, emoji, chatIds); },
                     .finished =
                         [this](bool succeeded) {
                             if (succeeded) {
                                 emit closeRequested();
                             } else {
                                 showMessage(QStringLiteral("Не удалось сохранить папку"));
                             }
                         },
                     .keepBusyOnSuccess = true});
}

QCoro::Task<void> FolderEditorState::store(QString name, QString emoji, QList<QString> chatIds) {
    const OwnerGuard sheet(this);
    QPointer<ChatsProviders> chats = this->chats();
    if (!chats) throw std::logic_error("no chat providers");
    // A folder made by an earlier attempt whose chats failed is edited, not made twice.
    QString folderId = m_folderId.isEmpty() ? m_createdId : m_folderId;
    if (folderId.isEmpty()) {
        // A folder made without an emoji has none at all.
        const std::optional<QString> given =
            emoji.isEmpty() ? std::nullopt : std::optional<QString>(emoji);
        QCoro::Task<Folder> creating = chats->folders()->create(name, given);
        const Folder created = co_await std::move(creating);
        folderId = created.id;
        if (!sheet.gone()) m_createdId = folderId;
    } else {
        // A cleared emoji is sent as empty text, which removes it.
        QCoro::Task<> editing = chats->folders()->editFolder(folderId, name, emoji);
        co_await std::move(editing);
    }
    if (!chats) co_return;
    QCoro::Task<> filling = chats->folders()->setChats(folderId, chatIds);
    co_await std::move(filling);
}

void FolderEditorState::remove() {
    if (!editing()) return;
    const QString folderId = m_folderId;
    QPointer<ChatsProviders> chats = this->chats();
    startSubmission({.work = [chats, folderId]() -> QCoro::Task<void> {
                         if (!chats) throw std::logic_error("no chat providers");
                         return chats->folders()->deleteFolder(folderId);
                     },
                     .finished =
                         [this](bool succeeded) {
                             if (succeeded) emit closeRequested();
                         },
                     .keepBusyOnSuccess = true});
}

}  // namespace veltro
