/*
 * Offers the mirrors and their latencies to a view as a flat list. The controller pushes both
 * through set, which compares them with the copies held here and picks the smallest notification;
 * data only reads those copies.
 */
#include "mirror_list_model.h"

#include "emby_mine_controller.h"

int MirrorListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index, so a valid parent reports none.
    return parent.isValid() ? 0 : count();
}

QString MirrorListModel::latencyOf(const ServerMirror &mirror) const
{
    return m_latencies.value(mirror.id.value_or(QString()));
}

QVariant MirrorListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerMirror &m = m_mirrors[std::size_t(index.row())];
    switch (role) {
    case MirrorRole:
        return QVariant::fromValue(m);
    case MirrorIdRole:
        return m.id.value_or(QString());
    case RemarkRole:
    case Qt::DisplayRole:
        return m.remark.value_or(QString());
    case AddressRole:
        return EmbyMineController::mirrorAddress(m);
    case IsDefaultRole:
        return m.isDefault.value_or(false);
    case LatencyRole:
        return latencyOf(m);
    default:
        return {};
    }
}

QHash<int, QByteArray> MirrorListModel::roleNames() const
{
    return {{MirrorRole, "mirror"},   {MirrorIdRole, "mirrorId"},   {RemarkRole, "remark"},
            {AddressRole, "address"}, {IsDefaultRole, "isDefault"}, {LatencyRole, "latency"}};
}

void MirrorListModel::set(const std::vector<ServerMirror> &mirrors, const QHash<QString, QString> &latencies)
{
    // Rows and latencies are swapped inside one reset, so a view never pairs new mirrors with old
    // values. countChanged follows only when the number differs; an edited remark resets without
    // it.
    if (mirrors != m_mirrors) {
        const int before = count();
        beginResetModel();
        m_mirrors = mirrors;
        m_latencies = latencies;
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }
    // With the same mirrors, old and new texts are compared by id: a change from "" to "35ms"
    // signals that row's latency alone, which leaves the view's scroll position and delegates
    // intact.
    const QHash<QString, QString> old = std::exchange(m_latencies, latencies);
    for (int row = 0; row < count(); ++row) {
        const QString id = m_mirrors[std::size_t(row)].id.value_or(QString());
        if (old.value(id) != m_latencies.value(id))
            Q_EMIT dataChanged(index(row), index(row), {LatencyRole});
    }
}
