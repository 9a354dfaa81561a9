/*
 * Serves a selector's options to QML as model roles and as whole string lists, both read from
 * m_rows. Rows change through setRows, whose rowsReplaced signal makes bindings on the lists read
 * them again.
 */
#include "components/models/select_option_model.h"

#include "components/models/row_replace.h"

SelectOptionModel::SelectOptionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SelectOptionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SelectOptionModel::data(const QModelIndex &index, int role) const
{
    // Also turns away an index of another model or past the last row, which keeps the unchecked
    // lookup below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Select &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle.value_or(QString());
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}

QHash<int, QByteArray> SelectOptionModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ValueRole, "value"}};
}

void SelectOptionModel::setRows(std::vector<Select> rows)
{
    if (rows == m_rows)
        return;
    // Read before the replace resizes m_rows: going from 3 rows to 5 emits countChanged, while 3
    // rows for 3 others does not.
    const int before = count();
    kv::RowReplacer::replace(*this, m_rows, std::move(rows));
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT rowsReplaced();
}

QStringList SelectOptionModel::titles() const
{
    QStringList out;
    for (const Select &row : m_rows)
        out << row.title;
    return out;
}

QStringList SelectOptionModel::subtitles() const
{
    QStringList out;
    // A row without a subtitle still adds an entry, so position i means the same row in all three
    // lists.
    for (const Select &row : m_rows)
        out << row.subtitle.value_or(QString());
    return out;
}

QStringList SelectOptionModel::values() const
{
    QStringList out;
    for (const Select &row : m_rows)
        out << row.value;
    return out;
}
