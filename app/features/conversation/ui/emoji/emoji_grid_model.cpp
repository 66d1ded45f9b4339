/*
 * Serves a flat list of emoji to a view, replaced as a whole and read through named roles.
 */
#include "features/conversation/ui/emoji/emoji_grid_model.h"

namespace veltro {

void EmojiGridModel::setEmoji(QList<platform::EmojiEntry> emoji) {
    // An equal list causes no reset, so views keep their delegates.
    if (emoji == m_emoji) return;
    beginResetModel();
    m_emoji = std::move(emoji);
    endResetModel();
    // Follows any replacement, even one that leaves the count unchanged.
    emit countChanged();
}

int EmojiGridModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_emoji.size());
}

QVariant EmojiGridModel::data(const QModelIndex& index, int role) const {
    // Also rejects rows out of range and indexes of another model, which keeps at() within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const platform::EmojiEntry& entry = m_emoji.at(index.row());
    switch (role) {
        case EmojiRole:
            return entry.text;
        case NameRole:
            return entry.name;
        case SkinTonesRole:
            return entry.skinTones;
        default:
            return {};
    }
}

QHash<int, QByteArray> EmojiGridModel::roleNames() const {
    return {{EmojiRole, "emoji"}, {NameRole, "name"}, {SkinTonesRole, "skinTones"}};
}

}  // namespace veltro
