#pragma once

#include <QString>

namespace veltro {

class ApiException;

// A new channel's public username as it is sent: the typed text trimmed and lower-cased; empty
// means the channel has none.
QString normalizedChannelUsername(const QString& typed);
// Whether a normalized username may be sent: empty, or 3 to 32 of a-z, 0-9 and "_".
bool isAcceptableChannelUsername(const QString& normalized);
// Whether the server refused a channel because its username is taken: a "conflict" in the
// error's code or message (any case), or the HTTP status 409. Digits "409" elsewhere in a
// message (an id, a size) are no conflict.
bool isUsernameConflict(const ApiException& error);

}  // namespace veltro
