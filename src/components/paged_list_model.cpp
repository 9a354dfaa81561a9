#include "paged_list_model.h"

#include <QPointer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcPaging, "kavul.components.paging")

PagedListModel::PagedListModel(int firstPageKey, QObject *parent)
    : ItemListModel(parent)
    , m_firstPageKey(firstPageKey)
    , m_nextPageKey(firstPageKey)
{
    m_trim.setSingleShot(true);
    m_trim.setInterval(500);
    connect(&m_trim, &QTimer::timeout, this, [] {
#if defined(__GLIBC__)
        // Scrolling a long list frees as much as it allocates, in small pieces spread over
        // the heap; glibc keeps those pages mapped until asked. The trim walks the whole heap
        // on the UI thread (up to 15 ms in the library bench), so it waits for the list to
        // rest rather than running during a scroll.
        malloc_trim(0);
#endif
    });
}

PagedListModel::~PagedListModel() = default;

void PagedListModel::setPageRequest(PageRequest request)
{
    m_request = std::move(request);
}

void PagedListModel::setReach(int rows)
{
    rows = std::max(0, rows);
    if (rows == m_reach)
        return;
    m_reach = rows;
    Q_EMIT reachChanged();
    dropFarPages();
}

int PagedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PagedListModel::heldCount() const
{
    int held = 0;
    for (const Slot &slot : m_pages)
        held += int(slot.items.size());
    return held;
}

const PagedListModel::Slot *PagedListModel::slotOf(int row) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                  [](int r, const Slot &slot) { return r < slot.first; });
    return after == m_pages.begin() ? nullptr : &*std::prev(after);
}

const EmbyItem *PagedListModel::itemAt(int row) const
{
    const Slot *slot = slotOf(row);
    if (!slot || !slot->held)
        return nullptr;
    const size_t at = size_t(row - slot->first);
    return at < slot->items.size() ? &slot->items[at] : nullptr;
}

void PagedListModel::showRows(int first, int last)
{
    if (m_rows == 0 || last < first)
        return;
    m_shownFirst = std::clamp(first, 0, m_rows - 1);
    m_shownLast = std::clamp(last, m_shownFirst, m_rows - 1);
    dropFarPages();
    pump();
}

void PagedListModel::dropFarPages()
{
    if (m_shownFirst < 0)
        return;
    // Never closer than two screens, so a page fetched back a screen ahead is not dropped
    // again before it is shown.
    const int keep = std::max(m_reach, 2 * (m_shownLast - m_shownFirst + 1));
    const int low = m_shownFirst - keep;
    const int high = m_shownLast + keep;
    for (Slot &slot : m_pages) {
        if (!slot.held || (slot.first + slot.size - 1 >= low && slot.first <= high))
            continue;
        slot.held = false;
        // swap, not clear(): the storage itself must go.
        std::vector<EmbyItem>().swap(slot.items);
        Q_EMIT dataChanged(index(slot.first), index(slot.first + slot.size - 1));
        m_trim.start();
    }
}

void PagedListModel::pump()
{
    if (busy() || !m_request || hasError())
        return;
    if (m_wantNext) {
        m_wantNext = false;
        requestNextPage();
        if (busy())
            return;
    }
    if (m_shownFirst < 0)
        return;
    // The shown rows first, then a screen beyond them on either side, nearest first.
    const int screen = m_shownLast - m_shownFirst + 1;
    const int middle = (m_shownFirst + m_shownLast) / 2;
    int wanted = -1;
    int best = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Slot &slot = m_pages[i];
        const int end = slot.first + slot.size - 1;
        if (slot.held || end < m_shownFirst - screen || slot.first > m_shownLast + screen)
            continue;
        const bool shown = end >= m_shownFirst && slot.first <= m_shownLast;
        const int distance = (shown ? 0 : m_rows) + std::abs((slot.first + end) / 2 - middle);
        if (wanted < 0 || distance < best) {
            wanted = int(i);
            best = distance;
        }
    }
    if (wanted >= 0)
        refetch(m_firstPageKey + wanted, m_generation);
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_request || busy())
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
    if (m_refetching && (m_status == LoadingFirstPage || m_status == Ongoing)) {
        m_wantNext = true;
        return;
    }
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
    m_refetching = false;
    m_wantNext = false;
    m_failedRefetch = -1;
    m_shownFirst = m_shownLast = -1;
    setStatus(LoadingFirstPage);
    if (m_rows > 0) {
        beginResetModel();
        m_pages.clear();
        m_rows = 0;
        endResetModel();
        Q_EMIT countChanged();
    }
    requestNextPage();
}

void PagedListModel::retryLastFailedRequest()
{
    if (!hasError())
        return;
    if (m_failedRefetch >= 0) {
        const int key = std::exchange(m_failedRefetch, -1);
        setStatus(m_statusBeforeFailure);
        refetch(key, m_generation);
        return;
    }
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
        const int size = int(page.items.size());
        beginInsertRows({}, m_rows, m_rows + size - 1);
        m_pages.push_back(Slot{m_rows, size, true, std::move(page.items)});
        m_rows += size;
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
    pump();
}

QCoro::Task<> PagedListModel::refetch(int pageKey, quint64 generation)
{
    QPointer<PagedListModel> self(this);
    m_refetching = true;
    Q_EMIT pageRequested(pageKey);
    Answer answer = co_await ask(pageKey);
    if (!self || generation != m_generation)
        co_return;
    Page &page = answer.page;
    const size_t at = size_t(pageKey - m_firstPageKey);
    if (answer.failed) {
        qCWarning(lcPaging).noquote() << "page" << pageKey << "failed again:" << answer.failure;
        m_failedRefetch = pageKey;
        m_statusBeforeFailure = m_status;
        setStatus(SubsequentPageError, answer.failure);
        m_refetching = false;
        co_return;
    }
    m_refetching = false;
    if (at < m_pages.size()) {
        Slot &slot = m_pages[at];
        // The rows stay where they were: a page that came back longer is cut to its rows,
        // one that came back shorter leaves its last rows without an item.
        if (page.items.size() > size_t(slot.size))
            page.items.resize(size_t(slot.size));
        slot.items = std::move(page.items);
        slot.held = true;
        Q_EMIT dataChanged(index(slot.first), index(slot.first + slot.size - 1));
    }
    dropFarPages();
    pump();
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
