#include "core/desktop/desktop_notifier.h"

#include "core/data/message_kind.h"
#include "core/text/direction_controls.h"

#include <QElapsedTimer>
#include <QPointer>

namespace veltro {

namespace {
const QString kAppName = QStringLiteral("Лумора");
constexpr qsizetype kMaxBodyUnits = 100;

QString shortened(const QString& text) {
    if (text.size() <= kMaxBodyUnits) return text;
    qsizetype cut = kMaxBodyUnits;
    // Never leave half of a surrogate pair behind.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}
}  // namespace

DesktopNotifier::DesktopNotifier(platform::DesktopNotifications& notifications,
                                 WindowController& window, Inputs inputs, QObject* parent)
    : QObject(parent),
      m_notifications(notifications),
      m_window(window),
      m_inputs(std::move(inputs)) {}

qint64 DesktopNotifier::steadyNowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

void DesktopNotifier::dispose() {
    QObject::disconnect(m_subscription);
}

QString DesktopNotifier::bodyFor(const QString& kind, const QString& text) {
    const std::optional<MessageKind> announced = message_kind::fromNoticeWord(kind);
    if (announced && *announced != MessageKind::text) return message_kind::word(*announced);
    return shortened(text);
}

void DesktopNotifier::onMessage(const NewForeignMessage& message) {
    if (m_window.isFocused() || message.muted) return;
    if (m_inputs.doNotDisturb && m_inputs.doNotDisturb()) return;
    const qint64 now = m_inputs.nowMs();
    const auto last = m_lastShownMs.constFind(message.chatId);
    if (last != m_lastShownMs.constEnd() && now - *last < m_inputs.throttle.count()) return;
    m_lastShownMs.insert(message.chatId, now);
    // The title is a name others chose: it may not turn the notice's line around.
    show(bodyFor(message.kind, message.text), message.chatId,
         withoutDirectionControls(message.title));
}

void DesktopNotifier::showTrayHint() {
    show(QStringLiteral("Лумора продолжает работать в трее"), QString(), kAppName);
}

void DesktopNotifier::show(const QString& body, const QString& chatId, const QString& title) {
    if (!m_setUp) {
        m_notifications.setup(kAppName);
        m_setUp = true;
    }
    QPointer<DesktopNotifier> self(this);
    m_notifications.show(
        title, body,
        [self, chatId] {
            if (self) self->onClicked(chatId);
        },
        nullptr);
}

void DesktopNotifier::onClicked(const QString& chatId) {
    // Before anyone signed in there is nothing to open.
    if (!m_clicksEnabled) return;
    m_window.show();
    if (!chatId.isEmpty() && m_inputs.openChat) m_inputs.openChat(chatId);
}

}  // namespace veltro
