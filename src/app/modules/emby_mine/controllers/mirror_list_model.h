#pragma once

#include "models/server.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The current server's mirrors as the mirror page lists them: one row per mirror, with the
// latency last measured for its id ("" when none).
class MirrorListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by EmbyMineController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        MirrorRole = Qt::UserRole,
        MirrorIdRole,
        RemarkRole,
        AddressRole,
        IsDefaultRole,
        LatencyRole,
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_mirrors.size()); }
    Q_SIGNAL void countChanged();

    // A changed list resets the rows; the same list with other latencies changes only the
    // rows whose latency differs.
    void set(const std::vector<ServerMirror> &mirrors, const QHash<QString, QString> &latencies);

private:
    QString latencyOf(const ServerMirror &mirror) const;

    std::vector<ServerMirror> m_mirrors;
    QHash<QString, QString> m_latencies;
};
