#pragma once

#include <QModelIndex>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace kv {

// Replaces a list model's rows in place: a row that keeps its place and value is left alone
// and a changed one signals dataChanged, so an open view keeps its delegates; rows past the
// new end are removed and new ones appended. A model befriends RowReplacer, which needs its
// protected insert and remove notifications; a template in place of a common base class
// keeps each model's QML registration its own.
struct RowReplacer
{
    template <typename Model, typename Row>
    static void replace(Model &model, std::vector<Row> &current, std::vector<Row> rows)
    {
        const std::size_t before = current.size();
        const std::size_t after = rows.size();
        if (after < before) {
            model.beginRemoveRows({}, int(after), int(before) - 1);
            current.resize(after);
            model.endRemoveRows();
        }
        for (std::size_t i = 0; i < std::min(before, after); ++i) {
            if (current[i] == rows[i])
                continue;
            current[i] = std::move(rows[i]);
            const QModelIndex at = model.index(int(i));
            Q_EMIT model.dataChanged(at, at);
        }
        if (after > before) {
            model.beginInsertRows({}, int(before), int(after) - 1);
            current.insert(current.end(), std::make_move_iterator(rows.begin() + std::ptrdiff_t(before)),
                           std::make_move_iterator(rows.end()));
            model.endInsertRows();
        }
    }
};

} // namespace kv
