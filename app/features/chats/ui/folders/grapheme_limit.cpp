#include "features/chats/ui/folders/grapheme_limit.h"

#include <QTextBoundaryFinder>

namespace veltro {

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString limitGraphemes(const QString& text, int limit) {
    if (limit <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (++count == limit) return text.left(end);
    }
    return text;
}

}  // namespace veltro
