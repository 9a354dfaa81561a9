#include "device_list_model.h"

#include "screencast_controller.h"

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return {};
    const Device &device = m_devices.at(index.row());
    const auto *object = qobject_cast<DlnaDevice *>(device.renderer.data());
    switch (role) {
    case KeyRole:
        return device.url;
    case FriendlyNameRole:
        return object ? object->friendlyName() : QString();
    case DeviceTypeRole:
        return object ? object->deviceType() : QString();
    case SubtitleRole:
        return ScreencastController::subtitleOf(device);
    case SupportedRole:
        return ScreencastController::isSupported(ScreencastController::subtitleOf(device));
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{KeyRole, "key"},
            {FriendlyNameRole, "friendlyName"},
            {DeviceTypeRole, "deviceType"},
            {SubtitleRole, "subtitle"},
            {SupportedRole, "supported"}};
}

void DeviceListModel::setDevices(QList<Device> devices)
{
    beginResetModel();
    m_devices = std::move(devices);
    endResetModel();
}
