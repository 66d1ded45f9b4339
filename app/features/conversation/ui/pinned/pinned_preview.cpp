/*
 * Checks for deletion before reading the preview, so a deleted message gets its own notice
 * whatever text it still holds.
 */
#include "features/conversation/ui/pinned/pinned_preview.h"

namespace veltro {

QString pinnedPreview(const Message* pinned) {
    const QString fallback = QStringLiteral("Закреплённое сообщение");
    if (!pinned) return fallback;
    if (pinned->deletedAt) return QStringLiteral("Сообщение удалено");
    const QString preview = pinned->previewText();
    return preview.isEmpty() ? fallback : preview;
}

}  // namespace veltro
