#include "features/conversation/ui/poll/poll_values.h"

#include "features/chats/format/chat_format.h"

namespace veltro {

double pollShare(qint64 count, qint64 totalVotes) {
    if (totalVotes < 1 || count < 1) return 0;
    return std::min(1.0, double(count) / double(totalVotes));
}

int pollPercent(qint64 count, qint64 totalVotes) {
    if (totalVotes < 1 || count < 1) return 0;
    // In whole numbers, so that an exact half (1 of 8 is 12.5) never falls below by a rounding
    // error of the division: floor(100 * count / total + 1/2).
    return int((200 * count + totalVotes) / (2 * totalVotes));
}

QString pollVotersLabel(qint64 voters) {
    if (voters <= 0) return QStringLiteral("Нет голосов");
    return plural(voters, QStringLiteral("голос"), QStringLiteral("голоса"),
                  QStringLiteral("голосов"));
}

QStringList pollSelectionAfterTap(const PollData& poll, const QString& optionId) {
    const bool chosen = poll.isChosen(optionId);
    if (!poll.multi) return chosen ? QStringList() : QStringList{optionId};
    QStringList selection;
    for (const QString& id : poll.myOptionIds) {
        if (id != optionId && !selection.contains(id)) selection << id;
    }
    if (!chosen) selection << optionId;
    return selection;
}

}  // namespace veltro
