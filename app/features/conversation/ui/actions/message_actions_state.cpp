/*
 * Turns what the user does to messages into calls on m_actions, signals to QML or changes of the
 * selection. Menu choices pass through chooseFor, which builds the menu again and drops what it
 * would not offer now. Deleting and forwarding take two steps: a request stores a pending record
 * and emits a signal, then the matching answer consumes the record and starts the work; a new
 * request of one kind drops a pending one of the other. The work runs as detached coroutines whose
 * errors run() logs, and those that touch the screen after waiting first check that it still
 * exists.
 */
#include "features/conversation/ui/actions/message_actions_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/actions/message_menu.h"
#include "features/conversation/ui/messages/message_grouping.h"
#include "features/media/media_providers.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace veltro {

namespace {

// Only a variant holding exactly a MessageRecord counts. For a null or another type the callers do
// nothing, and menuFor answers with a hidden menu.
std::optional<Message> messageOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<MessageRecord>()) return std::nullopt;
    return value.value<MessageRecord>().message();
}

QVariant recordOf(const Message& message) {
    return QVariant::fromValue(MessageRecord(message));
}

// Must hold before media->attachmentId is dereferenced, as saveMedia does for each item.
bool hasAttachment(const Message& message) {
    return message.media && message.media->attachmentId && !message.media->attachmentId->isEmpty();
}

const QString kReactPrefix = QStringLiteral("react:");

// The selection is a list of seqs, so a message without a positive one could not be found again.
bool selectable(const Message& message) {
    return message.seq > 0 && message.kind != MessageKind::system && !message.deletedAt;
}
bool failed(const Message& message) {
    return message.status == MessageStatus::failed;
}
// Picks what "delete_local" drops from an album: failed items and those still without a positive
// seq, while its confirmed items stay.
bool unconfirmed(const Message& message) {
    return failed(message) || message.seq <= 0;
}
bool notDeleted(const Message& message) {
    return !message.deletedAt;
}
bool deletable(const Message& message) {
    return notDeleted(message) && message.seq > 0;
}
// Also guards the dereference of serverId where the report's ids are collected.
bool reportable(const Message& message) {
    return notDeleted(message) && message.serverId && !message.serverId->isEmpty();
}

}  // namespace

MessageActionsState::MessageActionsState(ScreenServices* services, ChatsProviders* chats,
                                         MessageActionServices actions, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_actions(std::move(actions)) {
    attachOnce();
}

MessageActionsState::~MessageActionsState() = default;

// The services are taken once, when QML makes the screen: work still running after the screen
// went never looks them up through it.
void MessageActionsState::classBegin() {
    ChatsStateBase::classBegin();
    // toggleReaction stands for the whole set: services passed in with it filled are kept as they
    // are, otherwise all of them are replaced together.
    if (!m_actions.toggleReaction)
        m_actions =
            MessageActionServices::over(chats(), MediaProviders::forObject(this), services());
}

void MessageActionsState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit inputsChanged();
}

void MessageActionsState::setCurrentUserId(const QString& me) {
    if (me == m_me) return;
    m_me = me;
    emit inputsChanged();
}

// QML gets a real null while no chat is set, not an undefined value.
QVariant MessageActionsState::chatRecord() const {
    return m_chat ? QVariant::fromValue(ChatRecord(*m_chat)) : QVariant::fromValue(nullptr);
}

void MessageActionsState::setChat(const QVariant& chat) {
    if (chat.metaType() == QMetaType::fromType<ChatRecord>())
        setChatData(chat.value<ChatRecord>().chat());
    else
        setChatData(std::nullopt);
}

// There is no comparison with the old chat here, so inputsChanged goes out on every call, even
// with equal data.
void MessageActionsState::setChatData(std::optional<Chat> chat) {
    m_chat = std::move(chat);
    emit inputsChanged();
}

void MessageActionsState::setItems(MessageItemsModel* items) {
    if (items == m_items) return;
    m_items = items;
    emit inputsChanged();
}

void MessageActionsState::setWindowMessages(QList<Message> messages) {
    m_windowMessages = std::move(messages);
}

// Messages set through setWindowMessages win over the list model, even when that list is empty.
// The static empty list gives the returned reference something to point to when there is no model
// or it has been destroyed.
const QList<Message>& MessageActionsState::windowMessages() const {
    static const QList<Message> none;
    if (m_windowMessages) return *m_windowMessages;
    return m_items ? m_items->messages() : none;
}

// Returns a copy, so the result stays usable when the window changes afterwards.
std::optional<Message> MessageActionsState::inWindow(qint64 seq) const {
    for (const Message& message : windowMessages())
        if (message.seq == seq) return message;
    return std::nullopt;
}

// An album is one bubble: what the user does to it is done to every photo and video in it.
QList<Message> MessageActionsState::bubbleOf(const Message& message) const {
    // Albums are computed from the window as it is now and matched by seq. A message that belongs
    // to none, or has left the window, is its own bubble.
    for (const QList<Message>& album : computeAlbums(windowMessages())) {
        for (const Message& item : album)
            if (item.seq == message.seq) return album;
    }
    return {message};
}

QList<Message> MessageActionsState::bubbleOf(
    const Message& message, const std::function<bool(const Message&)>& keep) const {
    QList<Message> kept;
    for (const Message& item : bubbleOf(message))
        if (keep(item)) kept.append(item);
    return kept;
}

QVariantList MessageActionsState::selectedSeqList() const {
    QVariantList list;
    for (qint64 seq : m_selected) list.append(seq);
    return list;
}

// The handler captures no `this`, so it may run after the screen is gone. It keeps `what` as a
// bare pointer, so callers must pass a string literal or something that lives as long as the task.
void MessageActionsState::run(QCoro::Task<> task, const char* what) const {
    startDetached(std::move(task), [what](const QString& error) {
        qCDebug(lcScreens).noquote()
            << QStringLiteral("message actions: %1 failed: %2").arg(QLatin1String(what), error);
    });
}

// --- the menu ---

QVariantMap MessageActionsState::menuFor(const QVariant& value) const {
    const std::optional<Message> message = messageOf(value);
    if (!message) return {{QStringLiteral("shown"), false}};
    const MessageMenu menu = messageMenu(*message, m_chat, m_me);
    QVariantList entries;
    for (const MessageMenuEntry& entry : menu.entries) {
        entries.append(QVariantMap{{QStringLiteral("action"), entry.action},
                                   {QStringLiteral("key"), QStringLiteral("menu_") + entry.action},
                                   {QStringLiteral("label"), entry.label},
                                   {QStringLiteral("icon"), entry.icon}});
    }
    return {{QStringLiteral("shown"), menu.shown},
            {QStringLiteral("reactions"), menu.reactions},
            {QStringLiteral("current"), message->myReaction().value_or(QString())},
            {QStringLiteral("entries"), entries}};
}

void MessageActionsState::choose(const QVariant& value, const QString& result) {
    if (const std::optional<Message> message = messageOf(value)) chooseFor(*message, result);
}

void MessageActionsState::chooseFor(const Message& message, const QString& result) {
    // Only what the menu offered for this message is carried out.
    const MessageMenu menu = messageMenu(message, m_chat, m_me);
    // Reactions are not among the menu's entries, so they are checked by the menu's own flag.
    // "react:👍" leaves "👍" once the prefix is cut off.
    if (result.startsWith(kReactPrefix)) {
        if (menu.reactions) toggleReactionOn(message, result.mid(kReactPrefix.size()));
        return;
    }
    // The check uses the chat as it is now, not as it was when the menu opened. If message 7 has
    // been pinned meanwhile, its menu holds "unpin", and a late "pin" is dropped.
    const bool offered =
        std::any_of(menu.entries.cbegin(), menu.entries.cend(),
                    [&](const MessageMenuEntry& entry) { return entry.action == result; });
    if (!offered) return;
    if (result == QLatin1String("reply")) {
        emit replyRequested(recordOf(message));
    } else if (result == QLatin1String("forward")) {
        forward(message);
    } else if (result == QLatin1String("select")) {
        toggleSelectOf(message);
    } else if (result == QLatin1String("pin")) {
        run(m_actions.pin(m_chatId, message.seq), "pin");
    } else if (result == QLatin1String("unpin")) {
        run(m_actions.unpin(m_chatId), "unpin");
    } else if (result == QLatin1String("copy")) {
        if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(message.text);
    } else if (result == QLatin1String("save")) {
        run(saveMedia(message), "save");
    } else if (result == QLatin1String("edit")) {
        emit editRequested(recordOf(message));
    } else if (result == QLatin1String("delete")) {
        confirmDelete(message);
    } else if (result == QLatin1String("retry")) {
        // The menu was judged for one message, but the choice covers its album, so sent items are
        // filtered out. Each retry is a task of its own, and one failing does not stop the others.
        for (const Message& item : bubbleOf(message, failed)) run(m_actions.retry(item), "retry");
    } else if (result == QLatin1String("delete_local")) {
        for (const Message& item : bubbleOf(message, unconfirmed))
            run(m_actions.deleteLocal(item), "delete_local");
    } else if (result == QLatin1String("report")) {
        // One signal carries the ids of the whole album, so QML opens a single report for it.
        QStringList serverIds;
        for (const Message& item : bubbleOf(message, reportable)) serverIds << *item.serverId;
        emit reportRequested(serverIds);
    }
}

// --- reactions ---

void MessageActionsState::toggleReaction(const QVariant& value, const QString& emoji) {
    if (const std::optional<Message> message = messageOf(value)) toggleReactionOn(*message, emoji);
}

void MessageActionsState::toggleReactionOn(const Message& message, const QString& emoji) {
    // Calls from QML reach this point without the menu's check, so the same conditions are tested
    // here. A bare "react:" ends here too, with its empty emoji.
    if (message.deletedAt || message.seq <= 0 || emoji.isEmpty()) return;
    // Remembered before the service has answered, so quickReact repeats this emoji even if the
    // request fails.
    assignProperty(this, m_lastReaction, emoji, &MessageActionsState::lastReactionChanged);
    run(m_actions.toggleReaction(m_chatId, message.seq, emoji), "reaction");
}

void MessageActionsState::quickReact(const QVariant& value) {
    if (const std::optional<Message> message = messageOf(value))
        toggleReactionOn(*message, m_lastReaction);
}

// --- deleting ---

QString MessageActionsState::deleteTitle(int count) {
    // A count below two gets the fixed singular title; from two on, plural() works with the three
    // Russian forms.
    if (count < 2) return QStringLiteral("Удалить сообщение?");
    return QStringLiteral("Удалить ") +
           plural(count, QStringLiteral("сообщение"), QStringLiteral("сообщения"),
                  QStringLiteral("сообщений")) +
           QStringLiteral("?");
}

// One message without the right withdraws "for everyone" from the whole bubble: an album with two
// own photos and one by somebody else gives false to a user who is not a group admin.
bool MessageActionsState::mayDeleteForEveryone(const QList<Message>& messages) const {
    return std::all_of(messages.cbegin(), messages.cend(), [this](const Message& message) {
        return messageRights(message, m_chat, m_me).mayDeleteForEveryone;
    });
}

void MessageActionsState::confirmDelete(const Message& message) {
    QList<Message> messages = bubbleOf(message, deletable);
    m_pendingForward.reset();
    // The count and the right must be read before the list is moved into the pending record.
    const int count = int(messages.size());
    const bool forEveryone = mayDeleteForEveryone(messages);
    m_pendingDelete = PendingDelete{.selection = false, .messages = std::move(messages)};
    emit deleteConfirmationRequested(deleteTitle(count), forEveryone);
}

// A group admin may delete any selection for everyone; others only while each selected message
// found in the window is their own. A seq no longer in the window does not count against it, as
// answerDelete leaves it out as well.
bool MessageActionsState::canDeleteSelected() const {
    if (m_selected.isEmpty()) return false;
    const bool groupAdmin = m_chat && m_chat->isGroup() && m_chat->isAdmin(m_me);
    if (groupAdmin) return true;
    for (qint64 seq : m_selected) {
        const std::optional<Message> message = inWindow(seq);
        if (message && message->senderId != m_me) return false;
    }
    return true;
}

void MessageActionsState::deleteSelected() {
    if (m_selected.isEmpty()) return;
    m_pendingForward.reset();
    // Only the flag is stored: the seqs are taken from m_selected when the answer comes, so the
    // selection must stay until then.
    m_pendingDelete = PendingDelete{.selection = true};
    emit deleteConfirmationRequested(deleteTitle(int(m_selected.size())), canDeleteSelected());
}

void MessageActionsState::answerDelete(const QString& answer) {
    // Taking the record out first makes every answer final: a second one finds nothing, and a
    // dismissal with "" drops the request while keeping the selection.
    const std::optional<PendingDelete> pending = std::exchange(m_pendingDelete, std::nullopt);
    const bool all = answer == QLatin1String("all");
    if (!pending || (!all && answer != QLatin1String("me"))) return;
    QList<qint64> seqs;
    if (pending->selection) {
        // "all" was offered only while every selected message may be deleted for everyone.
        if (all && !canDeleteSelected()) return;
        // Selected messages no longer in the window, or deleted meanwhile, are left out.
        for (qint64 seq : m_selected) {
            const std::optional<Message> message = inWindow(seq);
            if (message && !message->deletedAt) seqs.append(seq);
        }
        // Cleared only after the seqs have been collected from it; the deletion itself does not
        // wait for the selection or the reverse.
        setSelected({});
    } else {
        // Asked again because the chat or the user's role in it may have changed while the dialog
        // was open.
        if (all && !mayDeleteForEveryone(pending->messages)) return;
        for (const Message& message : pending->messages) seqs.append(message.seq);
    }
    run(deleteAll(std::move(seqs), all), "delete");
}

// One after another; the work goes on when the screen is closed meanwhile, as the user asked
// for all of them.
QCoro::Task<> MessageActionsState::deleteAll(QList<qint64> seqs, bool forEveryone) {
    // The copies live in the coroutine's frame. After the first co_await the screen may be
    // destroyed, so the loop must not read members. An error in one deletion ends the loop, and
    // the seqs after it are not sent.
    const MessageActionServices actions = m_actions;
    const QString chatId = m_chatId;
    for (qint64 seq : seqs) {
        QCoro::Task<> deleting =
            forEveryone ? actions.deleteForEveryone(chatId, seq) : actions.hideForMe(chatId, seq);
        co_await std::move(deleting);
    }
}

// --- forwarding ---

void MessageActionsState::forward(const Message& message) {
    // Deleted album items are left out, but unconfirmed ones stay, since the menu offers "forward"
    // for them too.
    QList<Message> messages = bubbleOf(message, notDeleted);
    if (message.deletedAt || messages.isEmpty()) return;
    m_pendingDelete.reset();
    m_pendingForward = PendingForward{.selection = false, .messages = std::move(messages)};
    emit forwardTargetRequested();
}

void MessageActionsState::forwardSelected() {
    QList<qint64> seqs = m_selected;
    // The selection is in the order of choosing; sorting restores the order of the chat. Messages
    // chosen as 9, 4, 7 are forwarded as 4, 7, 9.
    std::sort(seqs.begin(), seqs.end());
    QList<Message> messages;
    for (qint64 seq : seqs) {
        const std::optional<Message> message = inWindow(seq);
        if (message && !message->deletedAt) messages.append(*message);
    }
    if (messages.isEmpty()) return;
    m_pendingDelete.reset();
    // Holds the messages themselves, not their seqs, so they can still be forwarded if the window
    // moves while the picker is open.
    m_pendingForward = PendingForward{.selection = true, .messages = messages};
    emit forwardTargetRequested();
}

void MessageActionsState::answerForward(const QString& chatId) {
    const std::optional<PendingForward> pending = std::exchange(m_pendingForward, std::nullopt);
    if (!pending || chatId.isEmpty()) return;
    // The selection ends once a target is chosen, without waiting for the result; a dismissed
    // picker leaves it in place.
    if (pending->selection) setSelected({});
    run(forwardAll(pending->messages, chatId), "forward");
}

QCoro::Task<> MessageActionsState::forwardAll(QList<Message> messages, QString targetChatId) {
    // Made before the first co_await, while the screen surely exists. As in deleteAll, the actions
    // are copied so that forwarding can go on without it.
    const OwnerGuard screen(this);
    const MessageActionServices actions = m_actions;
    for (const Message& message : messages) {
        QCoro::Task<> forwarding = actions.forward(message, targetChatId);
        co_await std::move(forwarding);
    }
    // The guard comes first, because m_chatId and services() belong to the screen. Forwarding into
    // the open chat needs no navigation, and a failed forward never gets this far.
    if (screen.gone() || targetChatId == m_chatId) co_return;
    if (Router* router = services() ? services()->router() : nullptr)
        router->go(QStringLiteral("/chats/") + targetChatId);
}

// --- saving media ---

QList<Message> MessageActionsState::mediaToSave(const Message& message) const {
    // Album items are matched by mediaGroupId within the window, not through computeAlbums. Only
    // photos and videos with an attachment count, so a message without a group is saved alone.
    const std::optional<QString> group = message.media ? message.media->mediaGroupId : std::nullopt;
    if (!group) return {message};
    QList<Message> items;
    for (const Message& other : windowMessages()) {
        const bool visual = other.kind == MessageKind::photo || other.kind == MessageKind::video;
        if (visual && hasAttachment(other) && other.media->mediaGroupId == group)
            items.append(other);
    }
    // The chosen message stands for its album even when the window has moved on.
    return items.isEmpty() ? QList<Message>{message} : items;
}

QCoro::Task<> MessageActionsState::saveMedia(Message message) {
    if (!hasAttachment(message)) co_return;
    const OwnerGuard screen(this);
    const MessageActionServices actions = m_actions;
    const QList<Message> items = mediaToSave(message);
    const int count = int(items.size());
    // Used only before the first co_await; the closing message below goes through the screen,
    // after the guard's check.
    TransientMessages* bar = services() ? services()->messages() : nullptr;
    if (bar) {
        bar->showProgress(count < 2 ? QStringLiteral("Сохранение…")
                                    : QStringLiteral("Сохранение %1…").arg(count));
    }
    int saved = 0;
    for (const Message& item : items) {
        // The try is inside the loop, so an item whose address cannot be had or opened is logged
        // and the next one is still tried.
        try {
            if (!hasAttachment(item)) continue;
            QCoro::Task<MediaUrls> asking = actions.mediaUrls(*item.media->attachmentId);
            const MediaUrls urls = co_await std::move(asking);
            actions.openUrl(urls.url);
            ++saved;
        } catch (const std::exception& e) {
            qCDebug(lcScreens).noquote()
                << QStringLiteral("message actions: saving one item failed: ") +
                       QString::fromUtf8(e.what());
        }
    }
    // Everything below touches the screen, which may have gone during any of the waits above.
    if (screen.gone()) co_return;
    if (saved == 0)
        showMessage(QStringLiteral("Не удалось сохранить"));
    else if (count >= 2)
        showMessage(QStringLiteral("Сохранено: %1 из %2").arg(saved).arg(count));
}

// --- selection ---

void MessageActionsState::setSelected(QList<qint64> seqs) {
    // The only place that writes m_selected, so selectionChanged follows each real change. The
    // comparison includes the order: the same seqs in another order are a change.
    if (seqs == m_selected) return;
    m_selected = std::move(seqs);
    emit selectionChanged();
}

void MessageActionsState::toggleSelect(const QVariant& value) {
    if (const std::optional<Message> message = messageOf(value)) toggleSelectOf(*message);
}

// An album goes in or out of the selection whole, as the chosen message goes.
void MessageActionsState::toggleSelectOf(const Message& message) {
    if (!selectable(message)) return;
    // Works on a copy, so a whole album causes one selectionChanged. With album 5, 6, 7 and only 6
    // selected, toggling 5 adds 5 and 7; toggling 6 instead removes it. Removal skips the
    // selectable test, so an item deleted since it was chosen leaves as well.
    QList<qint64> seqs = m_selected;
    const bool leaving = seqs.contains(message.seq);
    for (const Message& item : bubbleOf(message)) {
        if (leaving)
            seqs.removeOne(item.seq);
        else if (selectable(item) && !seqs.contains(item.seq))
            seqs.append(item.seq);
    }
    setSelected(std::move(seqs));
}

void MessageActionsState::clearSelection() {
    setSelected({});
}

}  // namespace veltro
