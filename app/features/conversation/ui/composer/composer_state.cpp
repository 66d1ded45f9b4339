/*
 * Holds the text, reply target, edit target and draft of a chat's message field, and turns user
 * actions into calls on the ComposerServices callables. Edits from the field arrive through
 * userEdited, while changes made here go back to it through replaceText and its textReplaced
 * signal; both end in setText, which also decides whether the microphone is offered. Drafts are
 * saved after a pause in typing, when an edit starts or on destruction, and never while a message
 * is being edited. Sends and edits run as detached coroutines, so the field is cleared before
 * their result is known.
 */
#include "features/conversation/ui/composer/composer_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/composer/mention_rules.h"

#include <QPointer>
#include <QVariantMap>

namespace veltro {

namespace {
void logFailure(const QString& what, const QString& error) {
    qCDebug(lcScreens).noquote() << QStringLiteral("composer: %1 failed: %2").arg(what, error);
}

// The session's services as the providers hold them at each call: the synchronisation service
// and its socket follow the signed-in user; the store is read once, when the screen starts.
ComposerServices providersServices(ChatsProviders* providers) {
    // The callables are copied into coroutines and may outlive the providers and the store, so
    // they hold QPointers that turn null.
    QPointer<ChatsProviders> held(providers);
    QPointer<LocalStore> store(&providers->localStore());
    ComposerServices services;
    services.sendText = [held](QString chatId, QString text,
                               std::optional<qint64> replyToSeq) -> QCoro::Task<> {
        // The shared pointer keeps the service alive across the await, even if the providers
        // switch to another one meanwhile.
        std::shared_ptr<SyncService> sync = held ? held->syncService() : nullptr;
        if (sync) co_await sync->sendText(std::move(chatId), std::move(text), replyToSeq);
    };
    services.editMessage = [held](QString chatId, qint64 seq, QString text) -> QCoro::Task<> {
        std::shared_ptr<SyncService> sync = held ? held->syncService() : nullptr;
        if (sync) co_await sync->editMessage(std::move(chatId), seq, std::move(text));
    };
    services.typing = [held](QString chatId) {
        if (held && held->syncService()) held->wsClient().typing(std::move(chatId));
    };
    services.getDraft = [store](QString chatId) -> QCoro::Task<std::optional<QString>> {
        if (!store) co_return std::nullopt;
        co_return co_await store->getDraft(std::move(chatId));
    };
    services.setDraft = [store](QString chatId, QString text) -> QCoro::Task<> {
        if (store) co_await store->setDraft(std::move(chatId), std::move(text));
    };
    return services;
}
}  // namespace

ComposerState::ComposerState(ScreenServices* services, ChatsProviders* chats,
                             ComposerServices composerServices, ComposerSettings settings,
                             QObject* parent)
    : ChatsStateBase(services, chats, parent),
      m_services(std::move(composerServices)),
      m_settings(settings) {
    m_draftTimer.setSingleShot(true);
    connect(&m_draftTimer, &QTimer::timeout, this, &ComposerState::saveDraft);
    // The window only closes when it fires.
    m_typingTimer.setSingleShot(true);
    attachOnce();
}

ComposerState::~ComposerState() {
    // Text whose save delay has not run out is still written here; the write itself is started
    // detached.
    flushDraft();
}

void ComposerState::classBegin() {
    // Services given to the constructor win, with sendText standing for the whole set. They are
    // filled before the base class runs because restoring a draft gives up when getDraft is not
    // set.
    if (!m_services.sendText) {
        if (ChatsProviders* providers = ChatsProviders::forObject(this))
            m_services = providersServices(providers);
    }
    ChatsStateBase::classBegin();
}

void ComposerState::attach() {
    restoreDraft();
}

void ComposerState::setChatId(const QString& chatId) {
    // One composer per screen, and one screen per chat.
    if (!m_chatId.isEmpty() || chatId.isEmpty()) return;
    m_chatId = chatId;
    emit chatIdChanged();
    restoreDraft();
}

QVariant ComposerState::chatRecord() const {
    return m_chat ? QVariant::fromValue(ChatRecord(*m_chat)) : QVariant::fromValue(nullptr);
}

void ComposerState::setChatRecord(const QVariant& record) {
    if (record.metaType() == QMetaType::fromType<ChatRecord>())
        setChat(record.value<ChatRecord>().chat());
    else
        setChat(std::nullopt);
}

void ComposerState::setChat(std::optional<Chat> chat) {
    m_chat = std::move(chat);
    emit chatChanged();
    // replySender looks the name up in the chat, so the reply bar changes with it.
    emit replyBarChanged();
}

void ComposerState::setCurrentUserId(const QString& userId) {
    if (userId == m_me) return;
    m_me = userId;
    emit chatChanged();
    emit replyBarChanged();
}

bool ComposerState::offersVoice() const {
    return m_offersVoice;
}

QString ComposerState::replySender() const {
    if (!m_replyTo) return {};
    if (m_replyTo->senderId == m_me) return QStringLiteral("Вы");
    return m_chat ? m_chat->memberName(m_replyTo->senderId) : m_replyTo->senderId;
}

QVariantList ComposerState::mentionMatches() const {
    // Rows keep the order of m_mentionMatches, as applyMention takes a row number back.
    QVariantList rows;
    for (const User& user : m_mentionMatches) {
        rows.append(QVariantMap{{QStringLiteral("id"), user.id},
                                {QStringLiteral("username"), user.username},
                                {QStringLiteral("displayName"), mentionDisplayName(user)},
                                {QStringLiteral("avatarKey"), user.avatarKey.value_or(QString())}});
    }
    return rows;
}

void ComposerState::userEdited(const QString& text, int selectionStart, int selectionEnd,
                               int cursorPosition) {
    userEdited(ComposerText::fromField(text, selectionStart, selectionEnd, cursorPosition));
}

void ComposerState::userEdited(const ComposerText& value) {
    // setText rather than replaceText: the field already shows this text, and textReplaced would
    // send it back while the user types.
    setText(value);
    markDraftUnsaved();
    scheduleDraftSave();
    updateMentionMatches();
    // The running timer marks a window in which typing was already reported, so one call goes out
    // per window however many keys are pressed. Blank text reports nothing and starts no window.
    if (m_typingTimer.isActive() || value.text.trimmed().isEmpty()) return;
    if (m_services.typing) m_services.typing(m_chatId);
    m_typingTimer.start(m_settings.typingWindow);
}

void ComposerState::send() {
    const QString trimmed = m_value.text.trimmed();
    // With attachments in the tray the tray's album goes out instead, the text its caption.
    if (!m_editing && !attachmentTrayEmpty()) {
        // Both takes clear their state before the signal goes out, so the composer is ready for
        // the next message when a listener runs. A blank text still sends the album, with an empty
        // caption.
        const QString caption = takeCaption();
        const std::optional<qint64> replyToSeq = takeReplyTarget();
        emit albumRequested(caption, replyToSeq ? QVariant(*replyToSeq) : QVariant());
        return;
    }
    // Nothing is cleared on blank text, so a reply or an edit stays open.
    if (trimmed.isEmpty()) return;
    if (!m_editing) {
        const std::optional<qint64> replyToSeq =
            m_replyTo ? std::optional<qint64>(m_replyTo->seq) : std::nullopt;
        replaceText({});
        // Without this the sent text could come back as a draft the next time the chat opens.
        clearDraft();
        m_replyTo.reset();
        emit targetChanged();
        emit replyBarChanged();
        setMentionMatches({});
        startDetached(runSend(trimmed, replyToSeq),
                      [](const QString& error) { logFailure(QStringLiteral("send"), error); });
        return;
    }
    const qint64 seq = m_editing->seq;
    // m_editing is still set here, so this call withholds the microphone; the setText after the
    // reset decides it anew.
    replaceText({});
    m_editing.reset();
    emit targetChanged();
    setText(m_value);  // the microphone may come back
    setMentionMatches({});
    restoreDraft();
    startDetached(runEdit(seq, trimmed),
                  [](const QString& error) { logFailure(QStringLiteral("edit"), error); });
}

// Each send works on the text it took at its start; the field is already free for the next.
QCoro::Task<> ComposerState::runSend(QString text, std::optional<qint64> replyToSeq) {
    const OwnerGuard screen(this);
    // The copy lives in the coroutine's frame, so the callable survives if the composer is
    // destroyed during the await.
    const auto sendText = m_services.sendText;
    if (sendText) co_await sendText(m_chatId, std::move(text), replyToSeq);
    // The signals need a composer that still exists. If the send throws, neither is emitted and
    // the error goes to the log.
    if (screen.gone()) co_return;
    emit focusRequested();
    emit sentToBottom();
}

QCoro::Task<> ComposerState::runEdit(qint64 seq, QString text) {
    const OwnerGuard screen(this);
    const auto editMessage = m_services.editMessage;
    if (editMessage) co_await editMessage(m_chatId, seq, std::move(text));
    if (screen.gone()) co_return;
    emit focusRequested();
}

void ComposerState::setAttachmentCount(int count) {
    if (count == m_attachmentCount) return;
    m_attachmentCount = count;
    emit attachmentCountChanged();
    setText(m_value);  // the microphone gives way to the send button, or comes back
}

QString ComposerState::takeCaption() {
    const QString caption = m_value.text.trimmed();
    replaceText({});
    // The stored draft goes too, as the text now belongs to the album.
    clearDraft();
    setMentionMatches({});
    return caption;
}

std::optional<qint64> ComposerState::takeReplyTarget() {
    if (!m_replyTo) return std::nullopt;
    const qint64 seq = m_replyTo->seq;
    m_replyTo.reset();
    emit targetChanged();
    emit replyBarChanged();
    return seq;
}

void ComposerState::startReply(const QVariant& message) {
    if (message.metaType() == QMetaType::fromType<MessageRecord>())
        startReply(message.value<MessageRecord>().message());
}

// A reply chosen during an edit ends the edit as cancelling it would: the edited text belongs
// to the edited message, not to the reply, so the field gets the unsent draft back.
void ComposerState::startReply(const Message& message) {
    // Remembered before the reset, as only an ended edit leaves text in the field that has to be
    // replaced; a draft being typed stays when a reply starts.
    const bool wasEditing = m_editing.has_value();
    m_editing.reset();
    m_replyTo = message;
    if (wasEditing) {
        replaceText({});
        setMentionMatches({});
        restoreDraft();
    }
    setText(m_value);
    emit targetChanged();
    emit replyBarChanged();
    emit focusRequested();
}

void ComposerState::cancelReply() {
    if (!m_replyTo) return;
    m_replyTo.reset();
    emit targetChanged();
    emit replyBarChanged();
}

void ComposerState::startEdit(const QVariant& message) {
    if (message.metaType() == QMetaType::fromType<MessageRecord>())
        startEdit(message.value<MessageRecord>().message());
}

void ComposerState::startEdit(const Message& message) {
    // The unsent text becomes the draft (while another edit runs, nothing is written).
    m_draftTimer.stop();
    // Has to come before m_editing is set, because saveDraft refuses to write during an edit and
    // the text would be lost when the field is replaced.
    saveUnsavedDraft();
    m_editing = message;
    m_replyTo.reset();
    replaceText(ComposerText::collapsedAtEnd(message.text));
    setMentionMatches({});
    emit targetChanged();
    emit replyBarChanged();
    emit focusRequested();
}

void ComposerState::cancelEdit() {
    if (!m_editing) return;
    // Reset before the text is replaced, so setText can offer the microphone and the restored
    // draft is accepted.
    m_editing.reset();
    replaceText({});
    setMentionMatches({});
    emit targetChanged();
    restoreDraft();
}

void ComposerState::applyMention(int row, const QString& text, int selectionStart, int selectionEnd,
                                 int cursorPosition) {
    if (row < 0 || row >= m_mentionMatches.size()) return;
    applyMention(m_mentionMatches.at(row),
                 ComposerText::fromField(text, selectionStart, selectionEnd, cursorPosition));
}

void ComposerState::applyMention(const User& user, const ComposerText& value) {
    const std::optional<ComposerText> mentioned = veltro::applyMention(value, user.username);
    if (!mentioned) return;
    replaceText(*mentioned);
    // replaceText does not count as typing, so the flag is set here; flushDraft then writes the
    // text even if no edit starts the timer again.
    markDraftUnsaved();
    setMentionMatches({});
    emit focusRequested();
}

void ComposerState::insertText(const QString& inserted, const QString& text, int selectionStart,
                               int selectionEnd, int cursorPosition) {
    replaceText(insertAtCursor(
        ComposerText::fromField(text, selectionStart, selectionEnd, cursorPosition), inserted));
    markDraftUnsaved();
}

void ComposerState::scheduleDraftSave() {
    // Starting a running timer restarts it, so the save waits for a pause in typing instead of
    // following each key.
    m_draftTimer.start(m_settings.draftSaveDelay);
}

// Written untrimmed; the store drops a blank draft. An edit's text is never a draft.
void ComposerState::saveDraft() {
    if (m_editing || m_chatId.isEmpty() || !m_services.setDraft) return;
    // Lowered before the write starts, so text typed while it runs raises it again and gets its
    // own save.
    m_draftUnsaved = false;
    startDetached(m_services.setDraft(m_chatId, m_value.text),
                  [](const QString& error) { logFailure(QStringLiteral("draft save"), error); });
}

void ComposerState::clearDraft() {
    m_draftTimer.stop();
    m_draftUnsaved = false;
    if (m_chatId.isEmpty() || !m_services.setDraft) return;
    startDetached(m_services.setDraft(m_chatId, QString()),
                  [](const QString& error) { logFailure(QStringLiteral("draft clear"), error); });
}

void ComposerState::flushDraft() {
    m_draftTimer.stop();
    m_typingTimer.stop();
    saveUnsavedDraft();
}

// Only text not written yet: a field still empty because the stored draft has not come back
// from the store must not delete that draft.
void ComposerState::markDraftUnsaved() {
    if (!m_editing) m_draftUnsaved = true;
}

void ComposerState::saveUnsavedDraft() {
    if (m_draftUnsaved) saveDraft();
}

void ComposerState::restoreDraft() {
    if (m_chatId.isEmpty() || !m_services.getDraft) return;
    startDetached(runRestoreDraft(),
                  [](const QString& error) { logFailure(QStringLiteral("draft read"), error); });
}

// Only into an empty field outside an edit, as things stand when the store answers.
QCoro::Task<> ComposerState::runRestoreDraft() {
    const OwnerGuard screen(this);
    const auto getDraft = m_services.getDraft;
    const std::optional<QString> draft = co_await getDraft(m_chatId);
    // gone is tested first because the later checks read members. Text typed while the store was
    // answering wins: with "h" in the field the stored draft is left out.
    if (screen.gone() || !draft || draft->isEmpty() || !m_value.text.isEmpty() || m_editing)
        co_return;
    replaceText(ComposerText::collapsedAtEnd(*draft));
    // This text is what the store already holds, so there is nothing to save.
    m_draftUnsaved = false;
}

void ComposerState::replaceText(const ComposerText& value) {
    setText(value);
    // A negative extent puts the cursor at the end: "abc" with extent -1 sends position 3.
    emit textReplaced(value.text, value.extent < 0 ? int(value.text.size()) : value.extent);
}

void ComposerState::setText(const ComposerText& value) {
    // Callers also pass m_value itself after changing m_editing or the tray: the text then counts
    // as unchanged, and only the voice offer is worked out again.
    const bool changed = value.text != m_value.text;
    m_value = value;
    if (changed) emit textChanged();
    const bool voice = !m_editing && m_value.text.trimmed().isEmpty() && attachmentTrayEmpty();
    if (voice != m_offersVoice) {
        m_offersVoice = voice;
        emit offersVoiceChanged();
    }
}

void ComposerState::updateMentionMatches() {
    // Without a chat there are no members to match, so an open list closes.
    setMentionMatches(m_chat ? veltro::mentionMatches(m_value, m_chat->members, m_me)
                             : QList<User>());
}

void ComposerState::setMentionMatches(QList<User> matches) {
    if (matches.isEmpty() && m_mentionMatches.isEmpty()) return;
    m_mentionMatches = std::move(matches);
    emit mentionMatchesChanged();
}

}  // namespace veltro
