#pragma once

#include "item_list_model.h"

#include <QLoggingCategory>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPaging)

// The list of a paged grid and the state of its paging. The screen gives it a page request;
// the grid's view asks for pages through the model's fetch protocol (canFetchMore and
// fetchMore, called when the view reaches the end of the list), and the three paging states
// (CustomFirstPageError, CustomNewPageError, CustomNoItemsFoundIndicator) follow `status`.
//
//   auto *paging = new PagedListModel(0, this);
//   paging->setPageRequest([this](int page) -> QCoro::Task<PagedListModel::Page> {
//       ItemsQuery query;                  // named, never braced temporaries in a co_await:
//       query.page = page;                 // GCC 12 destroys those twice
//       GetItemsOptions options;
//       options.throwErrors = true;
//       ItemsPage result = co_await m_api->getItems(std::move(query), std::move(options));
//       const bool last = result.items.size() < 30;
//       co_return PagedListModel::Page{std::move(result.items), last};
//   });
//
// A request that throws ends in an error state with the exception's text; the items loaded
// so far stay. refresh() forgets everything and starts at the first page; an answer to a
// request made before the refresh is dropped.
//
// A long list keeps only the pages near what the view shows: the view reports its shown rows
// (showRows), pages more than `reach` rows away give their items up, and a page given up is
// asked for again once its rows come within a screen of the shown ones. The row count never
// shrinks, so positions and the scroll bar stay; a row without its item reports `loaded`
// false until its page is back. One request is under way at a time, appends and re-fetches
// alike; a failed re-fetch is a later page's error and its retry asks for that page again.
class PagedListModel : public ItemListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int nextPageKey READ nextPageKey NOTIFY statusChanged)
    Q_PROPERTY(int reach READ reach WRITE setReach NOTIFY reachChanged)

public:
    enum Status {
        LoadingFirstPage,    // nothing loaded yet (requested or about to be)
        Ongoing,             // pages loaded, more to come
        Completed,           // the last page is in
        NoItemsFound,        // the first page came back empty and was the last
        FirstPageError,      // the first page failed
        SubsequentPageError, // a later page failed
    };
    Q_ENUM(Status)

    struct Page
    {
        std::vector<EmbyItem> items;
        bool last{false};
    };
    using PageRequest = std::function<QCoro::Task<Page>(int pageKey)>;

    explicit PagedListModel(int firstPageKey = 0, QObject *parent = nullptr);
    ~PagedListModel() override;

    void setPageRequest(PageRequest request);

    Status status() const { return m_status; }
    Q_SIGNAL void statusChanged();
    QString error() const { return m_error; }
    bool hasError() const { return m_status == FirstPageError || m_status == SubsequentPageError; }
    bool isLoading() const { return m_loading; }
    Q_SIGNAL void loadingChanged();
    int firstPageKey() const { return m_firstPageKey; }
    int nextPageKey() const { return m_nextPageKey; }
    // Rows kept in memory on each side of the shown ones (at least two screens).
    int reach() const { return m_reach; }
    void setReach(int rows);
    Q_SIGNAL void reachChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    // Rows whose item is in memory.
    int heldCount() const;
    bool isHeld(int row) const { return itemAt(row) != nullptr; }

    // The rows the view shows now, first to last: drops the pages beyond reach and asks for
    // given-up pages that come near.
    Q_INVOKABLE void showRows(int first, int last);

    // Rows of a paged list come only from its pages.
    void setItems(std::vector<EmbyItem>) = delete;
    void append(std::vector<EmbyItem>) = delete;
    void clear() = delete;

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Asks for the next page unless one is under way, the list is complete or the last
    // request failed.
    Q_INVOKABLE void requestNextPage();
    // Clears the list and asks for the first page again.
    Q_INVOKABLE void refresh();
    // Repeats the request that failed.
    Q_INVOKABLE void retryLastFailedRequest();

    // Emitted with the page key of each request as it starts.
    Q_SIGNAL void pageRequested(int pageKey);

protected:
    const EmbyItem *itemAt(int row) const override;

private:
    // One page's rows; `items` is empty while the page is given up.
    struct Slot
    {
        int first{0};
        int size{0};
        bool held{true};
        std::vector<EmbyItem> items;
    };

    // A page's answer, or the text of the error its request raised.
    struct Answer
    {
        Page page;
        bool failed{false};
        QString failure;
    };

    // Only the request's own state lives across the wait: the model may be gone after it.
    QCoro::Task<Answer> ask(int pageKey);
    QCoro::Task<> load(int pageKey, quint64 generation);
    QCoro::Task<> refetch(int pageKey, quint64 generation);
    void setStatus(Status status, const QString &error = {});
    void setLoading(bool loading);
    void dropFarPages();
    // Starts what waits for the one request slot: an append asked for meanwhile, else the
    // nearest given-up page within a screen of the shown rows.
    void pump();
    bool busy() const { return m_loading || m_refetching; }
    const Slot *slotOf(int row) const;

    PageRequest m_request;
    int m_firstPageKey;
    int m_nextPageKey;
    Status m_status{LoadingFirstPage};
    QString m_error;
    bool m_loading{false};
    quint64 m_generation{0};

    std::vector<Slot> m_pages; // in key order: m_pages[i] holds key m_firstPageKey + i
    int m_rows{0};
    int m_reach{240};
    int m_shownFirst{-1};
    int m_shownLast{-1};
    bool m_refetching{false};
    bool m_wantNext{false};
    // The page whose re-fetch failed, -1 for none, and the status to go back to on its retry.
    int m_failedRefetch{-1};
    Status m_statusBeforeFailure{Ongoing};
    // Hands memory freed by dropped pages (and the cards made and destroyed while scrolling)
    // back to the system, once no page has been dropped for an interval.
    QTimer m_trim;
};
