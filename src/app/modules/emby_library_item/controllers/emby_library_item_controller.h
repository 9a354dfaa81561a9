#pragma once

#include "api/emby_api.h"
#include "components/item_list_model.h"
#include "components/paged_list_model.h"
#include "registry/service.h"
#include "util/library_type.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

class PrefsService;
class QWindow;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyLibraryItem)

// A paged, sortable grid of the films and series of the current server that match the
// route's filter (parent, genre or collection, person, "IsFavorite"). Every list starts at
// the first sort entry, descending; sort picks are never stored.
class EmbyLibraryItemController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyLibraryItemBinding")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString parentId READ parentId CONSTANT)
    Q_PROPERTY(QString personIds READ personIds CONSTANT)
    Q_PROPERTY(QString genreIds READ genreIds CONSTANT)
    Q_PROPERTY(QString filter READ filter CONSTANT)
    Q_PROPERTY(QVariantList sortType READ sortTypeList CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortChanged)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QString currentSortOrder READ currentSortOrder NOTIFY sortChanged)
    Q_PROPERTY(ItemListModel *loadedItems READ loadedItems CONSTANT)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)
    // The window's shorter side is at least 600.
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY isTabletChanged)

public:
    static constexpr int kPageSize = 30;

    // `parameters`: the route's "title", "type", "parentId", "genreIds", "personIds" and
    // "filter"; each absent or null one stays empty.
    EmbyLibraryItemController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                              QObject *parent = nullptr);
    ~EmbyLibraryItemController() override;

    // Binds the library client to the current server.
    void onInit() override;
    // Drops the pending page and asks for nothing more.
    void onClose() override;

    const QList<SortType> &sortType() const { return sortTypesFor(m_type); }
    QVariantList sortTypeList() const { return LibraryType::toVariantList(sortType()); }

    // The sort button's action: the picked entry, the order flipped, the grid from page 0.
    Q_INVOKABLE void toggleSort(int index);

    QCoro::Task<PagedListModel::Page> fetchPage(int pageKey);
    QCoro::Task<std::vector<EmbyItem>> fetchData(int pageKey);

    // False without a window.
    bool isTablet() const;
    Q_SIGNAL void isTabletChanged();
    static bool isTabletSize(qreal width, qreal height) { return qMin(width, height) >= 600; }

    QString title() const { return m_title; }
    QString type() const { return m_type; }
    QString parentId() const { return m_parentId; }
    QString personIds() const { return m_personIds; }
    QString genreIds() const { return m_genreIds; }
    QString filter() const { return m_filter; }

    int totalCount() const { return m_totalCount; }
    Q_SIGNAL void totalCountChanged();
    int sortIndex() const { return m_sortIndex; }
    int pageSize() const { return kPageSize; }
    QString currentSortOrder() const { return m_currentSortOrder; }
    Q_SIGNAL void sortChanged();
    // The items the grid has loaded: the paging's own list.
    ItemListModel *loadedItems() const { return m_paging; }
    PagedListModel *pagingController() const { return m_paging; }

private:
    QWindow *window() const;
    void followWindow();

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    QString m_title;
    QString m_type;
    QString m_parentId;
    QString m_personIds;
    QString m_genreIds;
    QString m_filter;
    int m_totalCount{0};
    int m_sortIndex{0};
    QString m_currentSortOrder{QStringLiteral("Descending")};
    PagedListModel *m_paging;
    bool m_closed{false};
    bool m_tablet{false};
    QMetaObject::Connection m_widthConnection;
    QMetaObject::Connection m_heightConnection;
};
