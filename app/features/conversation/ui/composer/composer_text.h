#pragma once

#include <QString>

namespace veltro {

// The composer field's text with its selection: `base` is where the selection started,
// `extent` where the caret is; both -1 when the field has no selection at all.
struct ComposerText {
    QString text;
    int base = -1;
    int extent = -1;

    // From a text field's selection start and end and its caret.
    static ComposerText fromField(const QString& text, int selectionStart, int selectionEnd,
                                  int cursorPosition);
    static ComposerText collapsedAtEnd(const QString& text);

    bool hasSelection() const { return base >= 0 && extent >= 0; }
    // The base offset when the selection is valid, else the end; always within the text.
    int caret() const;

    friend bool operator==(const ComposerText&, const ComposerText&) = default;
};

// Replaces the selection (the end of the text when there is none) by `inserted` and puts the
// caret right after it.
ComposerText insertAtCursor(const ComposerText& value, const QString& inserted);

}  // namespace veltro
