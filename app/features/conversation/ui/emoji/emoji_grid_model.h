#pragma once

#include "platform/emoji_panel.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

namespace veltro {

// The emoji the picker's grid shows: its text, its name and the texts of its skin tones.
class EmojiGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by EmojiPickerState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { EmojiRole = Qt::UserRole + 1, NameRole, SkinTonesRole };

    using QAbstractListModel::QAbstractListModel;

    void setEmoji(QList<platform::EmojiEntry> emoji);
    const QList<platform::EmojiEntry>& emoji() const { return m_emoji; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<platform::EmojiEntry> m_emoji;
};

}  // namespace veltro
