/*
 * Turns plain message records into live QML bubbles. `show` builds one map per row, passes the
 * maps, the user id and the chat to QML as context properties, and creates a host item whose
 * repeater makes a bubble from each map. The lookups and the event log read that live tree, so
 * they need a `show` that got as far as making its window. Engine, window and root item live and
 * go together: a new `show` drops the earlier scene first.
 */
#pragma once

// Message bubbles of hand-made records one under another on the chat background, in a window of
// their own over an engine with the services a test installs: for the tests of the bubbles and
// of what the bubbles hold. Every signal a bubble sends is written into `events()`.
#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/chats/providers/qml_records.h"
#include "quick_helpers.h"
#include "screen_test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace veltro::test {

// One bubble: its message and the other inputs the list would give it (the bubble's property
// names: "senderName", "showAvatarColumn", "showAvatar", "isLastInRun", "replyTo", "album",
// "isRead").
struct BubbleRow {
    Message message;
    // Keys left out get the defaults written in `hostQml`. A `message` key here is overwritten by
    // the row's own message, and `isRead` is forced to true when the chat's read mark covers it.
    QVariantMap extra{};
};

// Wraps the message in the record type the QML side reads; `bubbleOf` unwraps the same type to
// compare numbers.
inline QVariant recordOf(const Message& message) {
    return QVariant::fromValue(MessageRecord(message));
}

class BubbleHost {
public:
    // Shows `rows` in a window of `size`; `install` puts the services on the engine. False (with
    // `error`) when the host cannot be made.
    bool show(const QList<BubbleRow>& rows, const Chat& chat, const QString& me, QSize size,
              const std::function<void(QQmlEngine&)>& install) {
        reset();
        m_engine = std::make_unique<QQmlEngine>();
        install(*m_engine);
        QVariantList list;
        for (const BubbleRow& row : rows) {
            QVariantMap map = row.extra;
            map.insert(QStringLiteral("message"), recordOf(row.message));
            // The mark is derived for dialogs and positive numbers only: with `peerLastReadSeq` at
            // 7, messages 1 to 7 become read, while 8 keeps whatever `extra` said, and so does a
            // message numbered 0.
            if (chat.type == QLatin1String("dialog") && row.message.seq > 0 &&
                row.message.seq <= chat.peerLastReadSeq)
                map.insert(QStringLiteral("isRead"), true);
            list << map;
        }
        // The host's bindings look up `me`, `rows` and `chatRecord` by name while `create` runs,
        // so all three must be on the root context before it.
        m_engine->rootContext()->setContextProperty(QStringLiteral("me"), me);
        m_engine->rootContext()->setContextProperty(QStringLiteral("rows"), list);
        m_engine->rootContext()->setContextProperty(QStringLiteral("chatRecord"),
                                                    QVariant::fromValue(ChatRecord(chat)));
        QQmlComponent component(m_engine.get());
        component.setData(hostQml(), QUrl(QStringLiteral("qrc:/bubble_host.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        // The pointer is null when the QML does not compile or its root cannot be created; the
        // component then holds the reasons.
        if (!m_root) {
            error = component.errorString();
            return false;
        }
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        // This sets the visual parent only; `m_root` stays the owner of the item.
        m_root->setParentItem(m_window->contentItem());
        // The host rectangle gives itself no size and the flickable fills it, so without this the
        // bubbles would have no width. A later resize of the window does not reach the root.
        m_root->setSize(size);
        m_window->show();
        // Runs the event loop until the window is exposed, so that a caller can take a picture or
        // send input right after a true result.
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // The items go first and the engine last, because the items' bindings and contexts depend on
    // the engine.
    void reset() {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
    }

    QQuickWindow& window() { return *m_window; }
    QQuickItem* root() { return m_root.get(); }

    // The bubble of the message numbered `seq`, waited for a while; null when none shows.
    QQuickItem* bubbleOf(qint64 seq) {
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Tried again between rounds of event handling, so a bubble created a little later
                // is still found; `found` holds the outcome of the last try. The object name is
                // compared first, so `message` is read from bubbles alone.
                found = descendantWhere(m_window->contentItem(), [seq](QQuickItem* item) {
                    return item->objectName() == QLatin1String("message_bubble") &&
                           item->property("message").value<MessageRecord>().seq() == seq;
                });
                return found != nullptr;
            },
            5000);
        return found;
    }
    QString textOf(qint64 seq, const QString& key) {
        QQuickItem* item = shownChildWithKey(bubbleOf(seq), key);
        // The marker tells an item that was not found from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QStringList events() const { return m_root->property("events").toStringList(); }
    void clearEvents() { m_root->setProperty("events", QVariantList()); }

    // Saves the window as screenshots/<name>.png beside the test program; false on failure.
    bool shoot(const QString& name) { return saveScreenshot(*m_window, name); }

    // Filled by `show` when no host item could be created.
    QString error;

private:
    static QByteArray hostQml() {
        return "import QtQuick\n"
               "import Veltro.Core\n"
               "import Veltro.Conversation\n"
               "Rectangle {\n"
               "    id: host\n"
               "    color: Theme.chat.background\n"
               "    property var events: []\n"
               "    property var highlightSeq: null\n"
               "    property bool selectionMode: false\n"
               "    property var selectedSeqs: []\n"
               "    function note(text) { events = events.concat([text]) }\n"
               "    Flickable {\n"
               "        objectName: 'bubble_flick'\n"
               "        anchors.fill: parent\n"
               "        contentHeight: column.height + 8\n"
               "        Column {\n"
               "            id: column\n"
               "            y: 8\n"
               "            width: parent.width\n"
               "            Repeater {\n"
               "                model: rows\n"
               "                delegate: MessageBubble {\n"
               "                    width: column.width\n"
               "                    message: modelData.message\n"
               "                    isMine: modelData.message.senderId === me\n"
               "                    currentUserId: me\n"
               "                    chat: chatRecord\n"
               "                    isRead: modelData.isRead ?? false\n"
               "                    senderName: modelData.senderName ?? null\n"
               "                    showAvatarColumn: modelData.showAvatarColumn ?? false\n"
               "                    showAvatar: modelData.showAvatar ?? false\n"
               "                    isLastInRun: modelData.isLastInRun ?? true\n"
               "                    replyTo: modelData.replyTo ?? null\n"
               "                    album: modelData.album ?? []\n"
               "                    highlightSeq: host.highlightSeq\n"
               "                    selectionMode: host.selectionMode\n"
               "                    isSelected: host.selectedSeqs.indexOf(message.seq) >= 0\n"
               "                    onMenuRequested: (m, at) => host.note('menu ' + m.seq + ' ' + "
               "Math.round(at.x) + ',' + Math.round(at.y))\n"
               "                    onQuickReactRequested: (m) => host.note('quick ' + m.seq)\n"
               "                    onScrollToSeqRequested: (seq) => host.note('scroll ' + seq)\n"
               "                    onToggleSelectRequested: (m) => host.note('select ' + m.seq)\n"
               "                    onProfileRequested: (id) => host.note('profile ' + id)\n"
               "                    onGalleryRequested: (items, index) => host.note('gallery '\n"
               "                        + items.map(item => item.heroTag).join(',') + ' @' + "
               "index)\n"
               "                }\n"
               "            }\n"
               "        }\n"
               "    }\n"
               "}\n";
    }

    // Declared in this order so that plain destruction, which runs backwards, matches `reset`:
    // root, window, engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

}  // namespace veltro::test
