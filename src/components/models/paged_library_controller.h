#pragma once

#include "api/emby_api.h"
#include "components/models/paged_list_model.h"
#include "registry/service.h"
#include "util/library_type.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

class PrefsService;

// What the library page's All grid and the filtered item list share: the route's filter
// (title, type, parent, genre, item filter), a sort choice over the type's sort list whose
// every pick flips the order, and a grid paged by 30 items against the current server.
//
// The pages' controllers derive from it and say which item types the grid asks for and
// how a page's total reaches the shown count.
class PagedLibraryController : public kv::Service
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString parentId READ parentId CONSTANT)
    Q_PROPERTY(QString genreIds READ genreIds CONSTANT)
    Q_PROPERTY(QString filter READ filter CONSTANT)
    Q_PROPERTY(SortOptionModel *sortType READ sortTypeModel CONSTANT)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortChanged)
    Q_PROPERTY(QString currentSortOrder READ currentSortOrder NOTIFY sortChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)

public:
    static constexpr int kPageSize = 30;

    ~PagedLibraryController() override;

    // Gives the grid its page request and binds the library client to the current server.
    // The grid asks for its first page when it is shown.
    void onInit() override;
    // Drops the grid's pending page and asks for nothing more.
    void onClose() override;

    const QList<SortType> &sortType() const { return sortTypesFor(m_type); }
    SortOptionModel *sortTypeModel() const { return m_sortOptions; }

    // The sort button's action: the picked entry, the order flipped, the grid from page 0.
    Q_INVOKABLE void toggleSort(int index);

    QCoro::Task<PagedListModel::Page> fetchPage(int pageKey);
    QCoro::Task<ItemsPage> fetchData(int pageKey);

    QString title() const { return m_title; }
    QString type() const { return m_type; }
    QString parentId() const { return m_parentId; }
    QString genreIds() const { return m_genreIds; }
    QString filter() const { return m_filter; }

    int sortIndex() const { return m_sortIndex; }
    QString currentSortOrder() const { return m_currentSortOrder; }
    Q_SIGNAL void sortChanged();
    int totalCount() const { return m_totalCount; }
    Q_SIGNAL void totalCountChanged();
    int pageSize() const { return kPageSize; }
    PagedListModel *pagingController() const { return m_paging; }

protected:
    // `parameters`: the route's "title", "type", "parentId", "genreIds" and "filter"; each
    // absent or null one stays empty.
    PagedLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters, QObject *parent);

    // Copies the route parameter into the field when it is present and not null.
    static void readParameter(const QVariantMap &parameters, QLatin1String name, QString *field);

    // The grid's request for one page, beyond the filter, the page and the sort.
    virtual void completeQuery(ItemsQuery &query, GetItemsOptions &options) const = 0;
    // A page's total as the server reports it.
    virtual void takeTotal(qint64 total);

    void setTotalCount(int count);
    // Sets the sort entry and order without asking for a page.
    void setSort(int index, QString order);

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    PagedListModel *m_paging;
    bool m_closed{false};

private:
    QString m_title;
    QString m_type;
    QString m_parentId;
    QString m_genreIds;
    QString m_filter;
    SortOptionModel *m_sortOptions{nullptr};
    int m_sortIndex{0};
    QString m_currentSortOrder{QStringLiteral("Descending")};
    int m_totalCount{0};
};
