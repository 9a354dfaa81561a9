/*
 * Presents a vector of servers to QML as a flat list whose cells are computed on request from the
 * stored records. Tick state is not held here: the callback passed to the constructor is asked
 * each time, so whoever changes its answers has to call ticksChanged() afterwards. setServers()
 * resets the model for a different list and merely refreshes the ticks for an equal one.
 */
#include "server_check_model.h"

#include "util/address.h"

ServerCheckModel::ServerCheckModel(Ticked ticked, QObject *parent)
    : QAbstractListModel(parent)
    , m_ticked(std::move(ticked))
{}

int ServerCheckModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QString ServerCheckModel::addressOf(const Server &server)
{
    return ::addressOf(server.scheme.value_or(QStringLiteral("null")), server.host.value_or(QStringLiteral("null")),
                       server.port);
}

QString ServerCheckModel::keyOf(const Server &server)
{
    // value_or() evaluates its argument first, so encodeServerRemark() runs even for a server that
    // already has a key.
    return server.serverKey.value_or(encodeServerRemark(server));
}

QVariant ServerCheckModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Server &server = m_servers[std::size_t(index.row())];
    switch (role) {
    case RemarkRole:
    case Qt::DisplayRole:
        return server.remark.value_or(QString());
    case AddressRole:
        return addressOf(server);
    case ServerKeyRole:
        return keyOf(server);
    case TickedRole:
        return m_ticked(index.row(), server);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerCheckModel::roleNames() const
{
    return {{RemarkRole, "remark"}, {AddressRole, "address"}, {ServerKeyRole, "serverKey"}, {TickedRole, "ticked"}};
}

void ServerCheckModel::setServers(std::vector<Server> servers)
{
    if (servers == m_servers) {
        ticksChanged();
        return;
    }
    const int before = count();
    beginResetModel();
    m_servers = std::move(servers);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void ServerCheckModel::ticksChanged()
{
    // An empty list has no first or last row to build the range from.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {TickedRole});
}
