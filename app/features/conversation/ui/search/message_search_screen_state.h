#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

namespace veltro {

class ChatScreenState;
class MessageItemsModel;
class MessageSearchNotifier;

// What a jump to a hit goes through. Made from QML, the state takes the session's
// synchronisation service and the list's window; a test hands in its own.
struct MessageSearchJumpPorts {
    // Whether the list's window holds the message.
    std::function<bool(qint64 seq)> inWindow;
    // Makes sure the message is stored; true when it now is.
    std::function<QCoro::Task<bool>(QString chatId, qint64 seq)> ensureStored;
};

// The screen side of the in-chat search: opening and closing it on the chat screen, the typed
// text handed to the chat's search, the hits as the panel shows them, and the jumps to a hit.
// The search itself (pause after typing, stale replies, the active hit) is the chat's
// MessageSearchNotifier, kept for the process, so a hit list survives leaving the screen
// until the search is closed.
class MessageSearchScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/conversation/ui/screen/chat_screen_state.h")
    Q_MOC_INCLUDE("features/conversation/ui/messages/message_items_model.h")
    Q_PROPERTY(veltro::ChatScreenState* screen READ screen WRITE setScreen NOTIFY screenChanged)
    // The list's window, where a hit is looked up before it is fetched.
    Q_PROPERTY(veltro::MessageItemsModel* items READ items WRITE setItems NOTIFY screenChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY searchChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY searchChanged)
    // Each hit: seq, title ("Вы" or the sender's name), preview, time; in the server's order.
    Q_PROPERTY(QVariantList results READ results NOTIFY searchChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY searchChanged)
    // "k из n", k being 0 while no hit is active.
    Q_PROPERTY(QString counter READ counter NOTIFY searchChanged)
    // The arrows step only between two hits or more.
    Q_PROPERTY(bool canStep READ canStep NOTIFY searchChanged)
public:
    explicit MessageSearchScreenState(QObject* parent = nullptr);
    // For tests: the chat's search as given and fixed jump ports.
    MessageSearchScreenState(MessageSearchNotifier* notifier, MessageSearchJumpPorts ports,
                             QObject* parent = nullptr);
    ~MessageSearchScreenState() override;

    ChatScreenState* screen() const;
    void setScreen(ChatScreenState* screen);
    MessageItemsModel* items() const;
    void setItems(MessageItemsModel* items);

    QString query() const;
    bool hasQuery() const;
    bool loading() const;
    QVariantList results() const;
    int activeIndex() const;
    QString counter() const;
    bool canStep() const;

    // Opens the search on the screen; the field is asked to take the focus.
    Q_INVOKABLE void open();
    // Empties the field and the chat's search, closes it on the screen and takes the focus from
    // the composer.
    Q_INVOKABLE void close();
    // Every change of the field's text.
    Q_INVOKABLE void setQuery(const QString& text);
    // A tap on a hit: it becomes active and the list goes to it, also when it already was.
    Q_INVOKABLE void jumpTo(int index);
    // The arrows: the neighbouring hit, kept within the hits; the list goes to it.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();

signals:
    void screenChanged();
    void searchChanged();
    void focusFieldRequested();
    void fieldClearRequested();
    // The message is stored, as far as it could be: the list brings it into view.
    void revealRequested(qint64 seq);

private:
    void bindNotifier();
    void goTo(const std::optional<qint64>& seq);
    QCoro::Task<void> goToSeq(qint64 seq);

    QPointer<ChatScreenState> m_screen;
    QPointer<MessageItemsModel> m_items;
    QPointer<MessageSearchNotifier> m_notifier;
    bool m_fixedNotifier = false;
    MessageSearchJumpPorts m_ports;
};

}  // namespace veltro
