#pragma once

#include "models/playback.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kv {
struct RowReplacer;
}

// The rows of one selector of the detail pages (the mirrors, the versions, the chosen
// version's audio and subtitle streams), with the roles `title`, `subtitle` ("" for none)
// and `value`. The texts are also lists by row, so a closed selector can show the row its
// owner chose without a delegate.
class SelectOptionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a detail controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QStringList titles READ titles NOTIFY rowsReplaced)
    Q_PROPERTY(QStringList subtitles READ subtitles NOTIFY rowsReplaced)
    Q_PROPERTY(QStringList values READ values NOTIFY rowsReplaced)

public:
    enum Roles { TitleRole = Qt::UserRole, SubtitleRole, ValueRole };
    Q_ENUM(Roles)

    explicit SelectOptionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Select> &rows() const { return m_rows; }
    // Replaces the rows; a row that keeps its place and texts is left alone, so an open
    // list does not rebuild it.
    void setRows(std::vector<Select> rows);

    int count() const { return int(m_rows.size()); }
    Q_SIGNAL void countChanged();
    QStringList titles() const;
    QStringList subtitles() const;
    QStringList values() const;
    // Any row changed, came or went.
    Q_SIGNAL void rowsReplaced();

private:
    friend struct kv::RowReplacer;

    std::vector<Select> m_rows;
};
