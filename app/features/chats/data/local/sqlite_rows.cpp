/*
 * Moves result cells into typed record fields and renders field values as text for diagnostics.
 * RowReader picks a read overload by the field's type: plain fields reject NULL, optional ones
 * turn it into an empty value. toJson and toText in the header build on jsonOf and describe.
 */
#include "features/chats/data/local/sqlite_rows.h"

#include <nlohmann/json.hpp>

namespace veltro::sqlrow {

namespace {

// RowReader stores the looked-up indices unchecked, so a column missing from the query surfaces
// here, when the first row is read.
void requireColumn(int index, const char* table, const char* column) {
    if (index < 0) {
        throw SqliteError(0, QStringLiteral("result has no column %1.%2").arg(table, column));
    }
}

}  // namespace

void nullInNotNull(const char* table, const char* column) {
    throw SqliteError(0,
                      QStringLiteral("NULL in the non-nullable column %1.%2").arg(table, column));
}

void read(const SqliteStatement& s, int index, const char* table, const char* column,
          QString& out) {
    requireColumn(index, table, column);
    if (s.isNull(index)) nullInNotNull(table, column);
    out = s.text(index);
}

void read(const SqliteStatement& s, int index, const char* table, const char* column,
          std::optional<QString>& out) {
    requireColumn(index, table, column);
    if (s.isNull(index)) {
        out.reset();
    } else {
        out = s.text(index);
    }
}

void read(const SqliteStatement& s, int index, const char* table, const char* column, qint64& out) {
    requireColumn(index, table, column);
    // Checked before reading because SQLite converts a NULL integer to 0, which would pass for a
    // real value.
    if (s.isNull(index)) nullInNotNull(table, column);
    out = s.integer(index);
}

void read(const SqliteStatement& s, int index, const char* table, const char* column,
          std::optional<qint64>& out) {
    requireColumn(index, table, column);
    if (s.isNull(index)) {
        out.reset();
    } else {
        out = s.integer(index);
    }
}

void read(const SqliteStatement& s, int index, const char* table, const char* column, bool& out) {
    requireColumn(index, table, column);
    if (s.isNull(index)) nullInNotNull(table, column);
    out = s.integer(index) != 0;
}

QString describe(const QString& v) {
    return v;
}
QString describe(qint64 v) {
    return QString::number(v);
}
// Without this overload a bool would convert to qint64 and print as 1 or 0.
QString describe(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Both vectors must be equally long and in the same order. Booleans are bound as integers, so the
// flag tells them apart: 1 prints as true when flagged and as 1 otherwise.
std::string jsonOf(const std::vector<std::pair<const char*, SqlValue>>& fields,
                   const std::vector<bool>& booleans) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& [name, value] = fields[i];
        if (const auto* n = std::get_if<qint64>(&value)) {
            json[name] = booleans[i] ? nlohmann::ordered_json(*n != 0) : nlohmann::ordered_json(*n);
        } else if (const auto* s = std::get_if<QString>(&value)) {
            json[name] = s->toStdString();
        } else {
            json[name] = nullptr;
        }
    }
    return json.dump();
}

}  // namespace veltro::sqlrow
