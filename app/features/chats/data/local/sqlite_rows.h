#pragma once

// Typed records in which rows travel between the tables and the store: per table a row record
// (one complete row) and a partial row (each column absent or present), both generated from
// the table's column list so that they cannot drift from the schema.

#include "features/chats/data/local/sqlite_connection.h"
#include "features/chats/data/local/sqlite_schema.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veltro {

// A partial row was refused before it reached SQLite; the message lists every failing field.
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

template <SqlType T, bool Nullable>
struct FieldTypeOf;
template <>
struct FieldTypeOf<SqlType::Text, false> {
    using type = QString;
};
template <>
struct FieldTypeOf<SqlType::Text, true> {
    using type = std::optional<QString>;
};
template <>
struct FieldTypeOf<SqlType::Integer, false> {
    using type = qint64;
};
template <>
struct FieldTypeOf<SqlType::Integer, true> {
    using type = std::optional<qint64>;
};
template <>
struct FieldTypeOf<SqlType::Boolean, false> {
    using type = bool;
};

// One member of a partial row: absent, or present with a value (which is an optional for a
// NULL-able column, so that a present NULL differs from an absent column).
template <typename T>
struct ColumnValue {
    bool present = false;
    T value{};

    ColumnValue() = default;
    ColumnValue(T v) : present(true), value(std::move(v)) {}  // NOLINT: implicit on purpose
    static ColumnValue absent() { return {}; }
};

// Conversions between field values and bound statement values.
namespace sqlrow {

inline SqlValue toSql(const QString& v) {
    return v;
}
inline SqlValue toSql(qint64 v) {
    return v;
}
inline SqlValue toSql(bool v) {
    return qint64{v ? 1 : 0};
}
template <typename T>
SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue{};
}

template <typename T>
bool isNull(const T&) {
    return false;
}
template <typename T>
bool isNull(const std::optional<T>& v) {
    return !v.has_value();
}

[[noreturn]] void nullInNotNull(const char* table, const char* column);

// Reads result column `index` into a field; a missing column or a NULL in a NOT NULL column
// is a fault of the caller's query or of the file.
void read(const SqliteStatement& s, int index, const char* table, const char* column, QString& out);
void read(const SqliteStatement& s, int index, const char* table, const char* column,
          std::optional<QString>& out);
void read(const SqliteStatement& s, int index, const char* table, const char* column, qint64& out);
void read(const SqliteStatement& s, int index, const char* table, const char* column,
          std::optional<qint64>& out);
void read(const SqliteStatement& s, int index, const char* table, const char* column, bool& out);

QString describe(const QString& v);
QString describe(qint64 v);
QString describe(bool v);
template <typename T>
QString describe(const std::optional<T>& v) {
    return v ? describe(*v) : QStringLiteral("null");
}
template <typename T>
QString describe(const ColumnValue<T>& v) {
    return v.present ? QStringLiteral("Value(%1)").arg(describe(v.value))
                     : QStringLiteral("Value.absent()");
}

std::string jsonOf(const std::vector<std::pair<const char*, SqlValue>>& fields,
                   const std::vector<bool>& booleans);

}  // namespace sqlrow

// Ordered column map: SQL name to bound value.
using ColumnMap = std::vector<std::pair<const char*, SqlValue>>;

#define VELTRO_ROW_FIELD(field, sql, kind, nullable, dflt) \
    FieldTypeOf<SqlType::kind, nullable>::type field{};
#define VELTRO_COMPANION_FIELD(field, sql, kind, nullable, dflt) \
    ColumnValue<FieldTypeOf<SqlType::kind, nullable>::type> field{};
#define VELTRO_VISIT_FIELD(field, sql, kind, nullable, dflt) v(#field, sql, field);

#define VELTRO_DECLARE_ROW(Row, Companion, COLUMNS, tableFn)        \
    struct Row {                                                    \
        static constexpr const char* kName = #Row;                  \
        static const TableDef& table() { return tableFn(); }        \
        COLUMNS(VELTRO_ROW_FIELD)                                   \
        template <typename V>                                       \
        void visit(V&& v) const {                                   \
            COLUMNS(VELTRO_VISIT_FIELD)                             \
        }                                                           \
        template <typename V>                                       \
        void visit(V&& v) {                                         \
            COLUMNS(VELTRO_VISIT_FIELD)                             \
        }                                                           \
        friend bool operator==(const Row&, const Row&) = default;   \
    };                                                              \
    struct Companion {                                              \
        static constexpr const char* kName = #Companion;            \
        static const TableDef& table() { return tableFn(); }        \
        COLUMNS(VELTRO_COMPANION_FIELD)                             \
        /* SQLite's rowid: never read or written by this system. */ \
        ColumnValue<qint64> rowid{};                                \
        template <typename V>                                       \
        void visit(V&& v) const {                                   \
            COLUMNS(VELTRO_VISIT_FIELD)                             \
        }                                                           \
    };

VELTRO_DECLARE_ROW(ChatRow, ChatsCompanion, VELTRO_CHATS_COLUMNS, chatsTable)
VELTRO_DECLARE_ROW(MessageRow, MessagesCompanion, VELTRO_MESSAGES_COLUMNS, messagesTable)
VELTRO_DECLARE_ROW(OutboxData, OutboxCompanion, VELTRO_OUTBOX_COLUMNS, outboxTable)
VELTRO_DECLARE_ROW(MediaLocalRow, MediaLocalCompanion, VELTRO_MEDIA_LOCAL_COLUMNS, mediaLocalTable)
VELTRO_DECLARE_ROW(DraftRow, DraftsCompanion, VELTRO_DRAFTS_COLUMNS, draftsTable)
VELTRO_DECLARE_ROW(SyncStateRow, SyncStateCompanion, VELTRO_SYNC_STATE_COLUMNS, syncStateTable)

#undef VELTRO_DECLARE_ROW

// ---- Row records --------------------------------------------------------------------------

// Column map of a row record: every column, except NULLs of NULL-able columns.
template <typename Row>
ColumnMap toColumns(const Row& row) {
    ColumnMap map;
    row.visit([&](const char*, const char* sql, const auto& value) {
        if (!sqlrow::isNull(value)) map.emplace_back(sql, sqlrow::toSql(value));
    });
    return map;
}

// JSON object with one key per field, in column order. Diagnostics only.
template <typename Row>
std::string toJson(const Row& row) {
    std::vector<std::pair<const char*, SqlValue>> fields;
    std::vector<bool> booleans;
    row.visit([&](const char* field, const char*, const auto& value) {
        fields.emplace_back(field, sqlrow::toSql(value));
        booleans.push_back(std::is_same_v<std::decay_t<decltype(value)>, bool>);
    });
    return sqlrow::jsonOf(fields, booleans);
}

// "Name(field: value, ...)", for diagnostics; a partial row shows each member as present
// with its value or as absent, and its rowid last.
template <typename Record>
QString toText(const Record& record) {
    QStringList parts;
    record.visit([&](const char* field, const char*, const auto& value) {
        parts << QStringLiteral("%1: %2").arg(QLatin1String(field), sqlrow::describe(value));
    });
    if constexpr (requires { record.rowid; }) {
        parts << QStringLiteral("rowid: %1").arg(sqlrow::describe(record.rowid));
    }
    return QLatin1String(Record::kName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

template <typename Row>
size_t rowHash(const Row& row, size_t seed = 0) {
    QtPrivate::QHashCombine combine;
    row.visit([&](const char*, const char*, const auto& value) {
        if constexpr (requires { value.has_value(); }) {
            seed = combine(seed, value.has_value());
            if (value) seed = combine(seed, *value);
        } else {
            seed = combine(seed, value);
        }
    });
    return seed;
}

// Reads result rows of one statement into row records. The result columns are looked up by
// name ("prefix.column" when a table prefix is given) once, at construction.
template <typename Row>
class RowReader {
public:
    explicit RowReader(const SqliteStatement& statement, const QByteArray& tablePrefix = {}) {
        Row probe;
        probe.visit([&](const char*, const char* sql, const auto&) {
            const QByteArray name =
                tablePrefix.isEmpty() ? QByteArray(sql) : tablePrefix + '.' + sql;
            indices_.push_back(statement.columnIndex(name));
        });
    }

    Row read(const SqliteStatement& statement) const {
        Row row;
        std::size_t i = 0;
        row.visit([&](const char*, const char* sql, auto& value) {
            sqlrow::read(statement, indices_[i++], Row::table().name, sql, value);
        });
        return row;
    }

private:
    std::vector<int> indices_;
};

// The row reader `map` for one result row.
template <typename Row>
Row mapRow(const SqliteStatement& statement, const QByteArray& tablePrefix = {}) {
    return RowReader<Row>(statement, tablePrefix).read(statement);
}

// ---- Partial rows -------------------------------------------------------------------------

// Column map of a partial row: each present member (a present null as SQL NULL); `rowid`
// never. A present null for a NOT NULL column is refused here too.
template <typename Companion>
ColumnMap toColumns(const Companion& row) requires requires {
    row.rowid;
}
{
    ColumnMap map;
    row.visit([&](const char* field, const char* sql, const auto& member) {
        if (!member.present) return;
        if (sqlrow::isNull(member.value) && !Companion::table().column(sql)->nullable) {
            throw InvalidDataError(
                QStringLiteral("%1: null in a non-nullable column").arg(QLatin1String(field)));
        }
        map.emplace_back(sql, sqlrow::toSql(member.value));
    });
    return map;
}

// Checks a partial row before a write; refuses it with every failure listed. An insert
// (also an insert-or-update) needs every column that has neither NULL nor a default.
template <typename Companion>
void validateIntegrity(const Companion& row, bool isInserting) {
    QStringList failures;
    // Members are visited in the table's declared column order.
    const std::vector<ColumnDef>& columns = Companion::table().columns;
    std::size_t index = 0;
    row.visit([&](const char* field, const char*, const auto& member) {
        const ColumnDef& column = columns[index++];
        if (member.present) {
            if (sqlrow::isNull(member.value) && !column.nullable) {
                failures << QStringLiteral("%1: null in a non-nullable column")
                                .arg(QLatin1String(field));
            }
        } else if (isInserting && column.requiredOnInsert()) {
            failures << QStringLiteral("%1: missing").arg(QLatin1String(field));
        }
    });
    if (!failures.isEmpty()) {
        throw InvalidDataError(
            QStringLiteral("invalid data for %1: %2")
                .arg(QLatin1String(Companion::table().name), failures.join(QStringLiteral("; "))));
    }
}

}  // namespace veltro
