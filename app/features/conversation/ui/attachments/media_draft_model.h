#pragma once

#include "features/media/drafts/draft_attachment.h"

#include <QAbstractListModel>
#include <QList>

namespace veltro {

// The tray's items as rows for its strip. A change of progress or status changes its row in
// place; only a change of the items themselves resets the rows.
class MediaDraftModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LocalIdRole = Qt::UserRole + 1, SourceRole, VideoRole, StatusRole, ProgressRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<DraftAttachment> items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<DraftAttachment> m_items;
};

}  // namespace veltro
