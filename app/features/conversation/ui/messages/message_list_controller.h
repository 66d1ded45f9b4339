#pragma once

#include "features/chats/data/message.h"
#include "features/conversation/ui/messages/message_list_ports.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>

#include <memory>

class QQuickItem;

namespace veltro {

class MessageItemsModel;
struct MessageListItem;

// The scrolling, paging, jumps and read marking of one open chat's message list. It watches
// its items model for new windows and the list's geometry for scrolling, and reports reading
// through the synchronisation service. Read marking keeps working in a full window (a new
// message at the newest end counts, not a longer window) and after the first-unread jump (the
// jump always ends, at the latest after its give-up time, and then measures what is on screen).
// The window keeps at most `windowCap` messages: paging further drops rows at the far end, which
// come back from the store when paged to again, and the jumps move the window to their message.
class MessageListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE(<QQuickItem>)
    Q_MOC_INCLUDE("features/conversation/ui/messages/message_items_model.h")
    Q_PROPERTY(veltro::MessageItemsModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The ListView (bottom to top) the controller measures and moves.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(int windowLimit READ windowLimit NOTIFY windowLimitChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY stateChanged)
    Q_PROPERTY(bool noMoreOlder READ noMoreOlder NOTIFY stateChanged)
    Q_PROPERTY(bool initialJumpDone READ initialJumpDone NOTIFY stateChanged)
    Q_PROPERTY(bool jumpingToUnread READ jumpingToUnread NOTIFY stateChanged)
    Q_PROPERTY(qint64 lastMarkedReadSeq READ lastMarkedReadSeq NOTIFY stateChanged)
    Q_PROPERTY(qint64 unreadDividerSeq READ unreadDividerSeq NOTIFY stateChanged)
    Q_PROPERTY(bool showFab READ showFab NOTIFY showFabChanged)
    // 0 when nothing is flashed.
    Q_PROPERTY(qint64 highlightSeq READ highlightSeq NOTIFY highlightChanged)
    // Invalid while none.
    Q_PROPERTY(QDateTime stickyDate READ stickyDate NOTIFY stickyChanged)
    Q_PROPERTY(bool stickyVisible READ stickyVisible NOTIFY stickyChanged)
public:
    explicit MessageListController(QObject* parent = nullptr);
    // For tests: fixed ports instead of the list view, the real timers and the sync service.
    MessageListController(MessageItemsModel* model, MessageListGeometry* geometry,
                          MessageListClock* clock, MessageListSync* sync,
                          MessageListSettings settings = {}, QObject* parent = nullptr);
    ~MessageListController() override;

    MessageItemsModel* model() const { return m_model; }
    void setModel(MessageItemsModel* model);
    QQuickItem* view() const;
    void setView(QQuickItem* view);

    int windowLimit() const { return m_windowLimit; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool noMoreOlder() const { return m_noMoreOlder; }
    bool initialJumpDone() const { return m_initialJumpDone; }
    bool jumpingToUnread() const { return m_jumpingToUnread; }
    qint64 lastMarkedReadSeq() const { return m_lastMarkedReadSeq; }
    qint64 unreadDividerSeq() const { return m_unreadDividerSeq; }
    bool showFab() const { return m_showFab; }
    qint64 highlightSeq() const { return m_highlightSeq; }
    QDateTime stickyDate() const { return m_stickyDate; }
    bool stickyVisible() const { return m_stickyVisible; }

    // The scroll position changed.
    Q_INVOKABLE void onScroll();
    // The reply quote, the pinned banner and the in-chat search: moves to the message when it
    // is in the window and flashes it; otherwise brings it into the window (revealSeq).
    Q_INVOKABLE void scrollToSeq(qint64 seq);
    // The in-chat search: grows the window in pages up to its cap, never shrinking it, until it
    // holds the stored message, or at its cap moves the window to the message; then moves to it
    // and flashes it, also where the list has not built its row yet. A message the store does
    // not hold ends the growth once the window holds all.
    Q_INVOKABLE void revealSeq(qint64 seq);
    // The scroll-to-bottom button; with the newest rows dropped it reads the newest ones first.
    Q_INVOKABLE void animateToBottom();

    bool isNearBottom() const;
    bool isNearOldestEnd() const;
    // Near the newest row held, while newer ones were dropped.
    bool isNearDroppedNewerEnd() const;
    void maybeLoadOlder();
    void maybeLoadNewer();
    void jumpToFirstUnread(qint64 seq);
    void jumpToBottom();
    void flashHighlight(qint64 seq);
    // `rows`: the model rows on screen, measured once per scroll for every use.
    void updateStickyDate(const QList<int>& rows);
    std::optional<QDateTime> topmostVisibleDate(const QList<int>& rows) const;
    void maybeMarkReadVisible();
    void maybeMarkReadVisible(const QList<int>& rows);
    qint64 maxVisibleForeignSeq(const QList<int>& rows) const;
    void markReadAtBottom();

    // The first message above `readSeq` that someone else wrote (not a system line); 0 if none.
    static qint64 firstUnreadSeq(const QList<Message>& messages, const QString& me, qint64 readSeq);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void modelChanged();
    void viewChanged();
    void windowLimitChanged();
    void stateChanged();
    void showFabChanged();
    void highlightChanged();
    void stickyChanged();

private:
    void onWindowDelivered();
    void onInputsChanged();
    void onViewShownChanged();
    void tryInitialJump();
    void unreadJumpAttempt(qint64 seq);
    void endUnreadJump();
    void bottomJumpRun();
    void cancelJumpTimers();
    // Nothing is read while the view is hidden (a page covers the conversation).
    void markRead(qint64 seq);
    QCoro::Task<> loadOlder();
    void pageOlder();
    void growWindow();
    void moveWindow(int limit, qint64 ceiling);
    // Moves the window so that it holds `seq` well inside it; false when it already stands there.
    bool moveWindowTo(qint64 seq);
    void updateFab();
    void continueReveal();
    void endReveal();
    void placeRevealed(qint64 seq, int attemptsLeft);
    void setFlag(bool& field, bool value);
    QString chatId() const;
    QString me() const;
    // The model's item at `row`, or null for a row it does not hold.
    const MessageListItem* itemAt(int row) const;

    QPointer<MessageItemsModel> m_model;
    MessageListSettings m_settings;
    // Owned by the controller when it works over a view; given by a test otherwise.
    std::unique_ptr<MessageListGeometry> m_ownGeometry;
    std::unique_ptr<MessageListClock> m_ownClock;
    std::unique_ptr<MessageListSync> m_ownSync;
    MessageListGeometry* m_geometry = nullptr;
    MessageListClock* m_clock = nullptr;
    MessageListSync* m_sync = nullptr;
    QPointer<QQuickItem> m_view;

    int m_windowLimit = 100;
    bool m_loadingOlder = false;
    // The next window delivered comes from a page towards the newest end, not new messages.
    bool m_pagedNewer = false;
    // The next window delivered is the newest one read again for the scroll-to-bottom button.
    bool m_bottomAfterReload = false;
    bool m_noMoreOlder = false;
    bool m_initialJumpDone = false;
    bool m_jumpingToUnread = false;
    QList<int> m_jumpTimers;
    int m_unreadGiveUpTimer = -1;
    int m_jumpGeneration = 0;  // a frame callback of an older jump does nothing
    qint64 m_lastMarkedReadSeq = 0;
    qint64 m_unreadDividerSeq = 0;
    bool m_showFab = false;
    qint64 m_highlightSeq = 0;
    qint64 m_revealSeq = 0;      // 0 when no reveal waits for the window
    int m_revealGrownFrom = -1;  // the window's length when the reveal last grew it
    int m_revealGiveUpTimer = -1;
    int m_highlightTimer = -1;
    QDateTime m_stickyDate;
    bool m_stickyVisible = false;
    int m_stickyTimer = -1;
    // The window last seen: its newest message and every key, to tell a new message at the
    // newest end from older pages and removals.
    QString m_newestKey;
    QSet<QString> m_knownKeys;
};

}  // namespace veltro
