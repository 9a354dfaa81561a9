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
    // `loaded` is false for a row whose item is not in memory (a paged list's dropped page);
    // such a row's other roles are empty.
    enum Roles { ItemRole = Qt::UserRole, ItemIdRole, NameRole, TypeRole, LoadedRole };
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

    // The item at `row` as QML reads it; undefined outside the list.
    Q_INVOKABLE QVariant get(int row) const;
    // The ids of the rows in order ("" for an item without one).
    QStringList ids() const;

protected:
    // The item shown at `row`, or null when the row has none in memory.
    virtual const EmbyItem *itemAt(int row) const;

private:
    std::vector<EmbyItem> m_items;
};
