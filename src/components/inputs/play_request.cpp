/*
 * Carries play and cast requests through the router as argument maps, and makes the play button's
 * label. PlayActions::play() picks the route first, because toArguments() needs it to choose which
 * settings record travels; fromArguments() rebuilds the request on the other side. Both directions
 * agree on one form of absence: the writers put an explicit null for an empty field, and orNull()
 * folds invalid, null and JavaScript undefined values into that same null for the readers.
 */
#include "play_request.h"

#include "item_list_model.h"
#include "models/setting_objects.h"

#include "app/routes/route_names.h"
#include "service/playback_reporter.h"
#include "i18n/translations.h"
#include "router/callback.h"
#include "router/router.h"

#include <QJSValue>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayRequest, "kavul.components.play")

namespace {

bool absent(const QVariant &value)
{
    // A variant holding nullptr reports isNull(), so this one test covers each form orNull()
    // folds.
    return playrequest::orNull(value).isNull();
}

// The value as a T; absent for null and undefined, and, with a warning, for another type.
template<class T>
std::optional<T> typed(const QVariant &value, QLatin1String field)
{
    if (absent(value))
        return std::nullopt;
    // The type must match exactly and nothing is converted: an int 1 for a bool field is left out
    // with the warning.
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    qCWarning(lcPlayRequest).nospace() << "play request: " << field << " is a " << value.metaType().name()
                                       << ", not a " << QMetaType::fromType<T>().name() << "; left out";
    return std::nullopt;
}

// A kv::Callback or a QML function; absent for null and undefined, and, with a warning, for
// anything that cannot be called.
kv::Callback callbackOf(const QVariant &value, QLatin1String field)
{
    if (absent(value))
        return {};
    kv::Callback callback = kv::callbackOf(value);
    if (!callback)
        qCWarning(lcPlayRequest).nospace() << "play request: " << field << " is a " << value.metaType().name()
                                           << ", not a callback; left out";
    return callback;
}

QVariant callbackOrNull(const kv::Callback &callback)
{
    // An explicit nullptr reaches QML as null, while an invalid QVariant would arrive as
    // undefined.
    return callback ? QVariant::fromValue(callback) : QVariant::fromValue(nullptr);
}

template<class T>
QVariant valueOrNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

QVariant episodeValues(const std::optional<std::vector<EmbyItem>> &episodes)
{
    // No episodes travel as null but an empty vector as an empty list, so the two stay distinct.
    if (!episodes)
        return QVariant::fromValue(nullptr);
    QVariantList list;
    list.reserve(qsizetype(episodes->size()));
    for (const auto &item : *episodes)
        list.append(QVariant::fromValue(item));
    return list;
}

} // namespace

QString PlayRequest::route(bool longPress) const
{
    return enableMPV && !longPress ? QStringLiteral("player") : QStringLiteral("fvp-player");
}

QVariantMap PlayRequest::toArguments(const QString &route) const
{
    // Any route other than "player" gets playerSetting.
    const bool mpv = route == QLatin1String("player");
    QVariantMap arguments{
        {routes::arg::playerSetting, mpv ? valueOrNull(mpvSetting) : valueOrNull(playerSetting)},
        {routes::arg::site, valueOrNull(site)},
        {routes::arg::media, valueOrNull(media)},
        {routes::arg::playBackinfo, valueOrNull(playBackinfo)},
        {routes::arg::episodes, episodeValues(episodes)},
        {routes::arg::onBack, callbackOrNull(onBack)},
    };
    // Unlike the other keys, this one is left out of the map when unset.
    if (enableLibass)
        arguments.insert(routes::arg::enableLibass, *enableLibass);
    return arguments;
}

PlayRequest PlayRequest::fromArguments(const QVariantMap &arguments)
{
    PlayRequest request;
    const QVariant setting = arguments.value(routes::arg::playerSetting);
    // The type of the record decides which field it fills, so the route is not needed here. Null
    // reaches typed() below and leaves both settings absent.
    if (setting.metaType() == QMetaType::fromType<MpvSetting>())
        request.mpvSetting = setting.value<MpvSetting>();
    else if (setting.metaType() == QMetaType::fromType<QString>())
        request.playerSetting = PlaySetting::deserialize(setting.toString());
    else
        request.playerSetting = typed<PlaySetting>(setting, routes::arg::playerSetting);
    request.site = typed<ServerMirror>(arguments.value(routes::arg::site), routes::arg::site);
    request.media = typed<SelectedMedia>(arguments.value(routes::arg::media), routes::arg::media);
    request.playBackinfo = typed<PlaybackInfo>(arguments.value(routes::arg::playBackinfo), routes::arg::playBackinfo);
    const QVariant episodes = arguments.value(routes::arg::episodes);
    request.episodes = playrequest::episodeList(episodes);
    // episodeList() gives nothing both for a missing value and for a wrong one; absent() keeps the
    // warning to the second.
    if (!request.episodes && !absent(episodes))
        qCWarning(lcPlayRequest).nospace() << "play request: episodes is a " << episodes.metaType().name()
                                           << ", not a list of items; left out";
    request.onBack = callbackOf(arguments.value(routes::arg::onBack), routes::arg::onBack);
    request.enableLibass = typed<bool>(arguments.value(routes::arg::enableLibass), routes::arg::enableLibass);
    return request;
}

QVariantMap CastRequest::toArguments() const
{
    // The key here is playbackInfo, while the player's map uses the separate constant
    // playBackinfo.
    return {
        {routes::arg::url, valueOrNull(url)},
        {routes::arg::title, valueOrNull(title)},
        {routes::arg::media, valueOrNull(media)},
        {routes::arg::playbackInfo, valueOrNull(playbackInfo)},
        {routes::arg::onBack, callbackOrNull(onBack)},
    };
}

namespace playrequest {

QVariant orNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant::fromValue(nullptr);
    // A QJSValue holding undefined is still a valid variant and passes the test above, so it has
    // to be unpacked.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = value.value<QJSValue>();
        if (js.isUndefined() || js.isNull())
            return QVariant::fromValue(nullptr);
    }
    return value;
}

std::optional<std::vector<EmbyItem>> episodeList(const QVariant &episodes)
{
    const QVariant given = orNull(episodes);
    if (given.isNull())
        return std::nullopt;
    // QML may hand over the list model itself. Its items are copied, so the request does not
    // follow later changes of the model; any other QObject counts as no list.
    if (given.metaType().flags() & QMetaType::PointerToQObject) {
        auto *model = qobject_cast<ItemListModel *>(given.value<QObject *>());
        return model ? std::optional(model->items()) : std::nullopt;
    }
    return playback::episodesFromArgument(given);
}


QString remainingTime(qint64 ticks)
{
    // 10,000,000 ticks make a second: 75,000,000,000 ticks are 7500 s, which gives 2 hours and
    // (7500 % 3600) / 60 = 5 minutes. Anything under a minute shows as 0 minutes.
    const qint64 seconds = std::max<qint64>(ticks, 0) / 10'000'000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QString text;
    if (hours >= 1)
        text = QString::number(hours) + kv::tr(QStringLiteral("Hour")) + QLatin1Char(' ');
    return text + QString::number(minutes) + QLatin1Char(' ') + kv::tr(QStringLiteral("Minute"));
}

bool showsRemainingTime(const EmbyItem &item)
{
    // playLabel() dereferences UserData and RunTimeTicks on the strength of this test, so both
    // checks must stay.
    return item.UserData && item.UserData->PlayedPercentage && item.Type != QStringLiteral("Series")
           && item.RunTimeTicks;
}

QString playLabel(const EmbyItem &item)
{
    if (!showsRemainingTime(item))
        return kv::tr(QStringLiteral("Play"));
    // A missing position counts as 0 and leaves the whole run time. With 72,000,000,000 ticks of
    // run time and a position of 18,000,000,000, 54,000,000,000 remain, which is 1 hour 30
    // minutes. A position past the end goes negative, which remainingTime() turns into 0.
    const qint64 left = *item.RunTimeTicks - item.UserData->PlaybackPositionTicks.value_or(0);
    return kv::tr(QStringLiteral("Remain")) + QLatin1Char(' ') + remainingTime(left);
}

} // namespace playrequest

QString PlayActions::label(const EmbyItem &item) const
{
    return playrequest::playLabel(item);
}

bool PlayActions::resumable(const EmbyItem &item) const
{
    // The same test playLabel() uses, so the resume form and the label cannot disagree.
    return playrequest::showsRemainingTime(item);
}

PlayRequest PlayActions::request(PlaySettingObject *playerSetting, MpvSettingObject *mpvSetting) const
{
    // Both records are taken because the press that decides the route comes later, in play().
    PlayRequest request;
    if (playerSetting)
        request.playerSetting = playerSetting->record();
    if (mpvSetting)
        request.mpvSetting = mpvSetting->record();
    return request;
}

void PlayActions::play(const PlayRequest &request, bool longPress) const
{
    // Worked out once and used for both the navigation and the map, so the settings record fits
    // the player that opens.
    const QString route = request.route(longPress);
    kv::Router::instance().toNamed(route, {}, request.toArguments(route));
}

void PlayActions::cast(const CastRequest &request) const
{
    kv::Router::instance().toNamed(routes::screencast, {}, request.toArguments());
}
