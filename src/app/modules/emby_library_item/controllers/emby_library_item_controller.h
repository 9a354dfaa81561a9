#pragma once

#include "components/models/item_list_model.h"
#include "components/models/paged_library_controller.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PrefsService;
class QWindow;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyLibraryItem)

// A paged, sortable grid of the items of the current server that match the route's filter
// (parent, genre or collection, person, "IsFavorite"): films and series, or the item types
// the route names. Every list starts at the first sort entry, descending; sort picks are
// never stored.
class EmbyLibraryItemController : public PagedLibraryController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyLibraryItemBinding")

    Q_PROPERTY(QString personIds READ personIds CONSTANT)
    Q_PROPERTY(ItemListModel *loadedItems READ loadedItems CONSTANT)
    // The window's shorter side is at least 600.
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY isTabletChanged)

public:
    // `parameters`: the route's "title", "type", "parentId", "genreIds", "personIds",
    // "filter" and "includeItemTypes"; each absent or null one stays empty.
    EmbyLibraryItemController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                              QObject *parent = nullptr);
    ~EmbyLibraryItemController() override;

    // Binds the library client to the current server and follows the window's size.
    void onInit() override;
    void onClose() override;

    // False without a window.
    bool isTablet() const;
    Q_SIGNAL void isTabletChanged();
    static bool isTabletSize(qreal width, qreal height) { return qMin(width, height) >= 600; }

    QString personIds() const { return m_personIds; }
    // The items the grid has loaded: the paging's own list.
    ItemListModel *loadedItems() const { return m_paging; }

protected:
    // The route's item types (films and series when it names none), with the person filter.
    void completeQuery(ItemsQuery &query, GetItemsOptions &options) const override;

private:
    QWindow *window() const;
    void followWindow();

    QString m_personIds;
    QString m_includeItemTypes;
    bool m_tablet{false};
    QMetaObject::Connection m_widthConnection;
    QMetaObject::Connection m_heightConnection;
};
