/*
 * Counts the media lines of a session description and returns the mid of the one asked for.
 */
#include "webrtc_sdp.h"

#include <QStringList>

namespace veltro::plugins {

QString sdpMidOfLine(const QString& sdp, int mlineIndex) {
    if (mlineIndex < 0) return {};
    int line = -1;
    for (QString text : sdp.split(u'\n')) {
        if (text.endsWith(u'\r')) text.chop(1);
        if (text.startsWith(u"m=")) {
            // For index 0, the second "m=" line ends the search.
            if (line == mlineIndex) return {};  // that line had no mid
            ++line;
        } else if (line == mlineIndex && text.startsWith(u"a=mid:")) {
            return text.mid(6).trimmed();
        }
    }
    return {};
}

}  // namespace veltro::plugins
