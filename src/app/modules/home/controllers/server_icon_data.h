#pragma once

#include "json/json.h"
#include "models/record_fields.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// clang-format off

#define KV_SERVER_ICON_FIELDS(X)                 \
    /* member type             QML type  name */ \
    X(std::optional<QString>,  QString,  name)   \
    X(std::optional<QString>,  QString,  url)

// clang-format on

// One icon of the icon picker's two sets.
struct ServerIconData
{
    Q_GADGET
    QML_VALUE_TYPE(serverIcon)
    KV_RECORD(ServerIconData, KV_SERVER_ICON_FIELDS)
};

// The "icons" list of an icon file: {"icons": [{"name": .., "url": ..}, ..]}, other keys
// ignored. Throws kv::JsonError when the text is not such an object.
std::vector<ServerIconData> parseServerIcons(const QByteArray &bytes);

// The icons the picker shows: one row per icon, its name and its address ("" when absent).
class ServerIconListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Counts the changes of the list, for cells built by index (at()) to read theirs again.
    Q_PROPERTY(int revision READ revision NOTIFY iconsChanged)

public:
    enum Roles { NameRole = Qt::UserRole, UrlRole };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_icons.size()); }
    Q_SIGNAL void countChanged();
    int revision() const { return m_revision; }
    Q_SIGNAL void iconsChanged();

    const std::vector<ServerIconData> &icons() const { return m_icons; }
    // The icon of a row, for the picker's grid, which builds its cells by index; an empty
    // record when out of range.
    Q_INVOKABLE ServerIconData at(int row) const
    {
        return row >= 0 && row < count() ? m_icons[std::size_t(row)] : ServerIconData{};
    }
    // Resets the model only when the list differs.
    void setIcons(std::vector<ServerIconData> icons);

private:
    std::vector<ServerIconData> m_icons;
    int m_revision{0};
};
