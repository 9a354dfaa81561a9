#pragma once

#include "api/emby_api.h"
#include "components/models/emby_detail_controller.h"

#include "components/models/item_list_model.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcEmbyMediaDetail)

// The state of the media detail page of one item that is not an episode (a film, a series,
// a video, a collection): what EmbyDetailController holds, plus a series' seasons and
// next-up episodes and the similar items.
//
// Registered by EmbyMediaDetailBinding under the item's id, so a page of another item stacks
// with its own. Without a current server nothing is loaded and the state stays idle.
class EmbyMediaDetailController : public EmbyDetailController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyMediaDetailBinding")

    Q_PROPERTY(ItemListModel *similar READ similarModel CONSTANT)
    Q_PROPERTY(ItemListModel *nextUps READ nextUpsModel CONSTANT)
    Q_PROPERTY(ItemListModel *seasons READ seasonsModel CONSTANT)

public:
    // `media`: the route's "media" argument, shown until the item is loaded.
    explicit EmbyMediaDetailController(QString id, std::optional<EmbyItem> media = std::nullopt,
                                       QObject *parent = nullptr);
    ~EmbyMediaDetailController() override;

    void onInit() override;

    QCoro::Task<> fetchData(bool isFirst = true);
    QCoro::Task<> fetchSimilar();
    QCoro::Task<> fetchNextups();
    QCoro::Task<> fetchSeasons();

    // QML form: fetchData (isFirst) and fetchSimilar, as the retry of the empty state.
    Q_INVOKABLE void refresh();

    ItemListModel *similarModel() { return &m_similar; }
    ItemListModel *nextUpsModel() { return &m_nextUps; }
    ItemListModel *seasonsModel() { return &m_seasons; }
    const std::vector<EmbyItem> &similar() const { return m_similar.items(); }
    const std::vector<EmbyItem> &nextUps() const { return m_nextUps.items(); }
    const std::vector<EmbyItem> &seasons() const { return m_seasons.items(); }
    std::optional<SelectedMedia> selectedMedia() const;
    // Null for a series without next-up episodes.
    std::optional<SelectedMedia> chosenMedia() const override { return selectedMedia(); }
    // A series' SeriesName when set, else the item's Name ("" when absent).
    QString castTitle() const override;

private:
    struct SeriesRequests;
    struct NextUpAnswer;

    QCoro::Task<> load(bool isFirst, bool probe);
    // A series' seasons and next-up episodes, asked side by side.
    SeriesRequests askSeriesRows(QString seriesId);
    // Then the first next-up episode's playback info, as soon as the list is in.
    QCoro::Task<NextUpAnswer> askNextUps(QString seriesId);
    QCoro::Task<> takeSeasons(QCoro::Task<ItemList> request);
    void takeNextUps(ItemList items, std::exception_ptr error);

    ItemListModel m_similar;
    ItemListModel m_nextUps;
    ItemListModel m_seasons;
};
