#pragma once

#include "features/conversation/ui/messages/message_list_ports.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QTimer;

namespace veltro {

// Real timers, and frames of the window that shows `item`. Its timers die with it.
class QtListClock : public QObject, public MessageListClock {
public:
    explicit QtListClock(QQuickItem* item);
    ~QtListClock() override;

    int start(int ms, std::function<void()> action) override;
    void cancel(int timer) override;
    void afterFrame(std::function<void()> action) override;

private:
    QPointer<QQuickItem> m_item;
    QHash<int, QTimer*> m_timers;
    int m_nextId = 1;
};

}  // namespace veltro
