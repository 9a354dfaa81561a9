#pragma once

#include "api/emby_api.h"
#include "components/models/emby_detail_controller.h"

#include "components/models/item_list_model.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcEmbyEpisodeDetail)

// The state of the episode page: what EmbyDetailController holds, plus the row of its
// season's episodes, switched in place.
//
// Registered by EmbyEpisodeDetailBinding under the route's "id" parameter and made from the
// route ("media" argument). Without the id parameter, or without a current server, nothing
// is loaded.
class EmbyEpisodeDetailController : public EmbyDetailController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyEpisodeDetailBinding")

    Q_PROPERTY(ItemListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(int episodeIndex READ episodeIndex NOTIFY episodeIndexChanged)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen CONSTANT)

public:
    // `media`: the route's "media" argument; `idGiven`: the route had an "id" parameter.
    explicit EmbyEpisodeDetailController(QString id, std::optional<EmbyItem> media = std::nullopt,
                                         bool idGiven = true, QObject *parent = nullptr);
    ~EmbyEpisodeDetailController() override;

    void onInit() override;

    QCoro::Task<> fetchData(bool isFirst = true);
    QCoro::Task<> fetchEpisodes();
    using EmbyDetailController::fetchPlayURL;
    // The play URL of the current episode.
    QCoro::Task<> fetchPlayURL();

    Q_INVOKABLE void selectEpisodes(int index);
    Q_INVOKABLE void changeEpisode(EmbyItem episode);

    // QML form.
    Q_INVOKABLE QCoro::QmlTask fetchDataAsync();

    ItemListModel *episodesModel() { return &m_episodes; }
    const std::vector<EmbyItem> &episodes() const { return m_episodes.items(); }
    int episodeIndex() const { return m_episodeIndex; }
    Q_SIGNAL void episodeIndexChanged();
    SelectedMedia selectedMedia() const;
    std::optional<SelectedMedia> chosenMedia() const override { return selectedMedia(); }
    // The item's Name, "" when absent.
    QString castTitle() const override { return m_item.Name.value_or(QString()); }
    // The store key isLargeScreen, read now.
    bool isLargeScreen() const;

protected:
    // The season's episodes follow a reloaded episode.
    QCoro::Task<> reloaded() override;

private:
    // The season's episodes as asked for one season and series.
    struct EpisodesRequest
    {
        QString seasonId;
        QString seriesId;
        QCoro::Task<ItemList> request;
    };

    QCoro::Task<> load(bool isFirst, bool probe);
    EpisodesRequest askEpisodes(const EmbyItem &episode);
    QCoro::Task<> takeEpisodes(QCoro::Task<ItemList> request);
    void setEpisodeIndex(int index);

    ItemListModel m_episodes;
    int m_episodeIndex{0};
    bool m_idGiven{true};
};
