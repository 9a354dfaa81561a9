/*
 * Turns the bytes of an icon file into records and serves them to QML as a flat list. New records
 * go in through setIcons, which replaces the rows in one reset and raises the revision, so that
 * cells reading by index through at() know when to read again.
 */
#include "server_icon_data.h"

std::vector<ServerIconData> parseServerIcons(const QByteArray &bytes)
{
    const kv::Json json = kv::parse(bytes);
    if (!json.is_object())
        throw kv::JsonError(std::string("expected an object, got ") + kv::typeName(json));
    const auto icons = json.find("icons");
    if (icons == json.end())
        throw kv::JsonError("no \"icons\" list");
    return kv::fromJson<std::vector<ServerIconData>>(*icons);
}

int ServerIconListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ServerIconListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerIconData &icon = m_icons[std::size_t(index.row())];
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return icon.name.value_or(QString());
    case UrlRole:
        return icon.url.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerIconListModel::roleNames() const
{
    return {{NameRole, "name"}, {UrlRole, "url"}};
}

void ServerIconListModel::setIcons(std::vector<ServerIconData> icons)
{
    if (icons == m_icons)
        return;
    // Taken before the move overwrites m_icons. Replacing three icons with three others raises the
    // revision but leaves countChanged unsent.
    const int before = count();
    beginResetModel();
    m_icons = std::move(icons);
    endResetModel();
    ++m_revision;
    Q_EMIT iconsChanged();
    if (count() != before)
        Q_EMIT countChanged();
}
