#include "server_list_model.h"

#include "home_controller.h"

namespace {

QVariant text(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_servers.size()))
        return {};
    const Server &s = m_servers[std::size_t(index.row())];
    switch (role) {
    case ServerKeyRole:
        return s.serverKey ? *s.serverKey : encodeServerRemark(s);
    case DisplayNameRole:
        return HomeController::getDisplayName(s);
    case IdRole:
        return text(s.id);
    case NameRole:
        return text(s.name);
    case VersionRole:
        return text(s.version);
    case RemarkRole:
        return text(s.remark);
    case SchemeRole:
        return text(s.scheme);
    case HostRole:
        return text(s.host);
    case PortRole:
        return s.port ? QVariant(*s.port) : QVariant();
    case UsernameRole:
        return text(s.username);
    case UserIdRole:
        return text(s.userId);
    case LogoRole:
        return text(s.logo);
    case ImageTagRole:
        return text(s.imageTag);
    case AddressRole:
        return HomeController::addressText(s);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{ServerKeyRole, "serverKey"}, {DisplayNameRole, "displayName"}, {IdRole, "id"},
            {NameRole, "name"},           {VersionRole, "version"},         {RemarkRole, "remark"},
            {SchemeRole, "scheme"},       {HostRole, "host"},               {PortRole, "port"},
            {UsernameRole, "username"},   {UserIdRole, "userId"},           {LogoRole, "logo"},
            {ImageTagRole, "imageTag"},   {AddressRole, "address"}};
}

void ServerListModel::setServers(std::vector<Server> servers)
{
    const bool countChanges = servers.size() != m_servers.size();
    beginResetModel();
    m_servers = std::move(servers);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

QVariantMap ServerListModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= int(m_servers.size()))
        return map;
    const QModelIndex at = index(row);
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return map;
}
