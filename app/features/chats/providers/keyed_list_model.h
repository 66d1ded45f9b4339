#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace veltro {

// A list model over records that each have a unique key. `apply` brings the rows to a new list
// with the fewest row changes a view can see: removals, then moves (only the rows that left the
// longest run in unchanged order), then inserts, then dataChanged for rows whose record differs.
// Views therefore keep their delegates, scroll position and selection across store updates.
template <class T>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    const QList<T>& items() const { return m_items; }
    const T& at(int row) const { return m_items.at(row); }
    // Row of the record with that key, or -1.
    int rowOfKey(const QString& key) const {
        for (int row = 0; row < m_items.size(); ++row) {
            if (keyOf(m_items.at(row)) == key) return row;
        }
        return -1;
    }

    void apply(const QList<T>& next) {
        QHash<QString, int> nextIndex;
        nextIndex.reserve(next.size());
        for (int i = 0; i < next.size(); ++i) {
            if (nextIndex.contains(keyOf(next.at(i)))) return resetTo(next);
            nextIndex.insert(keyOf(next.at(i)), i);
        }
        QHash<QString, int> oldIndex;
        oldIndex.reserve(m_items.size());
        for (int i = 0; i < m_items.size(); ++i) {
            if (oldIndex.contains(keyOf(m_items.at(i)))) return resetTo(next);
            oldIndex.insert(keyOf(m_items.at(i)), i);
        }
        removeMissing(nextIndex);
        moveSurvivors(nextIndex);
        insertNew(next, oldIndex);
        updateChanged(next, oldIndex);
    }

    // Replaces every row at once (one modelReset).
    void resetTo(const QList<T>& next) {
        beginResetModel();
        m_items = next;
        endResetModel();
    }

protected:
    virtual QString keyOf(const T& item) const = 0;
    // Whether a view would show the two records the same way; a false answer costs a dataChanged.
    virtual bool same(const T& a, const T& b) const = 0;

    // Tells views that every row may read differently (for example after a change of the user
    // the names are shown for).
    void refreshAllRows() {
        if (!m_items.isEmpty()) emit dataChanged(index(0), index(int(m_items.size()) - 1));
    }

private:
    void removeMissing(const QHash<QString, int>& nextIndex) {
        int row = int(m_items.size()) - 1;
        while (row >= 0) {
            if (nextIndex.contains(keyOf(m_items.at(row)))) {
                --row;
                continue;
            }
            const int last = row;
            while (row > 0 && !nextIndex.contains(keyOf(m_items.at(row - 1)))) --row;
            beginRemoveRows(QModelIndex(), row, last);
            m_items.remove(row, last - row + 1);
            endRemoveRows();
            --row;
        }
    }

    // Keeps a longest run of survivors that are already in the new relative order and moves each
    // other survivor, in new order, to just after its predecessor among the survivors.
    void moveSurvivors(const QHash<QString, int>& nextIndex) {
        const int n = int(m_items.size());
        if (n < 2) return;
        std::vector<int> target(n);
        for (int i = 0; i < n; ++i) target[i] = nextIndex.value(keyOf(m_items.at(i)));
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
            m_items.move(from, to);
            const int value = target[from];
            target.erase(target.begin() + from);
            target.insert(target.begin() + to, value);
            endMoveRows();
        }
    }

    void insertNew(const QList<T>& next, const QHash<QString, int>& oldIndex) {
        int row = 0;
        while (row < next.size()) {
            if (oldIndex.contains(keyOf(next.at(row)))) {
                ++row;
                continue;
            }
            const int first = row;
            while (row + 1 < next.size() && !oldIndex.contains(keyOf(next.at(row + 1)))) ++row;
            beginInsertRows(QModelIndex(), first, row);
            for (int i = first; i <= row; ++i) m_items.insert(i, next.at(i));
            endInsertRows();
            ++row;
        }
    }

    void updateChanged(const QList<T>& next, const QHash<QString, int>& oldIndex) {
        int first = -1;
        const auto flush = [&](int last) {
            if (first >= 0) emit dataChanged(index(first), index(last));
            first = -1;
        };
        std::vector<bool> changed(next.size(), false);
        for (int row = 0; row < next.size(); ++row) {
            changed[row] =
                oldIndex.contains(keyOf(next.at(row))) && !same(m_items.at(row), next.at(row));
        }
        // Rows now stand where `next` has them: take its records whole (shared, not copied).
        m_items = next;
        for (int row = 0; row < next.size(); ++row) {
            if (changed[row] && first < 0) first = row;
            if (!changed[row]) flush(row - 1);
        }
        flush(int(next.size()) - 1);
    }

    // Marks the members of one longest strictly increasing subsequence.
    static std::vector<bool> longestIncreasingRun(const std::vector<int>& values) {
        const int n = int(values.size());
        std::vector<int> tails;          // index into values of the smallest tail per length
        std::vector<int> previous(n, -1);
        for (int i = 0; i < n; ++i) {
            const auto it = std::lower_bound(
                tails.begin(), tails.end(), values[i],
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

    QList<T> m_items;
};

}  // namespace veltro
