#pragma once

#include "models/server.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// A list of saved servers as QML sees it: one row per server, in list order. The `server`
// role is the whole record; the others are what the rows show of it.
class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Every row's record in order, for views that keep their own rows (the drag-and-drop list).
    Q_PROPERTY(std::vector<Server> entries READ servers NOTIFY listChanged)

public:
    enum Roles {
        ServerKeyRole = Qt::UserRole,
        DisplayNameRole,
        IdRole,
        NameRole,
        VersionRole,
        RemarkRole,
        SchemeRole,
        HostRole,
        PortRole,
        UsernameRole,
        UserIdRole,
        LogoRole,
        ImageTagRole,
        AddressRole,
        ServerRole,
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_servers.size()); }
    Q_SIGNAL void countChanged();

    const std::vector<Server> &servers() const { return m_servers; }
    // Changes only the rows that differ (removed, inserted, changed), so views keep the
    // delegates of the rest.
    void setServers(std::vector<Server> servers);
    // Once after each setServers that changed anything, when every row is in place.
    Q_SIGNAL void listChanged();

    // The record of a row, for the actions the keyboard views report by index; an empty
    // record when out of range.
    Q_INVOKABLE Server serverAt(int row) const;
    // What the rows show as a server's name: its remark, else its name, else user@host:port.
    Q_INVOKABLE static QString displayName(const Server &server);

private:
    static QString rowKey(const Server &server);

    std::vector<Server> m_servers;
};
