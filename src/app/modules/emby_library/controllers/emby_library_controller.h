#pragma once

#include "api/api_state.h"
#include "components/models/item_list_model.h"
#include "components/models/paged_library_controller.h"
#include "models/settings.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariant>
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
class EmbyLibraryController : public PagedLibraryController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyLibraryBinding")

    Q_PROPERTY(QString allPageKey READ allPageKey CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    // The selected tab (the tab controller's index).
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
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
    // `parameters`: the route's "title", "type", "parentId", "genreIds" and "filter"; each
    // absent or null one stays empty.
    EmbyLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                          QObject *parent = nullptr);
    ~EmbyLibraryController() override;

    // Reads the library settings, binds the library client to the current server. The grid
    // asks for its first page when it is shown.
    void onInit() override;

    // The tab bar's tap: selects the tab and loads tabs 1 to 3.
    Q_INVOKABLE void onTabChanged(int index);
    // A genre or collection card: opens the filtered item list with its id as genre filter.
    Q_INVOKABLE void openItemList(const EmbyItem &item) const;

    QCoro::Task<> fetchGenres();
    QCoro::Task<> fetchCollections();
    QCoro::Task<> fetchFavorite();

    QString allPageKey() const { return m_allPageKey; }

    const LibrarySetting &librarySetting() const { return m_librarySetting; }

    QStringList tabs() const { return m_tabs; }
    int currentTab() const { return m_currentTab; }
    // Selects a tab without loading it (the tab area was swiped).
    void setCurrentTab(int index);
    Q_SIGNAL void currentTabChanged();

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

protected:
    // Films, series and videos.
    void completeQuery(ItemsQuery &query, GetItemsOptions &options) const override;
    // A total of 0 keeps the last positive one.
    void takeTotal(qint64 total) override;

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

    QString m_allPageKey;
    LibrarySetting m_librarySetting{};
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
};
