#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace veltro {

// A list model over records that each have a unique key, kept in the order `before` defines.
// Two ways in, both giving views the row changes they can follow (never a reset, so views keep
// their delegates, scroll position and selection):
// - `apply` brings the rows to a whole new list with the fewest row changes: removals, then
//   moves (only the rows that left the longest run in unchanged order), then inserts, then
//   dataChanged for rows whose record differs. It costs the length of the list.
// - `upsertRow` / `removeKey` change one record: found by its key and its place in the order
//   (a binary search), moved by one rowsMoved, told by one dataChanged. They cost what changed.
template <class T>
class KeyedListModel : public QAbstractListModel {
public:
    // A record as the rows hold it: models that show parts of one list share its records.
    using Row = std::shared_ptr<const T>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const T& at(int row) const { return *m_rows.at(row); }
    const Row& rowAt(int row) const { return m_rows.at(row); }
    // The shared records in row order (no copy).
    const QList<Row>& rows() const { return m_rows; }
    // The records in row order (a copy: for tests and whole-list consumers).
    QList<T> items() const {
        QList<T> out;
        out.reserve(m_rows.size());
        for (const Row& row : m_rows) out.append(*row);
        return out;
    }
    // The record with that key, or null.
    const T* find(const QString& key) const {
        const auto it = m_byKey.constFind(key);
        return it == m_byKey.constEnd() ? nullptr : it->get();
    }
    // Row of the record with that key, or -1.
    int rowOfKey(const QString& key) const {
        const T* record = find(key);
        if (!record) return -1;
        const auto [first, last] =
            std::equal_range(m_rows.begin(), m_rows.end(), *record, Order{this});
        for (auto it = first; it != last; ++it) {
            if (it->get() == record) return int(it - m_rows.begin());
        }
        return -1;
    }

    void apply(const QList<T>& given) { applyRows(rowsOf(given)); }
    void apply(QList<T>&& given) { applyRows(rowsOf(std::move(given))); }

    void applyRows(QList<Row> given) {
        const QList<Row> next = inOrder(std::move(given));
        QHash<QString, int> nextIndex;
        nextIndex.reserve(next.size());
        for (int i = 0; i < next.size(); ++i) {
            const QString key = keyOf(*next.at(i));
            if (nextIndex.contains(key)) return resetTo(next);
            nextIndex.insert(key, i);
        }
        QHash<QString, int> oldIndex;
        oldIndex.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i) {
            if (oldIndex.contains(keyOf(at(i)))) return resetTo(next);
            oldIndex.insert(keyOf(at(i)), i);
        }
        removeMissing(nextIndex);
        moveSurvivors(nextIndex);
        insertNew(next, oldIndex);
        updateChanged(next, oldIndex);
    }

    // Replaces every row at once (one modelReset).
    void resetTo(const QList<T>& given) { resetTo(rowsOf(given)); }
    void resetTo(QList<Row> given) {
        const QList<Row> next = inOrder(std::move(given));
        beginResetModel();
        m_rows = next;
        m_byKey.clear();
        m_byKey.reserve(next.size());
        for (const Row& row : next) m_byKey.insert(keyOf(*row), row);
        endResetModel();
    }

protected:
    virtual QString keyOf(const T& item) const = 0;
    // Whether a view would show the two records the same way; a false answer costs a dataChanged.
    virtual bool same(const T& a, const T& b) const = 0;
    // Whether `a` comes before `b` in the rows' order (a strict weak order; records it holds
    // equal keep the order they came in).
    virtual bool before(const T& a, const T& b) const = 0;

    // Puts the record where the order wants it: in place of the row with its key (moved when
    // its place changed), or as a new row. Answers its row.
    int upsertRow(const T& record) {
        const QString key = keyOf(record);
        const Row fresh = std::make_shared<const T>(record);
        const int row = rowOfKey(key);
        if (row < 0) {
            const int at = int(std::upper_bound(m_rows.begin(), m_rows.end(), record, Order{this}) -
                               m_rows.begin());
            beginInsertRows(QModelIndex(), at, at);
            m_rows.insert(at, fresh);
            m_byKey.insert(key, fresh);
            endInsertRows();
            return at;
        }
        const bool differs = !same(*m_rows.at(row), record);
        const bool afterPrevious = row == 0 || !before(record, *m_rows.at(row - 1));
        const bool beforeNext = row + 1 == m_rows.size() || !before(*m_rows.at(row + 1), record);
        int to = row;
        if (!afterPrevious || !beforeNext) {
            // Rows [0, row) or (row, end) stay sorted without this one: search only there.
            const auto from = afterPrevious ? m_rows.begin() + row + 1 : m_rows.begin();
            const auto until = afterPrevious ? m_rows.end() : m_rows.begin() + row;
            const int destination =
                int(std::upper_bound(from, until, record, Order{this}) - m_rows.begin());
            to = destination > row ? destination - 1 : destination;
            beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination);
            m_rows.move(row, to);
            m_rows[to] = fresh;
            m_byKey.insert(key, fresh);
            endMoveRows();
        } else {
            m_rows[row] = fresh;
            m_byKey.insert(key, fresh);
        }
        if (differs) emit dataChanged(index(to), index(to));
        return to;
    }

    // Removes the row with that key, when there is one.
    void removeKey(const QString& key) {
        const int row = rowOfKey(key);
        if (row >= 0) removeRowRange(row, row);
    }

    void removeRowRange(int first, int last) {
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row) m_byKey.remove(keyOf(at(row)));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }

    // Tells views that every row may read differently (for example after a change of the user
    // the names are shown for).
    void refreshAllRows() {
        if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }

private:
    static QList<Row> rowsOf(const QList<T>& records) {
        QList<Row> rows;
        rows.reserve(records.size());
        for (const T& record : records) rows.append(std::make_shared<const T>(record));
        return rows;
    }
    static QList<Row> rowsOf(QList<T>&& records) {
        QList<Row> rows;
        rows.reserve(records.size());
        for (T& record : records) rows.append(std::make_shared<const T>(std::move(record)));
        records.clear();
        return rows;
    }

    // Compares records and rows in the model's order, for the standard searches.
    struct Order {
        const KeyedListModel* model;
        bool operator()(const Row& a, const T& b) const { return model->before(*a, b); }
        bool operator()(const T& a, const Row& b) const { return model->before(a, *b); }
    };

    // The list as the rows must hold it: sorted by `before`, equal records in the given order.
    QList<Row> inOrder(QList<Row> given) const {
        const auto order = [this](const Row& a, const Row& b) { return before(*a, *b); };
        if (!std::is_sorted(given.begin(), given.end(), order))
            std::stable_sort(given.begin(), given.end(), order);
        return given;
    }

    void removeMissing(const QHash<QString, int>& nextIndex) {
        int row = int(m_rows.size()) - 1;
        while (row >= 0) {
            if (nextIndex.contains(keyOf(at(row)))) {
                --row;
                continue;
            }
            const int last = row;
            while (row > 0 && !nextIndex.contains(keyOf(at(row - 1)))) --row;
            removeRowRange(row, last);
            --row;
        }
    }

    // Keeps a longest run of survivors that are already in the new relative order and moves each
    // other survivor, in new order, to just after its predecessor among the survivors.
    void moveSurvivors(const QHash<QString, int>& nextIndex) {
        const int n = int(m_rows.size());
        if (n < 2) return;
        std::vector<int> target(n);
        for (int i = 0; i < n; ++i) target[i] = nextIndex.value(keyOf(at(i)));
        const std::vector<bool> stable = longestIncreasingRun(target);
        if (std::all_of(stable.begin(), stable.end(), [](bool s) { return s; })) return;

        std::vector<int> byTarget = target;
        std::sort(byTarget.begin(), byTarget.end());
        std::vector<int> toMove;
        for (int i = 0; i < n; ++i) {
            if (!stable[i]) toMove.push_back(target[i]);
        }
        std::sort(toMove.begin(), toMove.end());
        for (int moving : toMove) {
            const auto it = std::lower_bound(byTarget.begin(), byTarget.end(), moving);
            const int from = int(std::find(target.begin(), target.end(), moving) - target.begin());
            int destination = 0;
            if (it != byTarget.begin()) {
                const int predecessor = *(it - 1);
                destination =
                    int(std::find(target.begin(), target.end(), predecessor) - target.begin()) + 1;
            }
            if (from == destination) continue;
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
            const int to = from < destination ? destination - 1 : destination;
            m_rows.move(from, to);
            const int value = target[from];
            target.erase(target.begin() + from);
            target.insert(target.begin() + to, value);
            endMoveRows();
        }
    }

    void insertNew(const QList<Row>& next, const QHash<QString, int>& oldIndex) {
        int row = 0;
        while (row < next.size()) {
            if (oldIndex.contains(keyOf(*next.at(row)))) {
                ++row;
                continue;
            }
            const int first = row;
            while (row + 1 < next.size() && !oldIndex.contains(keyOf(*next.at(row + 1)))) ++row;
            beginInsertRows(QModelIndex(), first, row);
            if (first == m_rows.size()) {
                m_rows.append(QList<Row>(next.begin() + first, next.begin() + row + 1));
                m_byKey.reserve(m_byKey.size() + row - first + 1);
                for (int i = first; i <= row; ++i) m_byKey.insert(keyOf(*next.at(i)), next.at(i));
            } else {
                for (int i = first; i <= row; ++i) {
                    m_rows.insert(i, next.at(i));
                    m_byKey.insert(keyOf(*next.at(i)), next.at(i));
                }
            }
            endInsertRows();
            ++row;
        }
    }

    void updateChanged(const QList<Row>& next, const QHash<QString, int>& oldIndex) {
        int first = -1;
        const auto flush = [&](int last) {
            if (first >= 0) emit dataChanged(index(first), index(last));
            first = -1;
        };
        // Rows now stand where `next` has them: take its records, telling views of those that
        // read differently.
        std::vector<bool> changed(next.size(), false);
        for (int row = 0; row < next.size(); ++row) {
            const Row& record = next.at(row);
            if (m_rows.at(row) == record) continue;
            const QString key = keyOf(*record);
            if (!oldIndex.contains(key)) continue;
            changed[row] = !same(at(row), *record);
            m_rows[row] = record;
            m_byKey.insert(key, record);
        }
        for (int row = 0; row < next.size(); ++row) {
            if (changed[row] && first < 0) first = row;
            if (!changed[row]) flush(row - 1);
        }
        flush(int(next.size()) - 1);
    }

    // Marks the members of one longest strictly increasing subsequence.
    static std::vector<bool> longestIncreasingRun(const std::vector<int>& values) {
        const int n = int(values.size());
        std::vector<int> tails;  // index into values of the smallest tail per length
        std::vector<int> previous(n, -1);
        for (int i = 0; i < n; ++i) {
            const auto it =
                std::lower_bound(tails.begin(), tails.end(), values[i],
                                 [&values](int index, int value) { return values[index] < value; });
            if (it != tails.begin()) previous[i] = *(it - 1);
            if (it == tails.end()) {
                tails.push_back(i);
            } else {
                *it = i;
            }
        }
        std::vector<bool> member(n, false);
        for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i]) member[i] = true;
        return member;
    }

    QList<Row> m_rows;
    QHash<QString, Row> m_byKey;
};

}  // namespace veltro
