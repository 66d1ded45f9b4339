/*
 * Derives an avatar's letters and colour from the arguments alone, so equal input gives equal
 * output.
 */
#include "core/ui/avatar_palette.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace veltro {

namespace {
QString firstGrapheme(const QString& word) {
    // A grapheme can span several UTF-16 units, as an emoji does; cutting after one unit would
    // split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? word.left(end) : word.left(1);
}
}  // namespace

QString initialsOf(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    QString initials = firstGrapheme(words.at(0));
    if (words.size() >= 2) initials += firstGrapheme(words.at(1));
    return initials.toUpper();
}

QColor avatarColor(const QString& seed, const ColorScheme& scheme) {
    quint64 hash = 0;
    // The remainder keeps the hash below 2^31, so the next step cannot overflow 64 bits. For "ab":
    // 97, then 97 * 31 + 98 = 3105, and 3105 % 7 = 4 picks the deep purple; an empty seed stays 0
    // and gets the primary colour.
    for (const QChar unit : seed) hash = (hash * 31 + unit.unicode()) % (quint64(1) << 31);
    // Without a valid tertiary, the secondary colour fills two of the seven places.
    const QColor tertiary = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    const QColor palette[7] = {scheme.primary,
                               tertiary,
                               scheme.secondary,
                               QColor::fromRgba(0xFF009688),
                               QColor::fromRgba(0xFF673AB7),
                               QColor::fromRgba(0xFFFF9800),
                               QColor::fromRgba(0xFFE91E63)};
    return palette[hash % 7];
}

}  // namespace veltro
