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
    return playrequest::orNull(value).isNull();
}

// The value as a T; absent for null and undefined, and, with a warning, for another type.
template<class T>
std::optional<T> typed(const QVariant &value, QLatin1String field)
{
    if (absent(value))
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    qCWarning(lcPlayRequest).nospace() << "play request: " << field << " is a " << value.metaType().name()
                                       << ", not a " << QMetaType::fromType<T>().name() << "; left out";
    return std::nullopt;
}

// A settings record given as the value or as the QML object a page binds to.
template<class Object, class Record>
std::optional<Record> recordOf(const QVariant &value, QLatin1String field)
{
    if (const auto *object = qobject_cast<const Object *>(value.value<QObject *>()))
        return object->record();
    return typed<Record>(value, field);
}

template<class T>
QVariant valueOrNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

QVariant episodeValues(const std::optional<std::vector<EmbyItem>> &episodes)
{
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
    const bool mpv = route == QLatin1String("player");
    QVariantMap arguments{
        {routes::arg::playerSetting, mpv ? valueOrNull(mpvSetting) : valueOrNull(playerSetting)},
        {routes::arg::site, valueOrNull(site)},
        {routes::arg::media, valueOrNull(media)},
        {routes::arg::playBackinfo, valueOrNull(playBackinfo)},
        {routes::arg::episodes, episodeValues(episodes)},
        {routes::arg::onBack, onBack.isValid() ? onBack : QVariant::fromValue(nullptr)},
    };
    if (enableLibass)
        arguments.insert(routes::arg::enableLibass, *enableLibass);
    return arguments;
}

PlayRequest PlayRequest::fromArguments(const QVariantMap &arguments)
{
    PlayRequest request;
    const QVariant setting = arguments.value(routes::arg::playerSetting);
    if (setting.metaType() == QMetaType::fromType<MpvSetting>())
        request.mpvSetting = setting.value<MpvSetting>();
    else if (setting.metaType() == QMetaType::fromType<QString>())
        request.playerSetting = PlaySetting::deserialize(setting.toString());
    else
        request.playerSetting = typed<PlaySetting>(setting, routes::arg::playerSetting);
    request.site = typed<ServerMirror>(arguments.value(routes::arg::site), routes::arg::site);
    request.media = typed<SelectedMedia>(arguments.value(routes::arg::media), routes::arg::media);
    request.playBackinfo = typed<PlaybackInfo>(arguments.value(routes::arg::playBackinfo), routes::arg::playBackinfo);
    request.setEpisodes(arguments.value(routes::arg::episodes));
    request.setOnBack(arguments.value(routes::arg::onBack));
    request.enableLibass = typed<bool>(arguments.value(routes::arg::enableLibass), routes::arg::enableLibass);
    return request;
}

QVariant PlayRequest::readPlayerSetting() const
{
    return valueOrNull(playerSetting);
}

void PlayRequest::setPlayerSetting(const QVariant &value)
{
    playerSetting = recordOf<PlaySettingObject, PlaySetting>(value, QLatin1String("playerSetting"));
}

QVariant PlayRequest::readMpvSetting() const
{
    return valueOrNull(mpvSetting);
}

void PlayRequest::setMpvSetting(const QVariant &value)
{
    mpvSetting = recordOf<MpvSettingObject, MpvSetting>(value, QLatin1String("mpvSetting"));
}

QVariant PlayRequest::readSite() const
{
    return valueOrNull(site);
}

void PlayRequest::setSite(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<PlaySite>())
        site = value.value<PlaySite>().mirror;
    else
        site = typed<ServerMirror>(value, routes::arg::site);
}

QVariant PlayRequest::readMedia() const
{
    return valueOrNull(media);
}

void PlayRequest::setMedia(const QVariant &value)
{
    media = typed<SelectedMedia>(value, routes::arg::media);
}

QVariant PlayRequest::readPlayBackinfo() const
{
    return valueOrNull(playBackinfo);
}

void PlayRequest::setPlayBackinfo(const QVariant &value)
{
    playBackinfo = typed<PlaybackInfo>(value, routes::arg::playBackinfo);
}

QVariant PlayRequest::readEpisodes() const
{
    return episodeValues(episodes);
}

void PlayRequest::setEpisodes(const QVariant &value)
{
    episodes = playrequest::episodeList(value);
    if (!episodes && !absent(value))
        qCWarning(lcPlayRequest).nospace() << "play request: episodes is a " << value.metaType().name()
                                           << ", not a list of items; left out";
}

QVariant PlayRequest::readOnBack() const
{
    return onBack.isValid() ? onBack : QVariant::fromValue(nullptr);
}

void PlayRequest::setOnBack(const QVariant &value)
{
    onBack = absent(value) ? QVariant() : value;
}

QVariantMap CastRequest::toArguments() const
{
    return {
        {routes::arg::url, valueOrNull(url)},
        {routes::arg::title, valueOrNull(title)},
        {routes::arg::media, valueOrNull(media)},
        {routes::arg::playbackInfo, valueOrNull(playbackInfo)},
        {routes::arg::onBack, onBack.isValid() ? onBack : QVariant::fromValue(nullptr)},
    };
}

QVariant CastRequest::readOnBack() const
{
    return onBack.isValid() ? onBack : QVariant::fromValue(nullptr);
}

void CastRequest::setOnBack(const QVariant &value)
{
    onBack = absent(value) ? QVariant() : value;
}

namespace playrequest {

QVariant orNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant::fromValue(nullptr);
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
    if (given.metaType().flags() & QMetaType::PointerToQObject) {
        auto *model = qobject_cast<ItemListModel *>(given.value<QObject *>());
        return model ? std::optional(model->items()) : std::nullopt;
    }
    return playback::episodesFromArgument(given);
}


QString remainingTime(qint64 ticks)
{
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
    return item.UserData && item.UserData->PlayedPercentage && item.Type != QStringLiteral("Series")
           && item.RunTimeTicks;
}

QString playLabel(const EmbyItem &item)
{
    if (!showsRemainingTime(item))
        return kv::tr(QStringLiteral("Play"));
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
    return playrequest::showsRemainingTime(item);
}

void PlayActions::play(const PlayRequest &request, bool longPress) const
{
    const QString route = request.route(longPress);
    kv::Router::instance().toNamed(route, {}, request.toArguments(route));
}

void PlayActions::cast(const CastRequest &request) const
{
    kv::Router::instance().toNamed(routes::screencast, {}, request.toArguments());
}
