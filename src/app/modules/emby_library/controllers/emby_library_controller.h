#pragma once

#include "api/api_state.h"
#include "api/emby_api.h"
#include "components/item_list_model.h"
#include "components/paged_list_model.h"
#include "models/settings.h"
#include "registry/service.h"
#include "util/library_type.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyLibrary)

// One library of the current server under four tabs: All (a paged grid with a sort choice
// that starts from the library settings and is never written back), Genre, Collection and
// My_starred (each loaded on its first tap while its list is empty).
class EmbyLibraryController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyLibraryBinding")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString parentId READ parentId CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString genreIds READ genreIds CONSTANT)
    Q_PROPERTY(QString filter READ filter CONSTANT)
    Q_PROPERTY(QString allPageKey READ allPageKey CONSTANT)
    Q_PROPERTY(QVariantList sortType READ sortTypeList CONSTANT)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortChanged)
    Q_PROPERTY(QString currentSortOrder READ currentSortOrder NOTIFY sortChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    // The selected tab (the tab controller's index).
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)
    Q_PROPERTY(APIStates::APIState genreState READ genreState NOTIFY genreChanged)
    Q_PROPERTY(int genreTotal READ genreTotal NOTIFY genreChanged)
    Q_PROPERTY(ItemListModel *genres READ genres CONSTANT)
    Q_PROPERTY(APIStates::APIState collectionState READ collectionState NOTIFY collectionChanged)
    Q_PROPERTY(int collectionTotal READ collectionTotal NOTIFY collectionChanged)
    Q_PROPERTY(ItemListModel *collections READ collections CONSTANT)
    Q_PROPERTY(APIStates::APIState favoriteState READ favoriteState NOTIFY favoriteChanged)
    Q_PROPERTY(int favoriteTotal READ favoriteTotal NOTIFY favoriteChanged)
    Q_PROPERTY(ItemListModel *favorites READ favorites CONSTANT)

public:
    static constexpr int kPageSize = 30;

    // `parameters`: the route's "title", "type", "parentId", "genreIds" and "filter"; each
    // absent or null one stays empty.
    EmbyLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                          QObject *parent = nullptr);
    ~EmbyLibraryController() override;

    // Reads the library settings, binds the library client to the current server. The grid asks for its first page when it is shown.
    void onInit() override;
    // Drops the grid's pending page and asks for nothing more.
    void onClose() override;

    const QList<SortType> &sortType() const { return sortTypesFor(m_type); }
    QVariantList sortTypeList() const { return LibraryType::toVariantList(sortType()); }

    // The sort button's action: the picked entry, the order flipped, the grid from page 0.
    Q_INVOKABLE void toggleSort(int index);
    // The tab bar's tap: selects the tab and loads tabs 1 to 3.
    Q_INVOKABLE void onTabChanged(int index);
    // A genre or collection card: opens the filtered item list with its id as genre filter.
    Q_INVOKABLE void openItemList(const QVariant &item) const;

    QCoro::Task<PagedListModel::Page> fetchPage(int pageKey);
    QCoro::Task<std::vector<EmbyItem>> fetchData(int pageKey);
    QCoro::Task<> fetchGenres();
    QCoro::Task<> fetchCollections();
    QCoro::Task<> fetchFavorite();

    QString title() const { return m_title; }
    QString parentId() const { return m_parentId; }
    QString type() const { return m_type; }
    QString genreIds() const { return m_genreIds; }
    QString filter() const { return m_filter; }
    QString allPageKey() const { return m_allPageKey; }

    const LibrarySetting &librarySetting() const { return m_librarySetting; }

    int sortIndex() const { return m_sortIndex; }
    QString currentSortOrder() const { return m_currentSortOrder; }
    Q_SIGNAL void sortChanged();
    int totalCount() const { return m_totalCount; }
    Q_SIGNAL void totalCountChanged();
    int pageSize() const { return kPageSize; }
    QStringList tabs() const { return m_tabs; }
    int currentTab() const { return m_currentTab; }
    // Selects a tab without loading it (the tab area was swiped).
    void setCurrentTab(int index);
    Q_SIGNAL void currentTabChanged();

    PagedListModel *pagingController() const { return m_paging; }

    APIState genreState() const { return m_genreState; }
    int genreTotal() const { return m_genreTotal; }
    ItemListModel *genres() { return &m_genres; }
    Q_SIGNAL void genreChanged();
    APIState collectionState() const { return m_collectionState; }
    int collectionTotal() const { return m_collectionTotal; }
    ItemListModel *collections() { return &m_collections; }
    Q_SIGNAL void collectionChanged();
    APIState favoriteState() const { return m_favoriteState; }
    int favoriteTotal() const { return m_favoriteTotal; }
    ItemListModel *favorites() { return &m_favorites; }
    Q_SIGNAL void favoriteChanged();

private:
    struct LazyTab
    {
        APIState *state;
        int *total;
        ItemListModel *list;
        void (EmbyLibraryController::*changed)();
        const char *failureKey;
    };
    QCoro::Task<> loadTab(LazyTab tab, std::function<QCoro::Task<ItemsPage>()> request);

    PrefsService *m_prefs;
    QString m_allPageKey;
    LibrarySetting m_librarySetting{};
    QPointer<EmbyAPI> m_api;
    QString m_title;
    QString m_parentId;
    QString m_type;
    QString m_genreIds;
    QString m_filter;
    int m_sortIndex{0};
    QString m_currentSortOrder{QStringLiteral("Descending")};
    int m_totalCount{0};
    QStringList m_tabs;
    APIState m_collectionState{APIState::idle};
    APIState m_favoriteState{APIState::idle};
    APIState m_genreState{APIState::idle};
    int m_genreTotal{0};
    ItemListModel m_genres;
    int m_collectionTotal{0};
    ItemListModel m_collections;
    int m_favoriteTotal{0};
    ItemListModel m_favorites;
    int m_currentTab{0};
    PagedListModel *m_paging;
    bool m_closed{false};
};
