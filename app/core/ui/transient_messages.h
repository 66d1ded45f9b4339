#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQueue>
#include <QTimer>

#include <chrono>

namespace veltro {

// The window's bottom bar for short messages. Messages are shown one after another, each for
// the same time (4 s), progress notices ("Проверяем обновления…") for a shorter one (1 s); a
// message that arrives while another shows waits its turn.
class TransientMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through Services.messages")
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
public:
    explicit TransientMessages(
        std::chrono::milliseconds duration = std::chrono::milliseconds(4000),
        std::chrono::milliseconds progressDuration = std::chrono::milliseconds(1000),
        QObject* parent = nullptr);

    QString current() const { return m_current; }
    bool showing() const { return m_showing; }
    int waiting() const { return int(m_queue.size()); }

    Q_INVOKABLE void show(const QString& text);
    Q_INVOKABLE void showProgress(const QString& text);
    // Ends the current message early (the bar's close action); the next one follows.
    Q_INVOKABLE void dismiss();

signals:
    void currentChanged();

private:
    struct Message {
        QString text;
        std::chrono::milliseconds duration;
    };
    void enqueue(Message message);
    void next();

    QTimer m_timer;
    std::chrono::milliseconds m_duration;
    std::chrono::milliseconds m_progressDuration;
    QQueue<Message> m_queue;
    QString m_current;
    bool m_showing = false;
};

}  // namespace veltro
