/*
 * Converts the records inside a message, such as media, polls, locations, calls and reactions,
 * between JSON and plain structs. An empty optional from a reader means that the content does not
 * hold that kind of record, while a JsonReadError means that it does but cannot be read. Writers
 * leave unset optional fields out, and a copyWith returns a changed copy and leaves the original
 * alone. Link previews and forward origins are read from a nested object but written without the
 * key around it, so whoever stores them has to add that key.
 */
#include "features/chats/data/content_records.h"

namespace veltro {

using namespace json_read;

namespace {

std::string str(const QString& text) {
    return text.toStdString();
}

// An unset value leaves no key at all, not a null. A value that is set but empty is still written
// as "".
void putIfSet(Json& object, const char* key, const std::optional<QString>& value) {
    if (value) object[key] = str(*value);
}
void putIfSet(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value) object[key] = *value;
}
// Times are stored as ISO text in UTC, not as a number.
void putIfSet(Json& object, const char* key, const std::optional<DateTime>& value) {
    if (value) object[key] = str(value->toIsoUtc());
}

// Every element of the list under `key` must be an object; absent gives an empty list.
const Json* requiredList(const Json& object, std::string_view key) {
    // Checks only the list itself; its elements are left to the caller. The result points into
    // `object`, so it must not outlive it.
    const Json* value = find(object, key);
    if (value && !value->is_array()) throw JsonReadError(std::string(key) + ": not a list");
    return value;
}

}  // namespace

// MessageMedia

std::optional<MessageMedia> MessageMedia::fromContent(const Json& content) {
    if (!content.is_object()) return std::nullopt;
    // Sizes or a name alone do not make a media record: {"width": 640} gives none, {"mime":
    // "image/png"} gives one.
    if (isAbsent(content, "attachmentId") && isAbsent(content, "caption") &&
        isAbsent(content, "mime")) {
        return std::nullopt;
    }
    MessageMedia media;
    media.attachmentId = optionalText(content, "attachmentId");
    media.caption = optionalText(content, "caption");
    media.mime = optionalText(content, "mime");
    media.width = lenientNumber(content, "width");
    media.height = lenientNumber(content, "height");
    media.size = lenientNumber(content, "size");
    media.durationMs = lenientNumber(content, "durationMs");
    media.thumbAttachmentId = optionalText(content, "thumbAttachmentId");
    media.name = optionalText(content, "name");
    media.mediaGroupId = optionalText(content, "mediaGroupId");
    return media;
}

Json MessageMedia::toContent() const {
    Json object = Json::object();
    putIfSet(object, "attachmentId", attachmentId);
    // An empty caption is stored like a missing one, so it reads back as none.
    if (caption && !caption->isEmpty()) object["caption"] = str(*caption);
    putIfSet(object, "mime", mime);
    putIfSet(object, "width", width);
    putIfSet(object, "height", height);
    putIfSet(object, "size", size);
    putIfSet(object, "durationMs", durationMs);
    putIfSet(object, "thumbAttachmentId", thumbAttachmentId);
    putIfSet(object, "name", name);
    putIfSet(object, "mediaGroupId", mediaGroupId);
    return object;
}

MessageMedia MessageMedia::copyWith(Change<QString> newAttachmentId) const {
    MessageMedia copy = *this;
    // applyTo receives the present id and decides what the copy holds; the other fields are
    // carried over as they are.
    copy.attachmentId = newAttachmentId.applyTo(attachmentId);
    return copy;
}

// PollOption

PollOption PollOption::fromJson(const Json& object) {
    PollOption option;
    // The json_read:: prefix is needed here: inside this struct the plain names `text` and `count`
    // mean its own fields, which hide the functions.
    option.id = json_read::text(object, "id");
    option.idx = json_read::count(object, "idx");
    option.text = json_read::text(object, "text");
    option.count = json_read::count(object, "count");
    return option;
}

Json PollOption::toJson() const {
    Json object = Json::object();
    object["id"] = str(id);
    object["idx"] = idx;
    object["text"] = str(text);
    object["count"] = count;
    return object;
}

PollOption PollOption::copyWith(qint64 newCount) const {
    PollOption copy = *this;
    copy.count = newCount;
    return copy;
}

// PollData

std::optional<PollData> PollData::fromContent(const Json& content) {
    if (!content.is_object() || isAbsent(content, "pollId")) return std::nullopt;
    PollData poll;
    poll.pollId = json_read::text(content, "pollId");
    poll.question = json_read::text(content, "question");
    // Without the key the poll simply has no options; a value of another type throws.
    if (const Json* options = requiredList(content, "options")) {
        for (const Json& element : *options) {
            // Stricter than the reaction list, which skips such elements: one bad option makes the
            // whole poll unreadable instead of showing it with a choice missing.
            if (!element.is_object()) throw JsonReadError("options: element is not an object");
            poll.options.append(PollOption::fromJson(element));
        }
    }
    poll.multi = flag(content, "multi");
    poll.anonymous = flag(content, "anonymous");
    poll.closedAt = pollTime(content, "closedAt");
    if (const Json* ids = requiredList(content, "myOptionIds")) {
        // Ids are kept as text because isChosen compares them with an option's id as strings.
        for (const Json& element : *ids) poll.myOptionIds.append(textForm(element));
    }
    poll.totalVoters = count(content, "totalVoters");
    return poll;
}

Json PollData::toContent() const {
    Json object = Json::object();
    object["pollId"] = str(pollId);
    object["question"] = str(question);
    // Made an array up front so that a poll without options stores [] and not null; the same holds
    // for the ids below.
    Json optionList = Json::array();
    for (const PollOption& option : options) optionList.push_back(option.toJson());
    object["options"] = std::move(optionList);
    object["multi"] = multi;
    object["anonymous"] = anonymous;
    putIfSet(object, "closedAt", closedAt);
    Json ids = Json::array();
    for (const QString& id : myOptionIds) ids.push_back(str(id));
    object["myOptionIds"] = std::move(ids);
    object["totalVoters"] = totalVoters;
    return object;
}

// Counts votes, not people. With two options at 3 and 2 this gives 5, though totalVoters may be 4
// when one person chose both.
qint64 PollData::totalVotes() const {
    qint64 total = 0;
    for (const PollOption& option : options) total += option.count;
    return total;
}

PollData PollData::copyWith(const Changes& changes) const {
    PollData copy = *this;
    // Options and totalVoters are taken over unconditionally, so the caller must fill in both: a
    // default Changes would empty the options and set the voters to 0.
    copy.options = changes.options;
    copy.totalVoters = changes.totalVoters;
    // No list keeps the present choice, whereas an empty list clears it.
    if (changes.myOptionIds) copy.myOptionIds = *changes.myOptionIds;
    copy.closedAt = changes.closedAt.applyTo(closedAt);
    return copy;
}

// LocationData

std::optional<LocationData> LocationData::fromContent(const Json& content) {
    const Json* lat = find(content, "lat");
    const Json* lon = find(content, "lon");
    // Numbers in quotes are refused, so "55.0" as a string gives no location. An integer such as
    // 55 is accepted and becomes 55.0.
    if (!lat || !lon || !lat->is_number() || !lon->is_number()) return std::nullopt;
    LocationData location;
    location.lat = lat->get<double>();
    location.lon = lon->get<double>();
    location.live = flag(content, "live");
    location.expiresAt = locationTime(content, "expiresAt");
    location.updatedAt = locationTime(content, "updatedAt");
    return location;
}

Json LocationData::toContent() const {
    Json object = Json::object();
    // Reals keep a fraction part ("55.0") in the stored form.
    object["lat"] = lat;
    object["lon"] = lon;
    // Written only when true; a fixed location has no "live" key.
    if (live) object["live"] = true;
    putIfSet(object, "expiresAt", expiresAt);
    putIfSet(object, "updatedAt", updatedAt);
    return object;
}

bool LocationData::isLiveActive(DateTime now) const {
    // The end itself no longer counts: with expiresAt equal to `now` the result is false. A live
    // location without an end is not active either.
    return live && expiresAt && *expiresAt > now;
}

LocationData LocationData::copyWith(const Changes& changes) const {
    LocationData copy = *this;
    copy.lat = changes.lat;
    copy.lon = changes.lon;
    copy.live = changes.live;
    // Assigned directly, so leaving updatedAt unset in the changes clears it. Position and `live`
    // are overwritten too; only expiresAt can depend on its old value.
    copy.updatedAt = changes.updatedAt;
    copy.expiresAt = changes.expiresAt.applyTo(expiresAt);
    return copy;
}

// CallData

std::optional<CallData> CallData::fromContent(const Json& content) {
    if (isAbsent(content, "callId")) return std::nullopt;
    CallData call;
    call.callId = json_read::text(content, "callId");
    call.video = flag(content, "video");
    // A call stored without a status counts as ended, which is also the field's default.
    call.status = json_read::text(content, "status", QStringLiteral("ended"));
    call.durationMs = optionalNumber(content, "durationMs");
    return call;
}

Json CallData::toContent() const {
    Json object = Json::object();
    // A fixed marker with no field behind it. It also makes SystemEventData::fromContent accept
    // this content, so code that tells the two apart has to test for a call first.
    object["event"] = "call";
    object["callId"] = str(callId);
    object["video"] = video;
    object["status"] = str(status);
    putIfSet(object, "durationMs", durationMs);
    return object;
}

// SystemEventData

std::optional<SystemEventData> SystemEventData::fromContent(const Json& content) {
    if (!content.is_object() || isAbsent(content, "event")) return std::nullopt;
    SystemEventData event;
    event.event = json_read::text(content, "event");
    // The actor may be missing and is then the empty string, so users of actorId must expect that;
    // a missing target stays unset instead.
    event.actorId = json_read::text(content, "actorId", QStringLiteral(""));
    event.targetId = optionalText(content, "targetId");
    event.title = optionalText(content, "title");
    return event;
}

Json SystemEventData::toContent() const {
    Json object = Json::object();
    object["event"] = str(event);
    object["actorId"] = str(actorId);
    putIfSet(object, "targetId", targetId);
    putIfSet(object, "title", title);
    return object;
}

// LinkPreview

std::optional<LinkPreview> LinkPreview::fromContent(const Json& content) {
    const Json* value = find(content, "linkPreview");
    if (!value || !value->is_object()) return std::nullopt;
    const QString url = json_read::text(*value, "url");
    // A preview without an address has nothing to open, so it is dropped even if it has a title or
    // an image.
    if (url.isEmpty()) return std::nullopt;
    LinkPreview preview;
    preview.url = url;
    preview.title = optionalText(*value, "title");
    preview.description = optionalText(*value, "description");
    preview.image = optionalText(*value, "image");
    preview.siteName = optionalText(*value, "siteName");
    return preview;
}

// Gives the inner object only. fromContent finds it again once it has been placed under
// "linkPreview".
Json LinkPreview::toContent() const {
    Json object = Json::object();
    object["url"] = str(url);
    putIfSet(object, "title", title);
    putIfSet(object, "description", description);
    putIfSet(object, "image", image);
    putIfSet(object, "siteName", siteName);
    return object;
}

// ForwardInfo

std::optional<ForwardInfo> ForwardInfo::fromContent(const Json& content) {
    const Json* value = find(content, "forwardedFrom");
    if (!value || !value->is_object()) return std::nullopt;
    const QString senderId = json_read::text(*value, "senderId");
    // The sender is what identifies the origin. A missing name is tolerated below and becomes the
    // empty string.
    if (senderId.isEmpty()) return std::nullopt;
    ForwardInfo origin;
    origin.senderId = senderId;
    origin.senderName = json_read::text(*value, "senderName", QStringLiteral(""));
    origin.chatId = optionalText(*value, "chatId");
    origin.origSeq = optionalNumber(*value, "origSeq");
    return origin;
}

// The inner object only, to be placed under "forwardedFrom". An empty chatId is left out like an
// unset one.
Json ForwardInfo::toContent() const {
    Json object = Json::object();
    if (chatId && !chatId->isEmpty()) object["chatId"] = str(*chatId);
    object["senderId"] = str(senderId);
    object["senderName"] = str(senderName);
    putIfSet(object, "origSeq", origSeq);
    return object;
}

// MessageReaction

MessageReaction MessageReaction::fromJson(const Json& object) {
    MessageReaction reaction;
    reaction.emoji = json_read::text(object, "emoji", QStringLiteral(""));
    reaction.count = json_read::count(object, "count");
    reaction.mine = flag(object, "mine");
    return reaction;
}

QList<MessageReaction> MessageReaction::listFromJson(const Json& value) {
    QList<MessageReaction> reactions;
    if (!value.is_array()) return reactions;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        // A JsonReadError from here ends the whole list, not just this element; decodeList catches
        // it, other callers have to handle it themselves.
        MessageReaction reaction = fromJson(element);
        // Of counts 0, 2 and -1 only the reaction with 2 survives, so later code can rely on a
        // positive count and an emoji to show.
        if (reaction.emoji.isEmpty() || reaction.count <= 0) continue;
        reactions.append(std::move(reaction));
    }
    return reactions;
}

Json MessageReaction::toJson() const {
    Json object = Json::object();
    object["emoji"] = str(emoji);
    object["count"] = count;
    object["mine"] = mine;
    return object;
}

MessageReaction MessageReaction::copyWith(qint64 newCount, bool newMine) const {
    // Filled by position, so this depends on the fields staying in the order emoji, count, mine. A
    // new count of 0 is kept as it is.
    return MessageReaction{emoji, newCount, newMine};
}

QString MessageReaction::encodeList(const QList<MessageReaction>& reactions) {
    Json array = Json::array();
    // Nothing is filtered on writing: a reaction with count 0 is stored and disappears at the next
    // decodeList. An empty list gives "[]".
    for (const MessageReaction& reaction : reactions) array.push_back(reaction.toJson());
    return QString::fromUtf8(encodeJson(array));
}

QList<MessageReaction> MessageReaction::decodeList(const std::optional<QString>& text) {
    // Nothing stored yet is the ordinary case of a message without reactions, so it is answered
    // before any parsing.
    if (!text || text->isEmpty()) return {};
    const auto value = decodeJson(text->toUtf8());
    if (!value) return {};
    try {
        return listFromJson(*value);
    } catch (const JsonReadError&) {
        // A count of the wrong type in stored data: nothing is repaired, nothing is shown.
        return {};
    }
}

}  // namespace veltro
