#pragma once

#include "models/device.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The cast screen's cards: one row per device, replaced whole on each discovery event.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Roles { KeyRole = Qt::UserRole, FriendlyNameRole, DeviceTypeRole, SubtitleRole, SupportedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDevices(QList<Device> devices);

private:
    QList<Device> m_devices;
};
