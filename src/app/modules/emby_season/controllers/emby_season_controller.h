#pragma once

#include "api/api_state.h"
#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "registry/service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>


class EmbyAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbySeason)

// The season page's data: the season (the route's "media" argument, which draws the header)
// and its episodes in server order. onInit, with a current server, binds the library client
// and loads the episodes of the season `id`.
class EmbySeasonController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbySeasonBinding")

    Q_PROPERTY(QString id READ id CONSTANT)
    // The season; empty, with hasMedia false, when the route gave none.
    Q_PROPERTY(EmbyItem media READ mediaValue CONSTANT)
    Q_PROPERTY(bool hasMedia READ hasMedia CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    // The header's title: the season's SeriesName, a blank and its Name (absent parts left out).
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    // `id` and `media`: the route's "id" parameter and "media" argument.
    EmbySeasonController(QString id, std::optional<EmbyItem> media, QObject *parent = nullptr);
    ~EmbySeasonController() override;

    void onInit() override;

    QCoro::Task<> fetchData();
    Q_INVOKABLE QCoro::QmlTask fetchDataAsync();

    QString id() const { return m_id; }
    const std::optional<EmbyItem> &media() const { return m_media; }
    EmbyItem mediaValue() const { return m_media.value_or(EmbyItem{}); }
    bool hasMedia() const { return m_media.has_value(); }
    ItemListModel *episodesModel() { return &m_episodes; }
    const std::vector<EmbyItem> &episodes() const { return m_episodes.items(); }
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();
    QString title() const;

private:
    void setApiState(APIState state);

    PrefsService *m_prefs{nullptr};
    QPointer<EmbyAPI> m_api;
    QString m_id;
    std::optional<EmbyItem> m_media;
    ItemListModel m_episodes;
    APIState m_apiState{APIState::idle};
};
