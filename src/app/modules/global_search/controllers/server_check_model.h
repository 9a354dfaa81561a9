#pragma once

#include "models/server.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The rows of a server tick-box dialog: each server's remark ("" when absent), its address
// scheme://host:port, its serverKey, and whether its box is ticked.
class ServerCheckModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by GlobalSearchController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { RemarkRole = Qt::UserRole, AddressRole, ServerKeyRole, TickedRole };
    Q_ENUM(Roles)

    // Whether the row at `row`, of that server, is ticked.
    using Ticked = std::function<bool(int row, const Server &server)>;

    explicit ServerCheckModel(Ticked ticked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_servers.size()); }
    Q_SIGNAL void countChanged();

    const std::vector<Server> &servers() const { return m_servers; }
    void setServers(std::vector<Server> servers);
    // The ticks were changed: every row's tick is read again.
    void ticksChanged();

    static QString addressOf(const Server &server);
    static QString keyOf(const Server &server);

private:
    Ticked m_ticked;
    std::vector<Server> m_servers;
};
