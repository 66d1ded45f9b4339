#include "features/conversation/ui/messages/message_list_controller.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/message_list_model.h"
#include "features/conversation/ui/messages/list_view_geometry.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "features/conversation/ui/messages/providers_list_sync.h"
#include "features/conversation/ui/messages/qt_list_clock.h"

#include <QQuickItem>

#include <algorithm>

namespace veltro {

namespace {
// How long a reveal waits for a message just stored to reach a window that holds the store.
constexpr int kRevealGiveUpMs = 2000;
}  // namespace

MessageListController::MessageListController(QObject* parent) : QObject(parent) {}

MessageListController::MessageListController(MessageItemsModel* model,
                                             MessageListGeometry* geometry, MessageListClock* clock,
                                             MessageListSync* sync, MessageListSettings settings,
                                             QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_geometry(geometry),
      m_clock(clock),
      m_sync(sync) {
    setModel(model);
}

MessageListController::~MessageListController() {
    if (!m_clock) return;
    cancelJumpTimers();
    if (m_unreadGiveUpTimer >= 0) m_clock->cancel(m_unreadGiveUpTimer);
    if (m_highlightTimer >= 0) m_clock->cancel(m_highlightTimer);
    if (m_stickyTimer >= 0) m_clock->cancel(m_stickyTimer);
    if (m_revealGiveUpTimer >= 0) m_clock->cancel(m_revealGiveUpTimer);
}

void MessageListController::componentComplete() {
    if (!m_sync) {
        m_ownSync = std::make_unique<ProvidersListSync>(this);
        m_sync = m_ownSync.get();
    }
}

QQuickItem* MessageListController::view() const {
    return m_view;
}

void MessageListController::setView(QQuickItem* view) {
    if (view == m_view) return;
    if (m_view) disconnect(m_view, &QQuickItem::visibleChanged, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &QQuickItem::visibleChanged, this,
                &MessageListController::onViewShownChanged);
    m_ownGeometry = std::make_unique<ListViewGeometry>(view);
    m_ownClock = std::make_unique<QtListClock>(view);
    m_geometry = m_ownGeometry.get();
    m_clock = m_ownClock.get();
    emit viewChanged();
    onWindowDelivered();
}

void MessageListController::setModel(MessageItemsModel* model) {
    if (model == m_model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        m_windowLimit = m_model->windowLimit();
        connect(m_model, &MessageItemsModel::windowDelivered, this,
                &MessageListController::onWindowDelivered);
        connect(m_model, &MessageItemsModel::inputsChanged, this,
                &MessageListController::onInputsChanged);
        connect(m_model, &MessageItemsModel::ceilingChanged, this,
                &MessageListController::updateFab);
    }
    emit modelChanged();
    onWindowDelivered();
}

QString MessageListController::chatId() const {
    return m_model ? m_model->chatId() : QString();
}
QString MessageListController::me() const {
    return m_model ? m_model->currentUserId() : QString();
}

const MessageListItem* MessageListController::itemAt(int row) const {
    // The geometry reports the rows the delegates name, which can lag the model's own rows
    // while the list catches up with a change.
    if (!m_model || row < 0 || row >= m_model->rowCount()) return nullptr;
    return &m_model->at(row);
}

void MessageListController::setFlag(bool& field, bool value) {
    if (field == value) return;
    field = value;
    emit stateChanged();
}

// --- window deliveries ---

void MessageListController::onWindowDelivered() {
    if (!m_model || !m_geometry || !m_clock || m_model->loading()) return;
    continueReveal();
    const QList<Message>& messages = m_model->messages();
    if (messages.isEmpty()) {
        m_newestKey.clear();
        m_knownKeys.clear();
        return;
    }
    const bool firstPositioning = !m_initialJumpDone;
    tryInitialJump();
    // A page towards the newest end brings rows there that are not new messages.
    const bool paged = m_pagedNewer || m_bottomAfterReload || m_model->hasNewer();
    if (!m_model->growing()) m_pagedNewer = false;
    if (m_bottomAfterReload && !m_model->growing()) {
        m_bottomAfterReload = false;
        jumpToBottom();
    }
    const QString newestKey = MessageListModel::keyFor(messages.last());
    // A message at the newest end that the last window did not hold: new, not an older page
    // and not a removal. A full window keeps its length when one arrives, so the length
    // cannot tell.
    const bool arrived =
        !firstPositioning && !paged && newestKey != m_newestKey && !m_knownKeys.contains(newestKey);
    m_newestKey = newestKey;
    m_knownKeys.clear();
    for (const Message& message : messages) m_knownKeys.insert(MessageListModel::keyFor(message));
    // While the first-unread jump places the list, it keeps its place.
    if (arrived && m_initialJumpDone && !m_jumpingToUnread && isNearBottom()) {
        markReadAtBottom();
        const int generation = m_jumpGeneration;
        m_clock->afterFrame([this, guard = QPointer(this), generation] {
            if (guard && generation == m_jumpGeneration) jumpToBottom();
        });
    }
    // A window that holds all the store has and does not reach far above the view is never
    // scrolled near its oldest end, so no scroll would ask the server for the history the store
    // lacks (one's own message stored before the chat's history came, say): look once the rows
    // are laid out. A full window waits for the scroll: right after opening, the list reports
    // itself shorter than it is.
    if (!m_model->windowFull()) {
        m_clock->afterFrame([this, guard = QPointer(this)] {
            if (guard && m_model && !m_model->windowFull() && isNearOldestEnd()) maybeLoadOlder();
        });
    }
}

void MessageListController::onInputsChanged() {
    // The chat may arrive after the window.
    if (!m_initialJumpDone && m_model && !m_model->messages().isEmpty()) onWindowDelivered();
}

void MessageListController::tryInitialJump() {
    if (m_initialJumpDone || !m_model->chatData()) return;
    const Chat& chat = *m_model->chatData();
    m_initialJumpDone = true;
    m_lastMarkedReadSeq = chat.lastReadSeq;
    m_unreadDividerSeq = firstUnreadSeq(m_model->messages(), me(), chat.lastReadSeq);
    emit stateChanged();
    m_model->setUnreadDividerSeq(m_unreadDividerSeq);
    if (m_unreadDividerSeq != 0) {
        jumpToFirstUnread(m_unreadDividerSeq);
    } else {
        jumpToBottom();
    }
}

qint64 MessageListController::firstUnreadSeq(const QList<Message>& messages, const QString& me,
                                             qint64 readSeq) {
    for (const Message& message : messages) {
        if (message.seq > readSeq && message.senderId != me &&
            message.kind != MessageKind::system) {
            return message.seq;
        }
    }
    return 0;
}

// --- scrolling and paging ---

bool MessageListController::isNearBottom() const {
    return !m_geometry || !m_geometry->hasPosition() ||
           m_geometry->offset() <= m_settings.nearBottom;
}

void MessageListController::onScroll() {
    if (!m_geometry || !m_geometry->hasPosition()) return;
    updateFab();
    const QList<int> rows = m_geometry->rowsOnScreen();
    maybeMarkReadVisible(rows);
    updateStickyDate(rows);
    // Last: a page can renumber the rows measured above.
    if (isNearOldestEnd()) {
        maybeLoadOlder();
    } else if (isNearDroppedNewerEnd()) {
        maybeLoadNewer();
    }
}

void MessageListController::updateFab() {
    if (!m_geometry || !m_geometry->hasPosition()) return;
    // With the newest rows dropped the newest message is never on screen.
    const bool fab =
        m_geometry->offset() > m_settings.nearBottom || (m_model && m_model->hasNewer());
    if (fab == m_showFab) return;
    m_showFab = fab;
    emit showFabChanged();
}

bool MessageListController::isNearOldestEnd() const {
    return m_geometry && m_geometry->hasPosition() &&
           m_geometry->extent() - m_geometry->offset() < m_settings.loadOlderWithin;
}

bool MessageListController::isNearDroppedNewerEnd() const {
    return m_model && m_model->hasNewer() && m_geometry && m_geometry->hasPosition() &&
           m_geometry->offset() < m_settings.loadOlderWithin;
}

void MessageListController::maybeLoadNewer() {
    if (!m_initialJumpDone || m_loadingOlder || !m_model || m_model->growing()) return;
    m_pagedNewer = true;
    m_model->pageNewer(m_settings.pageSize);
}

void MessageListController::maybeLoadOlder() {
    if (m_loadingOlder || !m_initialJumpDone || !m_model || m_model->growing()) return;
    startDetached(loadOlder(), [](const QString&) {});
}

QCoro::Task<> MessageListController::loadOlder() {
    const OwnerGuard guard(this);
    setFlag(m_loadingOlder, true);
    if (m_model->windowFull()) {
        // The store may hold older messages: show more of them before asking the server.
        pageOlder();
        setFlag(m_loadingOlder, false);
        co_return;
    }
    if (m_noMoreOlder) {
        setFlag(m_loadingOlder, false);
        co_return;
    }
    bool fullPage = false;
    bool failed = false;
    try {
        fullPage = co_await m_sync->loadOlderMessages(chatId());
    } catch (...) {
        // Swallowed: the next scroll near the oldest end tries again.
        failed = true;
    }
    if (guard.gone()) co_return;
    if (!failed) {
        if (!fullPage) setFlag(m_noMoreOlder, true);
        pageOlder();
    }
    setFlag(m_loadingOlder, false);
}

void MessageListController::pageOlder() {
    if (m_windowLimit < m_settings.windowCap) {
        growWindow();
        return;
    }
    // At its cap the window moves: a page of older messages comes in at the top and as many
    // leave at the newest end, so the rows kept stay as many however far the history goes.
    m_model->pageOlder(m_settings.pageSize);
}

void MessageListController::growWindow() {
    moveWindow(std::min(m_windowLimit + m_settings.pageSize,
                        std::max(m_settings.windowCap, m_windowLimit)),
               m_model ? m_model->ceilingSeq() : 0);
}

void MessageListController::moveWindow(int limit, qint64 ceiling) {
    if (limit != m_windowLimit) {
        m_windowLimit = limit;
        emit windowLimitChanged();
    }
    if (m_model) m_model->setWindow(m_windowLimit, ceiling);
}

bool MessageListController::moveWindowTo(qint64 seq) {
    // Half the window above the message, so that both ways from it are held.
    const qint64 ceiling = seq + m_settings.windowCap / 2;
    if (m_model->ceilingSeq() == ceiling) return false;
    moveWindow(m_settings.windowCap, ceiling);
    return true;
}

// --- jumps ---

void MessageListController::cancelJumpTimers() {
    for (int timer : std::as_const(m_jumpTimers)) m_clock->cancel(timer);
    m_jumpTimers.clear();
    ++m_jumpGeneration;
}

void MessageListController::jumpToFirstUnread(qint64 seq) {
    setFlag(m_jumpingToUnread, true);
    cancelJumpTimers();
    const int generation = m_jumpGeneration;
    const auto attempt = [this, guard = QPointer(this), generation, seq] {
        if (guard && generation == m_jumpGeneration) unreadJumpAttempt(seq);
    };
    m_clock->afterFrame(attempt);
    for (int ms : std::as_const(m_settings.unreadJumpAttemptsMs)) {
        m_jumpTimers.append(m_clock->start(ms, attempt));
    }
    // The give-up time is no attempt: no later jump cancels it, so the jump always ends.
    if (m_unreadGiveUpTimer >= 0) m_clock->cancel(m_unreadGiveUpTimer);
    m_unreadGiveUpTimer = m_clock->start(m_settings.unreadJumpGiveUpMs, [this] {
        m_unreadGiveUpTimer = -1;
        if (m_jumpingToUnread) endUnreadJump();
    });
}

void MessageListController::unreadJumpAttempt(qint64 seq) {
    if (!m_jumpingToUnread || !m_model) return;
    const int row = m_model->rowOfSeq(seq);
    if (row >= 0 && m_geometry->isBuilt(row)) {
        setFlag(m_jumpingToUnread, false);
        cancelJumpTimers();
        m_geometry->reveal(row, 0.1, 0);
        m_clock->afterFrame([guard = QPointer(this)] {
            if (guard) guard->maybeMarkReadVisible();
        });
        return;
    }
    if (!m_geometry->hasPosition()) return;
    const QList<Message>& messages = m_model->messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [seq](const Message& m) { return m.seq == seq; });
    if (found == messages.end() || messages.size() < 2) {
        endUnreadJump();
        return;
    }
    const double index = double(found - messages.begin());
    const double extent = m_geometry->extent();
    m_geometry->moveTo(std::clamp(extent * (1 - index / double(messages.size() - 1)), 0.0, extent),
                       0);
}

void MessageListController::endUnreadJump() {
    setFlag(m_jumpingToUnread, false);
    cancelJumpTimers();
    // What the list shows now was never measured while the jump ran.
    m_clock->afterFrame([guard = QPointer(this)] {
        if (guard) guard->maybeMarkReadVisible();
    });
}

void MessageListController::jumpToBottom() {
    // A bottom jump replaces any jump still placing the list.
    setFlag(m_jumpingToUnread, false);
    cancelJumpTimers();
    const int generation = m_jumpGeneration;
    const auto run = [this, guard = QPointer(this), generation] {
        if (guard && generation == m_jumpGeneration) bottomJumpRun();
    };
    m_clock->afterFrame(run);
    m_jumpTimers.append(m_clock->start(m_settings.bottomJumpRetryMs, run));
}

void MessageListController::bottomJumpRun() {
    if (!m_geometry->hasPosition()) return;
    if (m_geometry->offset() > 0) m_geometry->moveTo(0, 0);
    m_clock->afterFrame([guard = QPointer(this)] {
        if (guard) guard->maybeMarkReadVisible();
    });
}

void MessageListController::animateToBottom() {
    if (!m_clock) return;
    if (m_model && m_model->hasNewer()) {
        // The newest rows were dropped: read them, then stand at the newest end.
        m_bottomAfterReload = true;
        moveWindow(m_windowLimit, 0);
        return;
    }
    m_clock->afterFrame([this, guard = QPointer(this)] {
        if (guard && m_geometry->hasPosition()) m_geometry->moveTo(0, m_settings.animateToBottomMs);
    });
}

void MessageListController::scrollToSeq(qint64 seq) {
    if (!m_model || !m_clock) return;
    const QList<Message>& messages = m_model->messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [seq](const Message& m) { return m.seq == seq; });
    if (found == messages.end()) {
        revealSeq(seq);
        return;
    }
    const bool oldest = found == messages.begin();
    m_clock->afterFrame([this, guard = QPointer(this), seq, oldest] {
        if (!guard) return;
        const int row = m_model->rowOfSeq(seq);
        if (row >= 0 && m_geometry->isBuilt(row)) {
            m_geometry->reveal(row, 0.3, m_settings.revealAnimationMs);
        } else if (oldest && m_geometry->hasPosition()) {
            m_geometry->moveTo(m_geometry->extent(), m_settings.animateToBottomMs);
        }
    });
    flashHighlight(seq);
}

void MessageListController::revealSeq(qint64 seq) {
    if (!m_model || !m_clock || seq <= 0) return;
    endReveal();
    m_revealSeq = seq;
    continueReveal();
}

void MessageListController::endReveal() {
    m_revealSeq = 0;
    m_revealGrownFrom = -1;
    if (m_revealGiveUpTimer >= 0) m_clock->cancel(m_revealGiveUpTimer);
    m_revealGiveUpTimer = -1;
}

void MessageListController::continueReveal() {
    if (m_revealSeq == 0 || !m_model || m_model->loading() || m_model->growing()) return;
    const qint64 seq = m_revealSeq;
    const QList<Message>& messages = m_model->messages();
    if (m_model->rowOfSeq(seq) >= 0) {
        endReveal();
        ++m_jumpGeneration;  // a placing still running for an earlier reveal stops
        placeRevealed(seq, 4);
        flashHighlight(seq);
        return;
    }
    qint64 oldest = 0;
    qint64 newest = 0;
    for (const Message& message : messages) {
        if (message.seq > 0 && (oldest == 0 || message.seq < oldest)) oldest = message.seq;
        newest = std::max(newest, message.seq);
    }
    // Among the newer messages the window dropped.
    if (m_model->hasNewer() && seq > newest) {
        if (!moveWindowTo(seq)) endReveal();
        return;
    }
    // Newer than the oldest shown yet not shown: hidden or gone, no page brings it.
    if (oldest != 0 && seq > oldest) {
        endReveal();
        return;
    }
    if (m_model->windowFull() && m_windowLimit >= m_settings.windowCap) {
        if (!moveWindowTo(seq)) endReveal();
        return;
    }
    if (m_model->windowFull()) {
        // A window delivered again at the size it had is not yet the larger one asked for.
        if (int(messages.size()) == m_revealGrownFrom) return;
        m_revealGrownFrom = int(messages.size());
        growWindow();
        return;
    }
    // The window holds the whole store as last read; a message stored just now may not have
    // reached it yet, so it is read once more and given a moment before the reveal ends.
    if (m_revealGiveUpTimer >= 0) return;
    m_model->reload();
    m_revealGiveUpTimer = m_clock->start(kRevealGiveUpMs, [this] {
        m_revealGiveUpTimer = -1;
        endReveal();
    });
}

void MessageListController::placeRevealed(qint64 seq, int attemptsLeft) {
    const int generation = m_jumpGeneration;
    m_clock->afterFrame([this, guard = QPointer(this), seq, attemptsLeft, generation] {
        if (!guard || generation != m_jumpGeneration || !m_model) return;
        const int row = m_model->rowOfSeq(seq);
        if (row < 0 || !m_geometry->hasPosition()) return;
        if (m_geometry->isBuilt(row)) {
            m_geometry->reveal(row, 0.3, m_settings.revealAnimationMs);
            return;
        }
        // The list builds only the rows near what it shows: move close by the row's share of
        // the content, then place it exactly once it is built.
        const int rows = m_model->rowCount();
        const double share = rows > 1 ? double(row) / double(rows - 1) : 0.0;
        m_geometry->moveTo(m_geometry->extent() * share, 0);
        if (attemptsLeft > 1) placeRevealed(seq, attemptsLeft - 1);
    });
}

void MessageListController::flashHighlight(qint64 seq) {
    if (m_highlightTimer >= 0) m_clock->cancel(m_highlightTimer);
    m_highlightSeq = seq;
    emit highlightChanged();
    m_highlightTimer = m_clock->start(m_settings.highlightMs, [this] {
        m_highlightTimer = -1;
        m_highlightSeq = 0;
        emit highlightChanged();
    });
}

// --- sticky date ---

void MessageListController::updateStickyDate(const QList<int>& rows) {
    const std::optional<QDateTime> date = topmostVisibleDate(rows);
    if (!date) return;
    if (m_stickyTimer >= 0) m_clock->cancel(m_stickyTimer);
    m_stickyTimer = m_clock->start(m_settings.stickyHideMs, [this] {
        m_stickyTimer = -1;
        m_stickyVisible = false;
        emit stickyChanged();
    });
    if (m_stickyDate.isValid() && sameDay(m_stickyDate, *date) && m_stickyVisible) return;
    m_stickyDate = *date;
    m_stickyVisible = true;
    emit stickyChanged();
}

std::optional<QDateTime> MessageListController::topmostVisibleDate(const QList<int>& rows) const {
    if (!m_geometry || !m_geometry->hasPosition() || !m_model) return std::nullopt;
    // Rows run newest first: the highest row on screen is the oldest.
    int oldest = -1;
    for (int row : rows) {
        const MessageListItem* item = itemAt(row);
        if (item && !item->isSystem) oldest = std::max(oldest, row);
    }
    if (oldest < 0) return std::nullopt;
    return m_model->at(oldest).message.createdAt.toLocal();
}

// --- read marking ---

void MessageListController::maybeMarkReadVisible() {
    // Checked before the rows are measured, which is the costly part.
    if (!m_initialJumpDone || m_jumpingToUnread) return;
    if (!m_geometry || !m_geometry->hasPosition()) return;
    maybeMarkReadVisible(m_geometry->rowsOnScreen());
}

void MessageListController::maybeMarkReadVisible(const QList<int>& rows) {
    if (!m_initialJumpDone || m_jumpingToUnread) return;
    markRead(maxVisibleForeignSeq(rows));
}

qint64 MessageListController::maxVisibleForeignSeq(const QList<int>& rows) const {
    if (!m_geometry || !m_geometry->hasPosition() || !m_model) return 0;
    const QString mine = me();
    qint64 highest = 0;
    for (int row : rows) {
        const MessageListItem* item = itemAt(row);
        if (!item) continue;
        const auto consider = [&](const Message& message) {
            if (message.seq > 0 && message.senderId != mine)
                highest = std::max(highest, message.seq);
        };
        // Every message of an album on screen counts, not only the one the bubble is keyed by.
        // Read in place: this runs on every scrolled frame.
        if (item->album.isEmpty()) consider(item->message);
        for (const Message& message : item->album) consider(message);
    }
    return highest;
}

void MessageListController::markReadAtBottom() {
    if (!m_initialJumpDone || m_jumpingToUnread || !m_model) return;
    const QString mine = me();
    qint64 highest = 0;
    for (const Message& message : m_model->messages()) {
        if (message.seq >= 1 && message.senderId != mine) highest = std::max(highest, message.seq);
    }
    markRead(highest);
}

// Shown again, the rows on screen are read as a scroll would read them.
void MessageListController::onViewShownChanged() {
    if (m_view && m_view->isVisible()) maybeMarkReadVisible();
}

void MessageListController::markRead(qint64 seq) {
    if (seq <= m_lastMarkedReadSeq || !m_sync || (m_view && !m_view->isVisible())) return;
    m_lastMarkedReadSeq = seq;
    emit stateChanged();
    m_sync->markRead(chatId(), seq);
}

}  // namespace veltro
