/*
 * Maps message kinds to their text forms and back through one constant table. The functions from
 * kind to text pick a column of the row found by `textsOf`; the reverse lookups scan the rows in
 * order and take the first match.
 */
#include "core/data/message_kind.h"

#include <array>

namespace veltro::message_kind {

namespace {

// Each kind's text form in every field that carries it, one row per kind.
struct KindTexts {
    MessageKind kind;
    const char* wire;
    const char* notice;  // "" where a kind is never announced
    const char* word;    // UTF-8
    const char* listWord;
};

// Row order matters: the first row is what `textsOf` falls back to, and photo before video makes
// "media" read back as photo. A new kind needs a row here and a larger array size, or it would be
// written as "text".
constexpr std::array<KindTexts, 10> kinds{{
    {MessageKind::text, "text", "text", "", ""},
    {MessageKind::photo, "photo", "media", "Фото", "Фото"},
    {MessageKind::video, "video", "media", "Видео", "Видео"},
    {MessageKind::file, "file", "file", "Файл", "Файл"},
    {MessageKind::voice, "voice", "voice", "Голосовое сообщение", "Голосовое"},
    {MessageKind::videoNote, "video_note", "video_note", "Видеосообщение", "Видео-сообщение"},
    {MessageKind::location, "location", "location", "Геопозиция", "Геопозиция"},
    {MessageKind::call, "call", "call", "Звонок", "Звонок"},
    {MessageKind::poll, "poll", "poll", "Опрос", "Опрос"},
    {MessageKind::system, "system", "", "", ""},
}};

const KindTexts& textsOf(MessageKind kind) {
    for (const KindTexts& row : kinds) {
        if (row.kind == kind) return row;
    }
    // Reached only for a kind without a row; it then takes the texts of `text`.
    return kinds.front();
}

}  // namespace

QString wire(MessageKind kind) {
    return QString::fromLatin1(textsOf(kind).wire);
}

std::optional<MessageKind> fromWire(const QString& name) {
    for (const KindTexts& row : kinds) {
        if (name == QLatin1String(row.wire)) return row.kind;
    }
    return std::nullopt;
}

// A missing name and an unknown one end alike: "avatar" gives `text`, so callers cannot tell it
// from a real text message.
MessageKind parse(const std::optional<QString>& name) {
    return name ? fromWire(*name).value_or(MessageKind::text) : MessageKind::text;
}

QString noticeWord(MessageKind kind) {
    return QString::fromLatin1(textsOf(kind).notice);
}

std::optional<MessageKind> fromNoticeWord(const QString& word) {
    // The system row has an empty notice word, so without this test "" would match it and give
    // `system`.
    if (word.isEmpty()) return std::nullopt;
    // The first row of a word wins: "media" stands for photo and video alike.
    for (const KindTexts& row : kinds) {
        if (word == QLatin1String(row.notice)) return row.kind;
    }
    return std::nullopt;
}

QString word(MessageKind kind) {
    return QString::fromUtf8(textsOf(kind).word);
}

QString listWord(MessageKind kind) {
    return QString::fromUtf8(textsOf(kind).listWord);
}

// Kept apart from the table: a new kind that carries media must be added here too, since the
// default answers false.
bool isMedia(MessageKind kind) {
    switch (kind) {
        case MessageKind::photo:
        case MessageKind::video:
        case MessageKind::file:
        case MessageKind::voice:
        case MessageKind::videoNote:
            return true;
        default:
            return false;
    }
}

}  // namespace veltro::message_kind
