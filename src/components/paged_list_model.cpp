#include "paged_list_model.h"

#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcPaging, "kavul.components.paging")

PagedListModel::PagedListModel(int firstPageKey, QObject *parent)
    : ItemListModel(parent)
    , m_firstPageKey(firstPageKey)
    , m_nextPageKey(firstPageKey)
{
}

PagedListModel::~PagedListModel() = default;

void PagedListModel::setPageRequest(PageRequest request)
{
    m_request = std::move(request);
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
    clear();
    requestNextPage();
}

void PagedListModel::retryLastFailedRequest()
{
    if (!hasError())
        return;
    setStatus(count() == 0 ? LoadingFirstPage : Ongoing);
    requestNextPage();
}

QCoro::Task<> PagedListModel::load(int pageKey, quint64 generation)
{
    QPointer<PagedListModel> self(this);
    setLoading(true);
    Q_EMIT pageRequested(pageKey);
    const bool first = count() == 0;
    Page page;
    QString failure;
    bool failed = false;
    try {
        page = co_await m_request(pageKey);
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown error");
    }
    // Gone, or refreshed while the answer was on its way.
    if (!self || generation != m_generation)
        co_return;
    setLoading(false);
    if (failed) {
        qCWarning(lcPaging).noquote() << "page" << pageKey << "failed:" << failure;
        setStatus(first ? FirstPageError : SubsequentPageError, failure);
        co_return;
    }
    const bool empty = page.items.empty();
    append(std::move(page.items));
    m_nextPageKey = pageKey + 1;
    if (page.last)
        setStatus(count() == 0 ? NoItemsFound : Completed);
    else if (empty && first)
        // An empty page that claims more would ask forever.
        setStatus(NoItemsFound);
    else if (empty)
        setStatus(Completed);
    else
        setStatus(Ongoing);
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
