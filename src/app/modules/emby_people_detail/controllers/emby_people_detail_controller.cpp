/*
 * Loads a person's server record and two title rows, and keeps a favourite flag that can change
 * before the server has answered. onInit starts both loads. fetchItem drives the API state and the
 * flag, while fetchAll fills the movie and series models through fetchData and only logs its
 * failures. The loads are coroutines that can resume after the page is closed, so they hold a
 * guarded pointer to the controller and test it before touching members. onClose compares the flag
 * with the loaded record and passes a difference on.
 */
#include "emby_people_detail_controller.h"

#include "service/item_cache.h"

#include "api/emby_api.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QTimer>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyPeopleDetail, "kavul.emby_people_detail")

EmbyPeopleDetailController::EmbyPeopleDetailController(PrefsService *prefs, EmbyAPI *api,
                                                       std::optional<Person> person, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
    , m_argument(std::move(person))
{
}

EmbyPeopleDetailController::~EmbyPeopleDetailController() = default;

// The order matters: a QCoro task runs at once up to its first suspension, so the base URL must be
// set before the fetches send anything. m_person must be filled first too, since fetchItem reads
// its Name and fetchAll its Id.
void EmbyPeopleDetailController::onInit()
{
    if (m_prefs && m_api) {
        if (const std::optional<Server> current = m_prefs->server())
            m_api->setBaseURL(*current);
    }
    if (m_argument) {
        m_person = *m_argument;
        Q_EMIT personChanged();
        fetchItem();
        fetchAll();
    }
    m_items = m_prefs ? m_prefs->items() : nullptr;
}

void EmbyPeopleDetailController::onClose()
{
    if (!m_items)
        return;
    // The loaded record is the baseline, because toggleFavorite changes only m_isFavorite. Loaded
    // false and toggled once gives true, which is reported; toggled twice it is false again and
    // nothing is sent.
    const std::optional<bool> loaded =
        m_loadedPerson.UserData ? m_loadedPerson.UserData->IsFavorite : std::optional<bool>();
    // An absent state differs from both flags.
    if (loaded && *loaded == m_isFavorite)
        return;
    // Copies all the deferred call needs, since the lambda must not reach back into this
    // controller.
    FavoriteChange change{personId(), QStringLiteral("Person"), m_isFavorite, std::nullopt, m_person};
    // Runs after the close, even though this controller is gone by then.
    QTimer::singleShot(0, m_items.data(), [items = m_items, change] {
        if (items)
            items->reportFavorite(change);
    });
}

QCoro::Task<> EmbyPeopleDetailController::fetchItem()
{
    // Becomes null when the controller is destroyed during the wait; `this` must not be used after
    // a co_await until this has been tested.
    QPointer<EmbyPeopleDetailController> self(this);
    setApiState(APIState::loading);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        // The lookup goes by name, not by id; an absent Name is sent as an empty string.
        std::optional<Person> answer = co_await m_api->getPerson(m_person.Name.value_or(QString()));
        if (!self)
            co_return;
        // An empty answer is a failure without an exception. The record and the flag loaded
        // earlier stay as they are.
        if (!answer) {
            setApiState(APIState::failure);
            co_return;
        }
        m_loadedPerson = std::move(*answer);
        Q_EMIT loadedPersonChanged();
        // The server's state replaces the local flag, also on a refresh. A record without
        // UserData, or without IsFavorite in it, counts as not favourite.
        setFavorite(m_loadedPerson.UserData ? m_loadedPerson.UserData->IsFavorite.value_or(false) : false);
        setApiState(APIState::success);
    } catch (const std::exception &error) {
        qCDebug(lcEmbyPeopleDetail).noquote() << "fetch person item " << error.what();
        if (self)
            setApiState(APIState::failure);
    }
}

QCoro::Task<> EmbyPeopleDetailController::fetchAll()
{
    QPointer<EmbyPeopleDetailController> self(this);
    try {
        // Asked side by side, taken in turn: the movie row comes first, and a failed movie
        // request leaves the series row as it was.
        QCoro::Task<std::vector<EmbyItem>> moviesRequest = fetchData(QStringLiteral("Movie"));
        // Both tasks exist before the first co_await, so the second request does not wait for the
        // first one's answer.
        QCoro::Task<std::vector<EmbyItem>> seriesRequest = fetchData(QStringLiteral("Series"));
        std::vector<EmbyItem> movies = co_await moviesRequest;
        if (!self)
            co_return;
        m_movies.setItems(std::move(movies));
        std::vector<EmbyItem> series = co_await seriesRequest;
        if (!self)
            co_return;
        m_series.setItems(std::move(series));
    } catch (const std::exception &error) {
        qCDebug(lcEmbyPeopleDetail).noquote() << "fetch person all " << error.what();
    }
}

// An exception thrown here is kept in the task and rethrown where fetchAll awaits it, so a missing
// client ends in that method's catch block.
QCoro::Task<std::vector<EmbyItem>> EmbyPeopleDetailController::fetchData(QString type)
{
    if (!m_api)
        throw std::runtime_error("no library client");
    ItemsQuery query;
    query.filters = QString();
    query.genreIds = QString();
    query.includeItemTypes = type;
    query.page = 0;
    query.parentId = QString();
    query.sortBy = QStringLiteral("SortName");
    query.sortOrder = QStringLiteral("Descending");
    GetItemsOptions options;
    options.personIds = personId();
    ItemsPage page = co_await m_api->getItems(std::move(query), std::move(options));
    co_return std::move(page.items);
}

// Flips the flag first and sends the request afterwards, so the page shows the new state without
// waiting for the server.
QCoro::Task<> EmbyPeopleDetailController::toggleFavorite()
{
    QPointer<EmbyPeopleDetailController> self(this);
    const bool favorite = !m_isFavorite;
    setFavorite(favorite);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        co_await m_api->toggleFavorite(personId(), favorite);
    } catch (const std::exception &error) {
        // Not reported: the flag stays as the user set it.
        qCDebug(lcEmbyPeopleDetail).noquote() << "toggle favourite " << error.what();
    }
}

// Reloads the person's record only; the movie and series rows are not asked for again.
QCoro::QmlTask EmbyPeopleDetailController::refresh()
{
    return fetchItem();
}

QCoro::QmlTask EmbyPeopleDetailController::toggleFavoriteAsync()
{
    return toggleFavorite();
}

// Signals only a real change, so setting the same value twice does not wake the bindings.
void EmbyPeopleDetailController::setFavorite(bool favorite)
{
    if (favorite == m_isFavorite)
        return;
    m_isFavorite = favorite;
    Q_EMIT isFavoriteChanged();
}

void EmbyPeopleDetailController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}
