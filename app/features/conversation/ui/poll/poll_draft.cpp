/*
 * Trims the texts first and checks what remains.
 */
#include "features/conversation/ui/poll/poll_draft.h"

namespace veltro {

std::variant<PollDraft, QString> pollDraftOf(const QString& question, const QStringList& options,
                                             bool multi, bool anonymous) {
    PollDraft draft{question.trimmed(), {}, multi, anonymous};
    for (const QString& option : options) {
        const QString text = option.trimmed();
        if (!text.isEmpty()) draft.options << text;
    }
    if (draft.question.isEmpty()) return QStringLiteral("Введите вопрос");
    // Counted without the blanks: "a", "  " and " b" leave two and pass, while "a" and "  " leave
    // one and are refused.
    if (draft.options.size() < 2) return QStringLiteral("Нужно минимум 2 варианта");
    return draft;
}

}  // namespace veltro
