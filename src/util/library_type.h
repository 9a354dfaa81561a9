#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One sort field: the title shown (Chinese, never translated) and the server's SortBy value.
struct SortType
{
    Q_GADGET
    QML_VALUE_TYPE(sortOption)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString title;
    QString value;

    friend bool operator==(const SortType &, const SortType &) = default;
};

// Sort fields for every library type but "Series" (16 entries).
const QList<SortType> &sortTypeVideo();
// The 16 of sortTypeVideo followed by the latest-episode field (17 entries), for "Series".
const QList<SortType> &sortTypeAll();
// The list a library or item list of this type sorts by.
const QList<SortType> &sortTypesFor(const QString &type);
// "Descending", "Ascending": the server's SortOrder values, also translation keys.
const QStringList &sortOrder();
// "chinese", "english": translation keys.
const QStringList &subtitleType();
// "2160p", "1080p": shown unchanged.
const QStringList &preferredVersion();

// A sort list for the views: the sort menu's entries declare `title` (and `value`).
class SortOptionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made over one of the sort lists")
    Q_PROPERTY(int count READ count CONSTANT)
    // The titles in order, for a dropdown.
    Q_PROPERTY(QStringList titles READ titles CONSTANT)

public:
    enum Roles { TitleRole = Qt::UserRole, ValueRole };
    Q_ENUM(Roles)

    // `options` is one of the static lists above, which outlive every model.
    explicit SortOptionModel(const QList<SortType> &options, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_options.size()); }
    QStringList titles() const;
    const QList<SortType> &options() const { return m_options; }
    // The entry at `row`; an empty one outside the list.
    Q_INVOKABLE SortType get(int row) const { return m_options.value(row); }

private:
    const QList<SortType> &m_options;
};

// The lists for the views.
class LibraryType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SortOptionModel *sortTypeVideo READ sortTypeVideoModel CONSTANT)
    Q_PROPERTY(SortOptionModel *sortTypeAll READ sortTypeAllModel CONSTANT)
    Q_PROPERTY(QStringList sortOrder READ sortOrderList CONSTANT)
    Q_PROPERTY(QStringList subtitleType READ subtitleTypeList CONSTANT)
    Q_PROPERTY(QStringList preferredVersion READ preferredVersionList CONSTANT)

public:
    explicit LibraryType(QObject *parent = nullptr);

    SortOptionModel *sortTypeVideoModel() const { return m_video; }
    SortOptionModel *sortTypeAllModel() const { return m_all; }
    QStringList sortOrderList() const { return ::sortOrder(); }
    QStringList subtitleTypeList() const { return ::subtitleType(); }
    QStringList preferredVersionList() const { return ::preferredVersion(); }
    Q_INVOKABLE SortOptionModel *sortTypesFor(const QString &type) const
    {
        return &::sortTypesFor(type) == &::sortTypeAll() ? m_all : m_video;
    }

private:
    SortOptionModel *m_video;
    SortOptionModel *m_all;
};
