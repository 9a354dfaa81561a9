#pragma once

#include "models/device.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kv {
struct RowReplacer;
}

// The cast screen's cards: one row per device. Each discovery event replaces the rows in
// place, so the cards of devices found before stay (a card does not go from under the
// pointer) and only their texts are read again.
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
    friend struct kv::RowReplacer;
    std::vector<Device> m_devices;
};
