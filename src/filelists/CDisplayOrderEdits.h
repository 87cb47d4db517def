#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The edits a user makes to a list's display order: moving the selected
// rows up or down one place, removing them, and dropping the rows a test
// rejects. They change the order only, never the records it names.
//
// `selected` holds the selected rows in ascending order and is updated so
// that the selection travels with the moved rows. `pinned` rows at the top
// (the Explorer list's "..") never move, are never removed and never make
// room for a move.
class CDisplayOrderEdits
{
public:
    // Every selected row one place up. Nothing moves when the first selected
    // row is already at the top (or is pinned): a selection moves as a whole
    // or not at all. True when the order changed.
    template <typename T>
    static bool MoveUp(std::vector<T>& order, std::vector<int>& selected, int pinned = 0)
    {
        if (selected.empty() || selected.front() <= pinned || selected.back() >= int(order.size()))
            return false;
        for (int& row : selected) {
            std::swap(order[size_t(row)], order[size_t(row - 1)]);
            --row;
        }
        return true;
    }

    // Every selected row one place down, the lowest first. Pinned rows in
    // the selection stay where they are; nothing moves when the last
    // selected row is the last row.
    template <typename T>
    static bool MoveDown(std::vector<T>& order, std::vector<int>& selected, int pinned = 0)
    {
        const auto firstMovable = std::lower_bound(selected.begin(), selected.end(), pinned);
        if (firstMovable == selected.end() || selected.back() >= int(order.size()) - 1)
            return false;
        for (auto row = selected.end(); row != firstMovable;) {
            --row;
            std::swap(order[size_t(*row)], order[size_t(*row) + 1]);
            ++*row;
        }
        return true;
    }

    // Removes the selected rows (pinned ones stay) and returns the row that
    // takes the focus: the first removed row, or the one before it when that
    // was the last row, kept inside the list; -1 when nothing was removed or
    // the list is empty. `selected` becomes that row alone.
    template <typename T>
    static int Remove(std::vector<T>& order, std::vector<int>& selected, int pinned = 0)
    {
        std::vector<int> rows;
        for (int row : selected) {
            if (row >= pinned && row < int(order.size()))
                rows.push_back(row);
        }
        if (rows.empty())
            return -1;
        const int oldCount = int(order.size());
        EraseRows(order, rows);
        int current = rows.front() == oldCount - 1 ? rows.front() - 1 : rows.front();
        current = std::min(current, int(order.size()) - 1);
        selected.clear();
        if (current >= 0)
            selected.push_back(current);
        return current;
    }

    // Removes the rows from `pinned` on for which `rejects` holds; returns how many.
    template <typename T, typename Test>
    static int RemoveIf(std::vector<T>& order, Test rejects, int pinned = 0)
    {
        std::vector<int> rows;
        for (int row = pinned; row < int(order.size()); ++row) {
            if (rejects(order[size_t(row)]))
                rows.push_back(row);
        }
        EraseRows(order, rows);
        return int(rows.size());
    }

    // Erases the rows (ascending) in one pass.
    template <typename T>
    static void EraseRows(std::vector<T>& order, const std::vector<int>& rows)
    {
        if (rows.empty())
            return;
        size_t write = size_t(rows.front());
        size_t next = 0;
        for (size_t read = write; read < order.size(); ++read) {
            if (next < rows.size() && int(read) == rows[next]) {
                ++next;
                continue;
            }
            order[write++] = std::move(order[read]);
        }
        order.resize(write);
    }

    // Every row's selection toggled.
    static std::vector<int> Inverted(const std::vector<int>& selected, int count)
    {
        std::vector<int> inverted;
        size_t next = 0;
        for (int row = 0; row < count; ++row) {
            if (next < selected.size() && selected[next] == row)
                ++next;
            else
                inverted.push_back(row);
        }
        return inverted;
    }
};
