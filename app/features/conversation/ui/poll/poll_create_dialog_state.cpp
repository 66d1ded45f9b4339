/*
 * Holds the poll dialog's fields and hands them to pollDraftOf() on submit, keeping the number of
 * options between the two limits at every step.
 */
#include "features/conversation/ui/poll/poll_create_dialog_state.h"

namespace veltro {

// Starts with two empty options, so the minimum holds before the first edit.
PollCreateDialogState::PollCreateDialogState(QObject* parent)
    : QObject(parent), m_options(kMinOptions) {}

void PollCreateDialogState::setQuestion(const QString& question) {
    if (question == m_question) return;
    m_question = question;
    emit questionChanged();
}

void PollCreateDialogState::setMulti(bool multi) {
    if (multi == m_multi) return;
    m_multi = multi;
    emit multiChanged();
}

void PollCreateDialogState::setAnonymous(bool anonymous) {
    if (anonymous == m_anonymous) return;
    m_anonymous = anonymous;
    emit anonymousChanged();
}

QString PollCreateDialogState::optionText(int index) const {
    // An index outside the list reads as empty text, and setOptionText() ignores it.
    return index >= 0 && index < optionCount() ? m_options[index] : QString();
}

void PollCreateDialogState::setOptionText(int index, const QString& text) {
    if (index >= 0 && index < optionCount()) m_options[index] = text;
}

void PollCreateDialogState::addOption() {
    if (!canAddOption()) return;
    m_options.append(QString());
    emit optionCountChanged();
}

void PollCreateDialogState::removeOption(int index) {
    // The limit is checked here too, so it holds even if the caller did not ask canRemoveOption
    // first.
    if (!canRemoveOption() || index < 0 || index >= optionCount()) return;
    m_options.removeAt(index);
    emit optionCountChanged();
}

void PollCreateDialogState::submit() {
    // Blank fields pass through as they are; four options of which two are blank still make a
    // valid draft.
    const auto result = pollDraftOf(m_question, m_options, m_multi, m_anonymous);
    if (const QString* refusal = std::get_if<QString>(&result)) {
        m_error = *refusal;
        emit errorChanged();
        return;
    }
    emit created(std::get<PollDraft>(result));
}

}  // namespace veltro
