#pragma once

#include "models/emby_item.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// A list of library items for the views. A card's delegate declares the roles it shows,
// computed here from the item: `portraitImage` and `landscapeImage` (the addresses before a
// width is put in), `yearText`, `landscapeTitle`, `landscapeSubtitle`, `rating`,
// `playedFraction` and `unplayedCount` (-1 when not shown) and `played`; the `item` role is
// the EmbyItem a tap hands on.
//
// Controllers own theirs; a view makes one over a record's list of items with
// `ItemListModel { records: library.Children }`.
class ItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(std::vector<EmbyItem> records READ items WRITE setItems NOTIFY recordsChanged)

public:
    enum Roles {
        ItemRole = Qt::UserRole,
        ItemIdRole,
        NameRole,
        TypeRole,
        PortraitImageRole,
        LandscapeImageRole,
        YearTextRole,
        LandscapeTitleRole,
        LandscapeSubtitleRole,
        RatingRole,
        PlayedFractionRole,
        UnplayedCountRole,
        PlayedRole,
    };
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
    Q_SIGNAL void recordsChanged();

    // The item at `row` (its `item` role), for a part that sizes itself on the first row;
    // an empty item outside the list.
    Q_INVOKABLE EmbyItem get(int row) const;
    // The ids of the rows in order ("" for an item without one).
    QStringList ids() const;

protected:
    // A card's role of `item`: every role but the item's own fields.
    static QVariant cardData(const EmbyItem &item, int role);

private:
    const EmbyItem *itemAt(int row) const;

    std::vector<EmbyItem> m_items;
};
