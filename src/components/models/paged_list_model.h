#pragma once

#include "item_list_model.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <limits>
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
// Every row loaded stays for the list's life, so the list never changes under the user (a
// random order, or a library that changed on the server, would show other items in a page
// asked for again) and no page is asked for twice. A row keeps only what a card of the grid
// shows and its tap hands on, a small part of the item it came from; what costs memory (the
// cards, their decoded images and textures) lives only while the view shows it. One request
// is under way at a time.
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

    int rowCount(const QModelIndex &parent = {}) const override;
    // The `item` role is the item as its card shows it: id, name, type, production year,
    // community rating, primary image address, played percentage and unplayed count; the
    // card's roles come from that item.
    QVariant data(const QModelIndex &index, int role) const override;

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

    // The view moved: once it has rested a moment, the memory that the cards and images it
    // let go of occupied is handed back to the system.
    Q_INVOKABLE void viewMoved();

private:
    // What a card shows of one item. Its texts (id, name, type, primary image address) lie
    // one after the other in m_text, as UTF-8: a long list then holds a few large blocks
    // rather than four small strings a row, which would pin freed memory between them.
    struct Row
    {
        quint32 at{0};
        quint32 idSize{0};
        quint32 nameSize{0};
        quint32 typeSize{0};
        quint32 imageSize{0};
        qint32 productionYear{kAbsent};
        qint32 unplayedItemCount{kAbsent};
        double communityRating{qQNaN()};
        double playedPercentage{qQNaN()};
    };
    static constexpr qint32 kAbsent = std::numeric_limits<qint32>::min();

    void appendRow(EmbyItem &&item);
    QString text(const Row &row, int part) const;
    EmbyItem itemOf(const Row &row) const;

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
    void setStatus(Status status, const QString &error = {});
    void setLoading(bool loading);

    PageRequest m_request;
    int m_firstPageKey;
    int m_nextPageKey;
    Status m_status{LoadingFirstPage};
    QString m_error;
    bool m_loading{false};
    quint64 m_generation{0};
    std::vector<Row> m_rows;
    QByteArray m_text;
    QTimer m_trim;
};
