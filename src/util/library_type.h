#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One sort field: the title shown (Chinese, never translated) and the server's SortBy value.
struct SortType
{
    QString title;
    QString value;

    QVariantMap toMap() const;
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

// The lists for the views; each sort entry is a map with "title" and "value".
class LibraryType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList sortTypeVideo READ sortTypeVideoList CONSTANT)
    Q_PROPERTY(QVariantList sortTypeAll READ sortTypeAllList CONSTANT)
    Q_PROPERTY(QStringList sortOrder READ sortOrderList CONSTANT)
    Q_PROPERTY(QStringList subtitleType READ subtitleTypeList CONSTANT)
    Q_PROPERTY(QStringList preferredVersion READ preferredVersionList CONSTANT)

public:
    using QObject::QObject;

    static QVariantList toVariantList(const QList<SortType> &types);

    QVariantList sortTypeVideoList() const { return toVariantList(::sortTypeVideo()); }
    QVariantList sortTypeAllList() const { return toVariantList(::sortTypeAll()); }
    QStringList sortOrderList() const { return ::sortOrder(); }
    QStringList subtitleTypeList() const { return ::subtitleType(); }
    QStringList preferredVersionList() const { return ::preferredVersion(); }
    Q_INVOKABLE QVariantList sortTypesFor(const QString &type) const { return toVariantList(::sortTypesFor(type)); }
};
