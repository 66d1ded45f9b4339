#pragma once

// What the screen tests of the chat screens share: finding items under an item by key or by a
// test, their centres, and a base holding the signed-in demo fixture and the root screen window
// with the lookups and the chat opening those tests use. Inline: only the tests link the
// stand-in server that the fixture holds.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QJsonObject>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace veltro::test {

// The first item under `root` (itself included, depth first) that `match` accepts; null when
// none.
inline QQuickItem* descendantWhere(QQuickItem* root,
                                   const std::function<bool(QQuickItem*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = descendantWhere(child, match)) return found;
    }
    return nullptr;
}
// The item with `key` under `root` (itself included), shown or not; null when none.
inline QQuickItem* childWithKey(QQuickItem* root, const QString& key) {
    return descendantWhere(root, [&](QQuickItem* item) { return item->objectName() == key; });
}
// The visible item with `key` under `root` (itself included); null when none.
inline QQuickItem* shownChildWithKey(QQuickItem* root, const QString& key) {
    return descendantWhere(
        root, [&](QQuickItem* item) { return item->objectName() == key && item->isVisible(); });
}
// `item` or the nearest item above it with `key`; null when none.
inline QQuickItem* ancestorWithKey(QQuickItem* item, const QString& key) {
    for (; item; item = item->parentItem()) {
        if (item->objectName() == key) return item;
    }
    return nullptr;
}
// The item's centre in window coordinates.
inline QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
// The payload of a socket frame.
inline QJsonObject payloadOf(const QJsonObject& frame) {
    return frame.value(QStringLiteral("payload")).toObject();
}

// A chat screen test's fixture and window; the test makes `fx` in its init and resets both in
// its cleanup.
class ChatScreenTestBase {
protected:
    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    Router& router() { return fx->screens->router(); }
    QString me() { return fx->chats->currentUserId(); }
    // The chat the demo account sees under `title`; an empty chat when none.
    Chat chatTitled(const QString& title) {
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.displayName(me()) == title) return chat;
        }
        return {};
    }
    // The window holds the item with `key` and it is visible.
    bool visible(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        return item && item->isVisible();
    }
    // The text of the item with `key` once it is on screen, or "<missing key>".
    QString textOf(const QString& key) {
        QQuickItem* item = ui.waitItem(key);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }
    // Shows the root screen at `size`, goes to the chat list and opens the chat titled `title`
    // as the list would in that layout, until the chat screen is on screen.
    void openChatAt(QSize size, const QString& title) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        router().go(QStringLiteral("/chats"));
        const Chat chat = chatTitled(title);
        QVERIFY2(!chat.id.isEmpty(), qPrintable(title));
        openChat(router(), isWideLayout(size.width()), chat.id, title);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
    }
};

}  // namespace veltro::test
