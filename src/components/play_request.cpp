/*
 * Turns the values a view holds about a media item into button text and into navigation requests
 * for the player and cast routes. The free functions do the converting; PlayActions keeps no state
 * and passes QML values through them to the router. A play request picks its route first, because
 * the argument map depends on it. The label and the resume test share one condition, so the text
 * and the button's form agree.
 */
#include "play_request.h"

#include "callbacks.h"
#include "item_list_model.h"

#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "router/callback.h"
#include "router/router.h"

#include <QJSEngine>
#include <QJSValue>

namespace playrequest {

QString playRoute(bool enableMPV, bool longPress)
{
    return enableMPV && !longPress ? QStringLiteral("player") : QStringLiteral("fvp-player");
}

QVariant orNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant::fromValue(nullptr);
    // A QVariant wrapping a JavaScript undefined or null is itself valid and non-null, so it gets
    // past the first test and must be unwrapped to be seen as absent.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = value.value<QJSValue>();
        if (js.isUndefined() || js.isNull())
            return QVariant::fromValue(nullptr);
    }
    return value;
}

// Tries the accepted shapes in turn: an ItemListModel, a vector of EmbyItem, then a list or
// JavaScript array. A value of another shape is returned as given.
QVariant episodeList(const QVariant &episodes)
{
    const QVariant given = orNull(episodes);
    if (given.isNull())
        return given;
    QVariantList copy;
    // A variant that holds no object gives a null pointer here, and qobject_cast passes null on,
    // so the other shapes fall through to the tests below.
    if (auto *model = qobject_cast<ItemListModel *>(given.value<QObject *>())) {
        for (const auto &item : model->items())
            copy.append(QVariant::fromValue(item));
        return copy;
    }
    if (given.metaType() == QMetaType::fromType<std::vector<EmbyItem>>()) {
        for (const auto &item : given.value<std::vector<EmbyItem>>())
            copy.append(QVariant::fromValue(item));
        return copy;
    }
    QVariant list = given;
    // A JavaScript array has to be turned into a plain variant before its entries can be checked
    // by type.
    if (list.metaType() == QMetaType::fromType<QJSValue>())
        list = list.value<QJSValue>().toVariant();
    if (list.canConvert<QVariantList>()) {
        // Entries that are not EmbyItem are dropped, so a list without one gives an empty list,
        // not null.
        for (const QVariant &entry : list.toList()) {
            if (entry.metaType() == QMetaType::fromType<EmbyItem>())
                copy.append(entry);
        }
        return copy;
    }
    return given;
}

QVariantMap playArguments(const QString &route, const PlayFields &fields)
{
    const bool mpv = route == QLatin1String("player");
    return {
        {routes::arg::playerSetting, orNull(mpv ? fields.mpvSetting : fields.playerSetting)},
        {routes::arg::site, orNull(fields.site)},
        {routes::arg::media, orNull(fields.media)},
        {routes::arg::playBackinfo, orNull(fields.playBackinfo)},
        {routes::arg::episodes, episodeList(fields.episodes)},
        {routes::arg::onBack, orNull(fields.onBack)},
    };
}

QVariantMap castArguments(const CastFields &fields)
{
    return {
        {routes::arg::url, orNull(fields.url)},
        {routes::arg::title, orNull(fields.title)},
        {routes::arg::media, orNull(fields.media)},
        {routes::arg::playbackInfo, orNull(fields.playbackInfo)},
        {routes::arg::onBack, orNull(fields.onBack)},
    };
}

QString remainingTime(qint64 ticks)
{
    // 75,000,000,000 ticks are 7,500 seconds: 2 hours, and 300 seconds left over make 5 minutes.
    // Anything under a minute shows as 0 minutes.
    const qint64 seconds = std::max<qint64>(ticks, 0) / 10'000'000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QString text;
    if (hours >= 1)
        text = QString::number(hours) + kv::tr(QStringLiteral("Hour")) + QLatin1Char(' ');
    return text + QString::number(minutes) + QLatin1Char(' ') + kv::tr(QStringLiteral("Minute"));
}

// Tests that the percentage and the run time are present, not how large they are. playLabel
// dereferences both UserData and RunTimeTicks on the strength of this result.
bool showsRemainingTime(const EmbyItem &item)
{
    return item.UserData && item.UserData->PlayedPercentage && item.Type != QStringLiteral("Series")
           && item.RunTimeTicks;
}

QString playLabel(const EmbyItem &item)
{
    if (!showsRemainingTime(item))
        return kv::tr(QStringLiteral("Play"));
    // A missing position counts as 0 and leaves the whole run time. With 36,000,000,000 ticks of
    // run time and a position of 6,000,000,000, 30,000,000,000 remain, which is 50 minutes. A
    // position past the end goes negative and is clamped in remainingTime.
    const qint64 left = *item.RunTimeTicks - item.UserData->PlaybackPositionTicks.value_or(0);
    return kv::tr(QStringLiteral("Remain")) + QLatin1Char(' ') + remainingTime(left);
}

} // namespace playrequest

QString PlayActions::label(const QVariant &item) const
{
    // A variant that cannot give an EmbyItem yields a default-constructed one.
    return playrequest::playLabel(item.value<EmbyItem>());
}

bool PlayActions::resumable(const QVariant &item) const
{
    return playrequest::showsRemainingTime(item.value<EmbyItem>());
}

void PlayActions::play(bool enableMPV, bool longPress, const QVariant &playerSetting, const QVariant &mpvSetting,
                       const QVariant &site, const QVariant &media, const QVariant &playBackinfo,
                       const QVariant &episodes, const QVariant &onBack, const QVariant &onTap) const
{
    callbacks::invoke(onTap, {}, qjsEngine(this));
    const QString route = playrequest::playRoute(enableMPV, longPress);
    // The braces fill PlayFields by position. Its fields are all QVariant, so a swapped pair would
    // still compile; keep this order equal to the struct's.
    const QVariantMap arguments = playrequest::playArguments(
        route, {playerSetting, mpvSetting, site, media, playBackinfo, episodes, onBack});
    kv::Router::instance().toNamed(route, {}, arguments);
}

void PlayActions::cast(const QVariant &url, const QVariant &title, const QVariant &media,
                       const QVariant &playbackInfo, const QVariant &onBack) const
{
    kv::Router::instance().toNamed(routes::screencast, {},
                                   playrequest::castArguments({url, title, media, playbackInfo, onBack}));
}
