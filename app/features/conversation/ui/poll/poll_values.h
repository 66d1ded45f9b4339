#pragma once

#include "features/chats/data/content_records.h"

#include <QString>
#include <QStringList>

namespace veltro {

// An option's part of all the choices made (votes, not voters: one voter of a multiple-choice
// poll may count for several options), between 0 and 1; 0 while nobody has chosen anything.
double pollShare(qint64 count, qint64 totalVotes);

// The option's share as a whole percent, each option rounded on its own to the nearest whole
// number, a half rounding up: three equal options show 33% each, eight equal ones 13% each.
int pollPercent(qint64 count, qint64 totalVotes);

// "Нет голосов", "1 голос", "3 голоса", "11 голосов", ...
QString pollVotersLabel(qint64 voters);

// The user's choice after tapping `optionId`: in a multiple-choice poll that option alone is
// added or taken out; in a single-choice poll the tapped option replaces the vote, and tapping
// the chosen one withdraws it.
QStringList pollSelectionAfterTap(const PollData& poll, const QString& optionId);

}  // namespace veltro
