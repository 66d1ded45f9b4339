#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace veltro {

// The panel's shell: the selected section, its title, whether it has a refresh button, the
// refresh of its list and the way back to the messenger.
class AdminShellState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // 0 dashboard, 1 users, 2 chats, 3 reports, 4 broadcast.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY indexChanged)
    // Each destination: label, icon (outlined), selectedIcon (filled).
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
public:
    explicit AdminShellState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    int index() const { return m_index; }
    // Out of range is ignored.
    void setIndex(int index);
    QString title() const;
    bool canRefresh() const { return m_index <= 3; }
    QVariantList sections() const;

    // Fetches the shown section's list again.
    Q_INVOKABLE void refresh();
    // To "/chats", in place of the panel.
    Q_INVOKABLE void back();

signals:
    void indexChanged();

private:
    int m_index = 0;
};

}  // namespace veltro
