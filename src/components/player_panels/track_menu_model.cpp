/*
 * Serves a flat list of track menu rows to QML, with setRows() as the way its contents change.
 */
#include "track_menu_model.h"

#include "components/models/row_replace.h"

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
    // Rejects invalid and out-of-range indexes and those of another model, which keeps the vector
    // access below within bounds.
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
    // Taken first because the replacement alters m_rows; countChanged is sent just when the length
    // differs, not when rows merely change.
    const int before = count();
    kv::RowReplacer::replace(*this, m_rows, std::move(rows));
    if (count() != before)
        Q_EMIT countChanged();
}
