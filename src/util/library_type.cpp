/*
 * Holds the fixed choice lists and wraps the two sort lists as models for QML. Each list is a
 * function-local static, built on the first call and returned by reference, so its address stays
 * the same for the whole process. Two places rely on that: SortOptionModel keeps only a reference
 * to its list, and LibraryType::sortTypesFor picks a model by comparing list addresses.
 * LibraryType owns one model per sort list and hands out the other lists as plain strings.
 */
#include "util/library_type.h"

#include <QQmlEngine>

const QList<SortType> &sortTypeVideo()
{
    // The order here is the order of the model's rows, so an entry put in the middle shifts the
    // later rows, in sortTypeAll as well.
    static const QList<SortType> list{
        {QStringLiteral(u"标题"), QStringLiteral("SortName")},
        {QStringLiteral(u"文件名"), QStringLiteral("IsFolder,Filename")},
        {QStringLiteral(u"播放时长"), QStringLiteral("Runtime,SortName")},
        {QStringLiteral(u"播放日期"), QStringLiteral("DatePlayed,SortName")},
        {QStringLiteral(u"播放"), QStringLiteral("PlayCount,SortName")},
        {QStringLiteral(u"影评人评分"), QStringLiteral("CriticRating,SortName")},
        {QStringLiteral(u"年份"), QStringLiteral("ProductionYear,SortName")},
        {QStringLiteral(u"家长分级"), QStringLiteral("OfficialRating,SortName")},
        {QStringLiteral(u"媒体容器"), QStringLiteral("Container,SortName")},
        {QStringLiteral(u"大小"), QStringLiteral("Size,SortName")},
        {QStringLiteral(u"发行时间"), QStringLiteral("ProductionYear,PremiereDate,SortName")},
        {QStringLiteral(u"加入时间"), QStringLiteral("DateCreated,SortName")},
        {QStringLiteral(u"分辨率"), QStringLiteral("Resolution,SortName")},
        {QStringLiteral(u"IMDB评分"), QStringLiteral("CommunityRating,SortName")},
        {QStringLiteral(u"随机"), QStringLiteral("Random")},
        {QStringLiteral(u"比特率"), QStringLiteral("TotalBitrate,SortName")},
    };
    return list;
}

const QList<SortType> &sortTypeAll()
{
    static const QList<SortType> list = [] {
        // A copy, so the append leaves the shared video list alone. Rows 0 to 15 mean the same
        // field in both lists, and the extra one is row 16.
        QList<SortType> all = sortTypeVideo();
        all.append({QStringLiteral(u"最新集添加时间"), QStringLiteral("DateLastContentAdded,SortName")});
        return all;
    }();
    return list;
}

const QList<SortType> &sortTypesFor(const QString &type)
{
    // The match is exact and case-sensitive: "series" or an empty type gets the video list.
    return type == QLatin1String("Series") ? sortTypeAll() : sortTypeVideo();
}

const QStringList &sortOrder()
{
    static const QStringList list{QStringLiteral("Descending"), QStringLiteral("Ascending")};
    return list;
}

const QStringList &subtitleType()
{
    static const QStringList list{QStringLiteral("chinese"), QStringLiteral("english")};
    return list;
}

const QStringList &preferredVersion()
{
    static const QStringList list{QStringLiteral("2160p"), QStringLiteral("1080p")};
    return list;
}

SortOptionModel::SortOptionModel(const QList<SortType> &options, QObject *parent)
    : QAbstractListModel(parent)
    , m_options(options)
{
}

int SortOptionModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant SortOptionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const SortType &option = m_options.at(index.row());
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return option.title;
    case ValueRole:
        return option.value;
    default:
        return {};
    }
}

QStringList SortOptionModel::titles() const
{
    QStringList out;
    out.reserve(m_options.size());
    for (const SortType &option : m_options)
        out << option.title;
    return out;
}

QHash<int, QByteArray> SortOptionModel::roleNames() const
{
    // These replace the base class's names, so delegates see `title` and `value` only;
    // Qt::DisplayRole is still answered by data().
    return {{TitleRole, "title"}, {ValueRole, "value"}};
}

LibraryType::LibraryType(QObject *parent)
    : QObject(parent)
    , m_video(new SortOptionModel(::sortTypeVideo(), this))
    , m_all(new SortOptionModel(::sortTypeAll(), this))
{
    // sortTypesFor hands these to QML, which would otherwise take them over.
    QQmlEngine::setObjectOwnership(m_video, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_all, QQmlEngine::CppOwnership);
}
