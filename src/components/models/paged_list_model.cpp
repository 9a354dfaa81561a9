#include "paged_list_model.h"

#include <QPointer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcPaging, "kavul.components.paging")

namespace {

// The parts of a row's text, in order.
enum Part { IdPart, NamePart, TypePart, ImagePart };

} // namespace

void PagedListModel::appendRow(EmbyItem &&item)
{
    Row row;
    row.at = quint32(m_text.size());
    const auto add = [this](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        m_text += utf8;
        return quint32(utf8.size());
    };
    row.idSize = add(item.Id.value_or(QString()));
    row.nameSize = add(item.Name.value_or(QString()));
    row.typeSize = add(item.Type.value_or(QString()));
    row.imageSize = add(item.ImagesCustom ? item.ImagesCustom->primary : QString());
    if (item.ProductionYear)
        row.productionYear = qint32(std::clamp<qint64>(*item.ProductionYear, kAbsent + 1, INT32_MAX));
    if (item.CommunityRating)
        row.communityRating = item.CommunityRating->toDouble();
    if (item.UserData) {
        if (item.UserData->PlayedPercentage)
            row.playedPercentage = *item.UserData->PlayedPercentage;
        if (item.UserData->UnplayedItemCount)
            row.unplayedItemCount = qint32(std::clamp<qint64>(*item.UserData->UnplayedItemCount, 0, INT32_MAX));
    }
    m_rows.push_back(row);
}

QString PagedListModel::text(const Row &row, int part) const
{
    const quint32 sizes[] = {row.idSize, row.nameSize, row.typeSize, row.imageSize};
    quint32 at = row.at;
    for (int i = 0; i < part; ++i)
        at += sizes[i];
    return QString::fromUtf8(m_text.constData() + at, qsizetype(sizes[part]));
}

EmbyItem PagedListModel::itemOf(const Row &row) const
{
    EmbyItem item;
    const auto set = [&](std::optional<QString> &field, int part) {
        QString value = text(row, part);
        if (!value.isEmpty())
            field = std::move(value);
    };
    set(item.Id, IdPart);
    set(item.Name, NamePart);
    set(item.Type, TypePart);
    if (row.productionYear != kAbsent)
        item.ProductionYear = row.productionYear;
    if (!qIsNaN(row.communityRating))
        item.CommunityRating = kv::Number(row.communityRating);
    if (row.imageSize > 0) {
        item.ImagesCustom = ::ImagesCustom{};
        item.ImagesCustom->primary = text(row, ImagePart);
    }
    const bool played = !qIsNaN(row.playedPercentage);
    if (played || row.unplayedItemCount != kAbsent) {
        item.UserData = ::UserData{};
        if (played)
            item.UserData->PlayedPercentage = row.playedPercentage;
        if (row.unplayedItemCount != kAbsent)
            item.UserData->UnplayedItemCount = row.unplayedItemCount;
    }
    return item;
}

PagedListModel::PagedListModel(int firstPageKey, QObject *parent)
    : ItemListModel(parent)
    , m_firstPageKey(firstPageKey)
    , m_nextPageKey(firstPageKey)
{
    m_trim.setSingleShot(true);
    m_trim.setInterval(500);
    connect(&m_trim, &QTimer::timeout, this, [] {
#if defined(__GLIBC__)
        // Scrolling a long list frees as much as it allocates (cards, decoded images), in
        // small pieces spread over the heap; glibc keeps those pages mapped until asked. The
        // trim walks the whole heap on the UI thread (up to 15 ms in the library bench), so
        // it waits for the list to rest rather than running during a scroll.
        malloc_trim(0);
#endif
    });
}

void PagedListModel::viewMoved()
{
    m_trim.start();
}

PagedListModel::~PagedListModel() = default;

void PagedListModel::setPageRequest(PageRequest request)
{
    m_request = std::move(request);
}

int PagedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PagedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(itemOf(row));
    case ItemIdRole:
        return text(row, IdPart);
    case NameRole:
    case Qt::DisplayRole:
        return text(row, NamePart);
    case TypeRole:
        return text(row, TypePart);
    case PortraitImageRole:
        return text(row, ImagePart);
    default:
        return cardData(itemOf(row), role);
    }
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_request || m_loading)
        return false;
    return m_status == LoadingFirstPage || m_status == Ongoing;
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        requestNextPage();
}

void PagedListModel::requestNextPage()
{
    if (!canFetchMore({}))
        return;
    load(m_nextPageKey, m_generation);
}

void PagedListModel::refresh()
{
    ++m_generation;
    // Reset before clearing: a view that asks for more while the rows go must get the
    // first page, not the key that followed the old list.
    m_nextPageKey = m_firstPageKey;
    setLoading(false);
    setStatus(LoadingFirstPage);
    if (!m_rows.empty()) {
        beginResetModel();
        std::vector<Row>().swap(m_rows);
        m_text = QByteArray();
        endResetModel();
        Q_EMIT countChanged();
    }
    requestNextPage();
}

void PagedListModel::retryLastFailedRequest()
{
    if (!hasError())
        return;
    setStatus(count() == 0 ? LoadingFirstPage : Ongoing);
    requestNextPage();
}

QCoro::Task<PagedListModel::Answer> PagedListModel::ask(int pageKey)
{
    Answer answer;
    try {
        answer.page = co_await m_request(pageKey);
    } catch (const std::exception &error) {
        answer.failed = true;
        answer.failure = QString::fromUtf8(error.what());
    } catch (...) {
        answer.failed = true;
        answer.failure = QStringLiteral("unknown error");
    }
    co_return answer;
}

QCoro::Task<> PagedListModel::load(int pageKey, quint64 generation)
{
    QPointer<PagedListModel> self(this);
    setLoading(true);
    Q_EMIT pageRequested(pageKey);
    const bool first = count() == 0;
    Answer answer = co_await ask(pageKey);
    Page &page = answer.page;
    // Gone, or refreshed while the answer was on its way.
    if (!self || generation != m_generation)
        co_return;
    // The request counts as under way until the rows, the next key and the status are in:
    // a view that asks for more as the rows arrive must not get this key again.
    if (answer.failed) {
        qCWarning(lcPaging).noquote() << "page" << pageKey << "failed:" << answer.failure;
        setStatus(first ? FirstPageError : SubsequentPageError, answer.failure);
        setLoading(false);
        co_return;
    }
    const bool empty = page.items.empty();
    m_nextPageKey = pageKey + 1;
    if (!empty) {
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at + int(page.items.size()) - 1);
        for (EmbyItem &item : page.items)
            appendRow(std::move(item));
        endInsertRows();
        Q_EMIT countChanged();
    }
    if (page.last)
        setStatus(count() == 0 ? NoItemsFound : Completed);
    else if (empty && first)
        // An empty page that claims more would ask forever.
        setStatus(NoItemsFound);
    else if (empty)
        setStatus(Completed);
    else
        setStatus(Ongoing);
    setLoading(false);
}

void PagedListModel::setStatus(Status status, const QString &error)
{
    if (status == m_status && error == m_error)
        return;
    m_status = status;
    m_error = error;
    Q_EMIT statusChanged();
}

void PagedListModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}
