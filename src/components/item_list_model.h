#pragma once

#include "models/emby_item.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// A list of library items for the views: rows, cards and grids bind their delegates to the
// `item` role (the EmbyItem value) and read its fields as item.Name, item.UserData, ...
class ItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { ItemRole = Qt::UserRole, ItemIdRole, NameRole, TypeRole };
    Q_ENUM(Roles)

    explicit ItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<EmbyItem> &items() const { return m_items; }
    // Replaces every row. Rows whose item keeps its place and value are left alone, so
    // delegates of an unchanged list are not rebuilt.
    void setItems(std::vector<EmbyItem> items);
    void append(std::vector<EmbyItem> items);
    void clear();

    int count() const { return rowCount(); }
    Q_SIGNAL void countChanged();

    // The item at `row` as QML reads it (its `item` role); undefined outside the list.
    Q_INVOKABLE QVariant get(int row) const;
    // The ids of the rows in order ("" for an item without one).
    QStringList ids() const;

private:
    const EmbyItem *itemAt(int row) const;

    std::vector<EmbyItem> m_items;
};
