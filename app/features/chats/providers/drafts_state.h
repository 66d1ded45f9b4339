#pragma once

#include "features/chats/data/local/local_store.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class DraftsWatch;

// The drafts of every chat as the store keeps them; tells each chat whose draft changed.
class DraftsState : public QObject {
    Q_OBJECT
public:
    explicit DraftsState(LocalStore& store, QObject* parent = nullptr);
    ~DraftsState() override;

    bool loading() const { return m_loading; }
    // The latest map; empty while loading or after a failure.
    DraftMap drafts() const { return m_failed ? DraftMap() : m_drafts; }
    // The chat's draft; none while loading or failed, when it has none, and when it is "".
    std::optional<QString> draft(const QString& chatId) const;

signals:
    void draftChanged(const QString& chatId);
    void changed();

private:
    void take(const DraftMap& next);

    std::unique_ptr<DraftsWatch> m_watch;
    DraftMap m_drafts;
    bool m_loading = true;
    bool m_failed = false;
};

}  // namespace veltro
