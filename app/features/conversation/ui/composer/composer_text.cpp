/*
 * Turns the selection and caret a text field reports into a base and extent, and puts text in
 * place of that selection. The functions work on values and return new ones, with offsets counted
 * in QString's UTF-16 units.
 */
#include "features/conversation/ui/composer/composer_text.h"

#include <algorithm>

namespace veltro {

ComposerText ComposerText::fromField(const QString& text, int selectionStart, int selectionEnd,
                                     int cursorPosition) {
    // The caret sits at one end of the selection; the other end is where it started.
    const int base = cursorPosition == selectionStart ? selectionEnd : selectionStart;
    return {text, base, cursorPosition};
}

ComposerText ComposerText::collapsedAtEnd(const QString& text) {
    return {text, int(text.size()), int(text.size())};
}

// With base 1 and extent 4 in "hello" this gives 1, not 4; a base past the end is pulled back to
// the length.
int ComposerText::caret() const {
    const int length = int(text.size());
    return hasSelection() ? std::clamp(base, 0, length) : length;
}

ComposerText insertAtCursor(const ComposerText& value, const QString& inserted) {
    const int length = int(value.text.size());
    // A negative offset stands for the end of the text, so -1 and -1 give an empty range there and
    // the insertion appends.
    const int first = value.base < 0 ? length : std::clamp(value.base, 0, length);
    const int second = value.extent < 0 ? length : std::clamp(value.extent, 0, length);
    // The selection may run backwards: base 5 and extent 2 replace the range from 2 to 5.
    const int start = std::min(first, second);
    const int end = std::max(first, second);
    QString text = value.text;
    text.replace(start, end - start, inserted);
    const int caret = start + int(inserted.size());
    return {text, caret, caret};
}

}  // namespace veltro
