#include "track_menu_model.h"

#include <algorithm>

TrackMenuModel::TrackMenuModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TrackMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrackMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TrackMenuRow &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case TitleRole:
        return row.title;
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackMenuModel::roleNames() const
{
    return {{LabelRole, "label"}, {TitleRole, "title"}, {ValueRole, "value"}};
}

void TrackMenuModel::setRows(std::vector<TrackMenuRow> rows)
{
    const int before = count();
    const int after = int(rows.size());
    const int kept = std::min(before, after);
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(std::size_t(after));
        endRemoveRows();
    }
    for (int i = 0; i < kept; ++i) {
        if (m_rows[std::size_t(i)] == rows[std::size_t(i)])
            continue;
        m_rows[std::size_t(i)] = rows[std::size_t(i)];
        Q_EMIT dataChanged(index(i), index(i));
    }
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows.insert(m_rows.end(), rows.begin() + before, rows.end());
        endInsertRows();
    }
    if (after != before)
        Q_EMIT countChanged();
}
