/*
 * Keeps a flat vector of library items and presents it to views as rows with named roles. Reads go
 * through data(), which answers the item's own fields directly and passes other roles to
 * cardData(), where the mediacard helpers compute them from the item on every call. Writes go
 * through setItems(), append() and clear(), which pair each change of the vector with the model
 * signal views need, then announce the new count and records.
 */
#include "item_list_model.h"

#include "components/cards/media_card_info.h"
#include "i18n/translations.h"

ItemListModel::ItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // The year's "None" and the landscape subtitle (its year) are translated texts.
    connect(&kv::Translations::instance(), &kv::Translations::retranslated, this, [this] {
        // An empty list has no last row: index(-1) would be invalid, so nothing is emitted.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), {YearTextRole, LandscapeSubtitleRole});
    });
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports zero as Qt expects of a list model.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const EmbyItem &item = *itemAt(index.row());
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(item);
    case ItemIdRole:
        return item.Id.value_or(QString());
    case NameRole:
    case Qt::DisplayRole:
        return item.Name.value_or(QString());
    case TypeRole:
        return item.Type.value_or(QString());
    default:
        return cardData(item, role);
    }
}

// Static and independent of the stored rows, so a derived list can call it for an item it keeps
// elsewhere. An unknown role gives an invalid QVariant.
QVariant ItemListModel::cardData(const EmbyItem &item, int role)
{
    switch (role) {
    case PortraitImageRole:
        return mediacard::portraitAddress(item);
    case LandscapeImageRole:
        return mediacard::landscapeAddress(item);
    case YearTextRole:
        return mediacard::yearText(item);
    case LandscapeTitleRole:
        return mediacard::landscapeTitle(item);
    case LandscapeSubtitleRole:
        return mediacard::landscapeSubtitle(item);
    case RatingRole:
        return mediacard::ratingText(item);
    case PlayedFractionRole:
        return mediacard::playedFraction(item);
    case UnplayedCountRole:
        return mediacard::unplayedCount(item);
    case PlayedRole:
        return mediacard::played(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemListModel::roleNames() const
{
    return {{ItemRole, "item"},
            {ItemIdRole, "itemId"},
            {NameRole, "name"},
            {TypeRole, "type"},
            {PortraitImageRole, "portraitImage"},
            {LandscapeImageRole, "landscapeImage"},
            {YearTextRole, "yearText"},
            {LandscapeTitleRole, "landscapeTitle"},
            {LandscapeSubtitleRole, "landscapeSubtitle"},
            {RatingRole, "rating"},
            {PlayedFractionRole, "playedFraction"},
            {UnplayedCountRole, "unplayedCount"},
            {PlayedRole, "played"}};
}

const EmbyItem *ItemListModel::itemAt(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? &m_items[size_t(row)] : nullptr;
}

void ItemListModel::setItems(std::vector<EmbyItem> items)
{
    // An equal list returns before any signal, so assigning the same records again does not wake
    // bindings.
    if (items == m_items)
        return;
    const int before = int(m_items.size());
    // Same length: change the rows in place, so delegates stay and only changed rows update.
    if (items.size() == m_items.size()) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (!(items[i] == m_items[i])) {
                m_items[i] = std::move(items[i]);
                const QModelIndex at = index(int(i));
                // No roles are named, which tells views that every role of the row may have
                // changed.
                Q_EMIT dataChanged(at, at);
            }
        }
        Q_EMIT recordsChanged();
        return;
    }
    // Any change of length resets the model: going from 3 to 5 rows rebuilds all delegates, even
    // if the first 3 items are equal.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (int(m_items.size()) != before)
        Q_EMIT countChanged();
    Q_EMIT recordsChanged();
}

void ItemListModel::append(std::vector<EmbyItem> items)
{
    // Without this return, the last row below would be first - 1, an invalid range for
    // beginInsertRows.
    if (items.empty())
        return;
    const int first = int(m_items.size());
    // The range is inclusive: 30 items appended to 30 give rows 30 to 59.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    for (auto &item : items)
        m_items.push_back(std::move(item));
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT recordsChanged();
}

void ItemListModel::clear()
{
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT recordsChanged();
}

EmbyItem ItemListModel::get(int row) const
{
    // Through data(): a derived list keeps its rows its own way.
    return row >= 0 && row < rowCount() ? data(index(row), ItemRole).value<EmbyItem>() : EmbyItem{};
}

QStringList ItemListModel::ids() const
{
    QStringList out;
    out.reserve(count());
    for (const auto &item : m_items)
        out << item.Id.value_or(QString());
    return out;
}
