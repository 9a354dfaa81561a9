/*
 * Presents discovered devices as a flat list of rows for a view. Rows hold the device entries,
 * while the name and type are read from the renderer object at each query, so they follow its
 * current description. A new list goes through the row replacer, then the surviving rows are
 * announced as changed.
 */
#include "device_list_model.h"

#include "screencast_controller.h"

#include "components/models/row_replace.h"

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_devices.size())
        return {};
    const Device &device = m_devices[std::size_t(index.row())];
    // Null when there is no renderer or it is another type; name and type then come back empty.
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
    // Must be counted before the replacement: going from 3 rows to 5 keeps 3, so rows 0 to 2 are
    // announced.
    const std::size_t kept = std::min(m_devices.size(), std::size_t(devices.size()));
    kv::RowReplacer::replace(*this, m_devices, std::vector<Device>(devices.begin(), devices.end()));
    // A renderer's description can change under the same row: the kept cards read theirs anew.
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(int(kept) - 1));
}
