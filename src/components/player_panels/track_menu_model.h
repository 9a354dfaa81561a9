#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kv {
struct RowReplacer;
}

// One entry of a track menu: its line, the line under it ("" for none) and the value a pick
// hands back.
struct TrackMenuRow
{
    QString label;
    QString title;
    int value{0};

    friend bool operator==(const TrackMenuRow &, const TrackMenuRow &) = default;
};

// The entries of an audio or subtitle menu, with the roles `label`, `title` and `value`.
class TrackMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a player controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { LabelRole = Qt::UserRole, TitleRole, ValueRole };
    Q_ENUM(Roles)

    explicit TrackMenuModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<TrackMenuRow> &rows() const { return m_rows; }
    // Replaces the entries; an entry that keeps its place and value is left alone, so an
    // open menu does not rebuild it.
    void setRows(std::vector<TrackMenuRow> rows);

    int count() const { return int(m_rows.size()); }
    Q_SIGNAL void countChanged();

private:
    friend struct kv::RowReplacer;

    std::vector<TrackMenuRow> m_rows;
};
