/*
 * Loads a season's episodes into a model and reports the outcome through the API state and
 * snackbars. onInit needs a current server and starts fetchData, which can be run again through
 * fetchDataAsync. An answer that is only partly readable still counts as success, with a message
 * about what was lost.
 */
#include "emby_season_controller.h"

#include "api/emby_api.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbySeason, "kavul.emby_season")

EmbySeasonController::EmbySeasonController(QString id, std::optional<EmbyItem> media, QObject *parent)
    : kv::Service(parent)
    , m_id(std::move(id))
    , m_media(std::move(media))
{
    auto &registry = kv::Registry::instance();
    // The settings service is required, as onInit uses it without a null test. The client is
    // looked up with tryFind and may be null, which fetchData turns into a failure.
    m_prefs = registry.find<PrefsService>();
    m_api = registry.tryFind<EmbyAPI>();
}

EmbySeasonController::~EmbySeasonController() = default;

void EmbySeasonController::onInit()
{
    const std::optional<Server> server = m_prefs->server();
    if (!server) {
        qCDebug(lcEmbySeason) << "no current server: nothing is loaded";
        return;
    }
    if (m_api)
        m_api->setBaseURL(*server);
    fetchData();
}

QCoro::Task<> EmbySeasonController::fetchData()
{
    QPointer<EmbySeasonController> self(this);
    setApiState(APIState::loading);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        // Without a season argument the series id is empty and the request relies on the season id
        // alone.
        const QString seriesId = m_media ? m_media->SeriesId.value_or(QString()) : QString();
        ItemList episodes = co_await m_api->getEpisodes(m_id, seriesId);
        if (!self)
            co_return;
        // Copied out first, because the list is moved into the model before the loss is reported.
        const LostEntries lost = episodes.lost;
        // Nothing readable at all: the season failed, as an answer that cannot be read.
        if (episodes.empty() && lost)
            throw std::runtime_error(lost.error.toStdString());
        m_episodes.setItems(std::move(episodes));
        setApiState(APIState::success);
        // The season shows the episodes that could be read.
        if (lost)
            kv::Overlays::instance().showSnackbar(
                {.title = kv::tr(QStringLiteral("Get_season_failed")), .message = lost.error});
    } catch (const std::exception &error) {
        // Matches toStdString above, which encodes as UTF-8, so localised messages survive the
        // trip through the exception.
        const QString text = QString::fromUtf8(error.what());
        qCWarning(lcEmbySeason).noquote() << "season episodes:" << text;
        // Once the controller is gone the error is only logged; no snackbar appears over another
        // page.
        if (self) {
            setApiState(APIState::failure);
            kv::Overlays::instance().showSnackbar({.title = kv::tr(QStringLiteral("Get_season_failed")), .message = text});
        }
    }
}

QCoro::QmlTask EmbySeasonController::fetchDataAsync()
{
    return fetchData();
}

// Joins only the parts that are present, so no stray blank appears: "Show" and "Season 1" give
// "Show Season 1", while a Name alone gives "Season 1".
QString EmbySeasonController::title() const
{
    if (!m_media)
        return {};
    QStringList parts;
    if (m_media->SeriesName)
        parts << *m_media->SeriesName;
    if (m_media->Name)
        parts << *m_media->Name;
    return parts.join(QLatin1Char(' '));
}

void EmbySeasonController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}
