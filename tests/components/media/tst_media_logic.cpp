// What the media parts decide in C++: the play and cast requests on the real router, the
// play label, the cards' images, captions and tap routes, the external-player links on the
// URL launcher's channel, and the paged list of the grids.
#include "components/inputs/external_player.h"
#include "components/cards/media_card_info.h"
#include "components/models/paged_list_model.h"
#include "components/inputs/play_request.h"
#include "components/models/select_option_model.h"

#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/settings.h"
#include "overlay/overlays.h"
#include "router/callback.h"
#include "router/router.h"

#include <kavul/plugin_registrar.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace {

// Registers nothing, so a route can be opened here without creating a controller behind it.
class NoBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override {}
};

// The tests read the router's stack, names and arguments. The page address is a placeholder that
// no check looks at, and there is no transition to wait for.
kv::RouteDef route(const char *name)
{
    return {QString::fromLatin1(name), std::make_shared<NoBinding>(), QUrl(QStringLiteral("qrc:/none.qml")),
            kv::Transition::None, {}};
}

// The name is fixed to "Pilot", which captions() expects to read back. Fields not set here keep
// their defaults, so a test sets just those it is about.
EmbyItem item(const QString &id, const QString &type)
{
    EmbyItem i;
    i.Id = id;
    i.Type = type;
    i.Name = QStringLiteral("Pilot");
    return i;
}

// Converts a time to ticks at 10,000,000 per second. Widening the hours first keeps the arithmetic
// in 64 bits: 2 h 20 min 30 s is 8430 s, or 84,300,000,000 ticks, which a 32-bit int cannot hold.
qint64 ticks(int hours, int minutes, int seconds)
{
    return (qint64(hours) * 3600 + minutes * 60 + seconds) * 10'000'000;
}

// Filled by collect() while it is installed as the message handler. It is shared between tests, so
// a test clears it before installing the handler.
QStringList lines;
// Qt calls a message handler on the thread that logs, so appends from different threads must be
// serialised.
QMutex linesMutex;
// While this is installed, messages are kept in lines instead of being printed. The previous
// handler has to be put back afterwards.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&linesMutex);
    lines << message;
}

} // namespace

// Each slot runs as a test against the process-wide router and overlays, so init() has to undo
// what the last one left there. A slot ending in _data supplies rows, and the slot of the same
// name runs once for each row.
class TestMediaLogic : public QObject
{
    Q_OBJECT

    kv::Router &router = kv::Router::instance();

    // Gives the pattern a route was registered under, with ":id" left unfilled, so expectations
    // compare against "/emby-media-detail/:id". It is empty when no route is open.
    QString current() const { return router.current() ? router.current()->routeName() : QString(); }
    QVariantMap arguments() const { return router.current() ? router.current()->arguments() : QVariantMap(); }

private slots:
    // The expected labels and messages are English text, so the locale is fixed instead of being
    // taken from the machine.
    void initTestCase()
    {
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("en_US"));
        // The names must match what the code under test opens, because current() is compared with
        // these strings.
        router.setRoutes({route("/home"), route("/emby-media-detail/:id"), route("/emby-episode-detail"),
                          route("/player"), route("/fvp-player"), route("/screencast"), route("/emby-library")});
    }

    // Runs before each test and each data row. Afterwards the depth is 1 with "/home" on top,
    // which is the base for the depths counted in duplicates().
    void init()
    {
        router.reset();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto &overlays = kv::Overlays::instance();
        // A message left by one openApp row would spoil the next row's visibility check, so they
        // are dismissed until none is showing.
        while (overlays.snackbarVisible())
            overlays.dismissSnackbar();
    }

    // ---- play and cast requests ----

    void playRequest_data()
    {
        // The last column says which record must arrive under "playerSetting": the libmpv one for
        // "/player", the other for "/fvp-player". A tap with libmpv on is the one combination that
        // leads to "/player".
        QTest::addColumn<bool>("enableMPV");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("mpvSetting");

        QTest::newRow("libmpv on, tap") << true << false << "/player" << true;
        QTest::newRow("libmpv on, long press") << true << true << "/fvp-player" << false;
        QTest::newRow("libmpv off, tap") << false << false << "/fvp-player" << false;
        QTest::newRow("libmpv off, long press") << false << true << "/fvp-player" << false;
    }

    // Both setting records are filled in, so finding the right one in the arguments shows that
    // play() chose it by route and did not just pass on the one it had.
    void playRequest()
    {
        QFETCH(bool, enableMPV);
        QFETCH(bool, longPress);
        QFETCH(QString, route);
        QFETCH(bool, mpvSetting);

        SelectedMedia media;
        media.id = QStringLiteral("m1");
        media.position = std::chrono::milliseconds(4200);
        PlaybackInfo info;
        info.PlaySessionId = QStringLiteral("session");
        int backCalls = 0;
        const kv::Callback onBack([&](const QVariantList &) { ++backCalls; });

        PlayRequest request;
        request.enableMPV = enableMPV;
        request.playerSetting = PlaySetting::defaults();
        request.mpvSetting = MpvSetting::defaults();
        request.media = media;
        request.playBackinfo = info;
        request.onBack = onBack;
        PlayActions actions;
        actions.play(request, longPress);

        // PlayButton's opening signal before the route opens is tst_media_views' playButton.
        QCOMPARE(current(), route);
        const QVariantMap args = arguments();
        // QVariantMap sorts its keys, so the list is alphabetical. There is no separate key for
        // the libmpv record, as both kinds travel under "playerSetting".
        QCOMPARE(args.keys(), (QStringList{"episodes", "media", "onBack", "playBackinfo", "playerSetting", "site"}));
        if (mpvSetting)
            QCOMPARE(args["playerSetting"].value<MpvSetting>(), MpvSetting::defaults());
        else
            QCOMPARE(args["playerSetting"].value<PlaySetting>(), PlaySetting::defaults());
        QCOMPARE(args["media"].value<SelectedMedia>(), media);
        QCOMPARE(args["playBackinfo"].value<PlaybackInfo>().PlaySessionId, QStringLiteral("session"));
        // Absent values travel as null under their keys.
        QVERIFY(args["site"].isNull());
        QVERIFY(args["episodes"].isNull());
        // An invalid QVariant also answers true to isNull(), and that is what a missing key
        // yields. Checking the type proves that a real null was stored.
        QCOMPARE(args["site"].metaType(), QMetaType::fromType<std::nullptr_t>());
        // The map must carry a callable, not just some value, so it is invoked. The lambda ignores
        // the argument and counts the call.
        kv::invokeCallback(args["onBack"], {QVariant::fromValue(std::chrono::milliseconds(5))});
        QCOMPARE(backCalls, 1);
    }

    // The request must own its episodes. The list model is emptied right after setEpisodes(), so a
    // request that still referred to the model would have nothing to send.
    void episodesTravelAsACopy()
    {
        ItemListModel season;
        season.setItems({item(QStringLiteral("e1"), QStringLiteral("Episode")), item(QStringLiteral("e2"), QStringLiteral("Episode"))});
        PlayRequest request;
        request.setEpisodes(season.items());
        season.clear();
        // The route name is given without its leading slash here, unlike the names the router
        // reports.
        const QVariantMap args = request.toArguments(QStringLiteral("fvp-player"));
        const QVariantList episodes = args["episodes"].toList();
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes[1].value<EmbyItem>().Id, QStringLiteral("e2"));
    }

    void playRequestReadsBackFromItsArguments_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("libmpv player") << "player";
        QTest::newRow("second player") << "fvp-player";
    }

    // Sends a request through toArguments() and back through fromArguments(), with values in its
    // fields that can be recognised on the other side.
    void playRequestReadsBackFromItsArguments()
    {
        QFETCH(QString, route);
        PlayRequest sent;
        // A default play setting has volume 0.5, as the stored-text test shows, so reading back
        // 0.8 proves the sent record arrived and not a fresh default.
        sent.playerSetting = PlaySetting::defaults().copyWith({.volume = 0.8});
        sent.mpvSetting = MpvSetting::defaults().copyWith({.volume = 80.0});
        ServerMirror site;
        site.host = QStringLiteral("mirror.example");
        sent.site = site;
        SelectedMedia media;
        media.id = QStringLiteral("e7");
        media.audioIndex = 2;
        sent.media = media;
        PlaybackInfo info;
        info.PlaySessionId = QStringLiteral("s1");
        sent.playBackinfo = info;
        sent.episodes = std::vector<EmbyItem>{item(QStringLiteral("e7"), QStringLiteral("Episode"))};

        // fromArguments() is not told the route. Both records share one key, so the kind of value
        // found there has to decide which of the two fields is filled.
        const PlayRequest got = PlayRequest::fromArguments(sent.toArguments(route));
        // Only the record of the chosen player travels.
        if (route == QLatin1String("player")) {
            QCOMPARE(got.mpvSetting, sent.mpvSetting);
            QVERIFY(!got.playerSetting);
        } else {
            QCOMPARE(got.playerSetting, sent.playerSetting);
            QVERIFY(!got.mpvSetting);
        }
        QCOMPARE(got.site->host, QStringLiteral("mirror.example"));
        QCOMPARE(got.media, sent.media);
        QCOMPARE(got.playBackinfo->PlaySessionId, QStringLiteral("s1"));
        QCOMPARE(got.episodes->size(), size_t(1));
        QCOMPARE(got.episodes->front().Id, QStringLiteral("e7"));
        // No callback was set on the sending side, and the null stored for it must read back as an
        // empty callback, not as one that can be called.
        QVERIFY(!got.onBack);
    }

    void playRequestRefusesAValueOfAnotherType_data()
    {
        // Each row puts a single key in the map with a value of the wrong type. One of them is a
        // registered record of another kind, so merely holding a custom type is not enough.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("media as text") << "media" << QVariant(QStringLiteral("e7"));
        QTest::newRow("site as a setting") << "site" << QVariant::fromValue(PlaySetting::defaults());
        QTest::newRow("playback info as a number") << "playBackinfo" << QVariant(7);
        QTest::newRow("episodes as text") << "episodes" << QVariant(QStringLiteral("e1,e2"));
    }

    // A value of the wrong type leaves its field empty and is reported in the log, instead of
    // being converted or ending the read.
    void playRequestRefusesAValueOfAnotherType()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        lines.clear();
        // The handler is swapped just for the one call and restored before the checks, so that
        // QtTest's own reporting works again if one of them fails.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const PlayRequest request = PlayRequest::fromArguments({{key, value}});
        qInstallMessageHandler(previous);
        QVERIFY(!request.media && !request.site && !request.playBackinfo && !request.episodes);
        // One line for one wrong value also means that the keys missing from the map are passed
        // over silently.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(key), qPrintable(lines.first()));
    }

    // The setting may also arrive as the text serialize() produces. The changed rate of 1.5 and
    // the untouched volume of 0.5 must both survive the trip.
    void playRequestReadsAStoredSettingText()
    {
        const QString text = PlaySetting::defaults().copyWith({.playRate = 1.5}).serialize();
        const PlayRequest request = PlayRequest::fromArguments({{QStringLiteral("playerSetting"), text}});
        QCOMPARE(request.playerSetting->playRate, 1.5);
        QCOMPARE(request.playerSetting->volume, 0.5);
    }

    // A selector's rows: a replacement signals only the rows that differ, then the rows that
    // came or went, and the lists by row follow.
    void selectOptionModel()
    {
        SelectOptionModel model;
        // The tester listens to the model's signals and checks after each change that rows,
        // indexes and parents agree. A violation fails the test at once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Select a{.title = QStringLiteral("English"), .subtitle = QStringLiteral("SRT"), .value = QStringLiteral("0")};
        const Select b{.title = QStringLiteral("French"), .value = QStringLiteral("1")};
        const Select c{.title = QStringLiteral("German"), .value = QStringLiteral("2")};
        // The spies are connected before the first setRows(), so the totals below count from an
        // empty model.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy replaced(&model, &SelectOptionModel::rowsReplaced);

        // Two rows arriving in an empty model are announced as one inserted range, so the spy
        // holds one signal and not two.
        model.setRows({a, b});
        QCOMPARE(model.count(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.roleNames().value(SelectOptionModel::SubtitleRole), QByteArray("subtitle"));
        QCOMPARE(model.index(0).data(SelectOptionModel::SubtitleRole).toString(), QStringLiteral("SRT"));
        // The second option has no subtitle. It reads as an empty string and still takes its place
        // in subtitles(), so position n in each list belongs to row n.
        QCOMPARE(model.index(1).data(SelectOptionModel::SubtitleRole).toString(), QString());
        QCOMPARE(model.subtitles(), (QStringList{"SRT", ""}));

        // Rows are compared by position. From {a, b} to {a, c, b}, row 0 is equal, row 1 turns
        // from b into c and is signalled as changed, and row 2 is added at the end. No insertion
        // in the middle is reported.
        model.setRows({a, c, b});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(model.titles(), (QStringList{"English", "German", "French"}));
        QCOMPARE(model.values(), (QStringList{"0", "2", "1"}));

        // Compared as a difference, since the earlier calls may already have emitted the signal.
        const int before = replaced.size();
        model.setRows({a, c, b}); // the same rows: nothing is said
        QCOMPARE(replaced.size(), before);

        // Three rows leave as one removed range, and the lists by row must be emptied along with
        // the model.
        model.setRows({});
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.count(), 0);
        QVERIFY(model.titles().isEmpty());
    }

    // Every field the cast button writes reaches the cast screen's arguments.
    void castRequestCarriesItsFields()
    {
        PlayActions actions;
        // The request starts out empty and is filled through its setters before cast() turns it
        // into route arguments.
        CastRequest request = actions.castRequest();
        request.setUrl(QStringLiteral("http://h/emby/videos/1/stream"));
        request.setTitle(QStringLiteral("Film"));
        SelectedMedia media;
        media.id = QStringLiteral("m1");
        media.subtitleIndex = 2;
        request.setMedia(media);
        PlaybackInfo info;
        info.PlaySessionId = QStringLiteral("session-1");
        request.setPlaybackInfo(info);
        int called = 0;
        request.setOnBack(kv::Callback([&called](const QVariantList &) { ++called; }));
        actions.cast(request);
        QCOMPARE(current(), QStringLiteral("/screencast"));
        const QVariantMap args = arguments();
        QCOMPARE(args["title"].toString(), QStringLiteral("Film"));
        QCOMPARE(args["media"].value<SelectedMedia>(), media);
        QCOMPARE(args["playbackInfo"].value<PlaybackInfo>().PlaySessionId, QStringLiteral("session-1"));
        // The zero passed along is ignored by the lambda. What counts is that the stored callback
        // is the one set above.
        kv::invokeCallback(args["onBack"], {0});
        QCOMPARE(called, 1);
    }

    // Only the address and the playback info are set, to show what happens to the other fields:
    // they keep their keys and carry null.
    void castRequest()
    {
        PlayActions actions;
        CastRequest request = actions.castRequest();
        request.setUrl(QStringLiteral("http://h/emby/videos/1/stream"));
        request.setPlaybackInfo(PlaybackInfo{});
        actions.cast(request);
        QCOMPARE(current(), QStringLiteral("/screencast"));
        const QVariantMap args = arguments();
        // The complete key list is compared first, because the isNull() checks below would also
        // pass for a key that is missing altogether.
        QCOMPARE(args.keys(), (QStringList{"media", "onBack", "playbackInfo", "title", "url"}));
        QCOMPARE(args["url"].toString(), QStringLiteral("http://h/emby/videos/1/stream"));
        QVERIFY(args["title"].isNull());
        QVERIFY(args["media"].isNull());
        QVERIFY(args["onBack"].isNull());
        // The cast screen reads "playbackInfo" while the players read "playBackinfo". The two
        // spellings are separate keys and must not be merged on one side alone.
        QVERIFY(!args.contains("playBackinfo"));
    }

    void label_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("userData");
        // Percentage and run time are variants so that an invalid one can stand for a field that
        // is not set, which differs from zero.
        QTest::addColumn<QVariant>("percentage");
        QTest::addColumn<QVariant>("runTime");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("label");

        QTest::newRow("no user data") << "Movie" << false << QVariant() << QVariant(ticks(2, 0, 0)) << qint64(0) << "Play";
        QTest::newRow("no percentage") << "Movie" << true << QVariant() << QVariant(ticks(2, 0, 0)) << qint64(0) << "Play";
        // A series keeps the plain label even at 40 percent with a run time present, so the type
        // decides before the progress does.
        QTest::newRow("series") << "Series" << true << QVariant(40.0) << QVariant(ticks(2, 0, 0)) << qint64(0) << "Play";
        // 2:20:30 less 0:15:00 leaves 2:05:30. The 30 seconds are dropped, giving 2 hours and 5
        // minutes.
        QTest::newRow("2 h 5 min 30 s left")
            << "Movie" << true << QVariant(10.0) << QVariant(ticks(2, 20, 30)) << ticks(0, 15, 0)
            << "Remain 2Hour 5 Minute";
        // 3600 s less 1 s leaves 59 min 59 s. Minutes are cut, not rounded up to an hour, and the
        // hour part is left out when it is zero.
        QTest::newRow("59 min 59 s left")
            << "Episode" << true << QVariant(1.0) << QVariant(ticks(1, 0, 0)) << ticks(0, 0, 1) << "Remain 59 Minute";
        // 60:00 less 59:31 leaves 29 seconds, which count as 0 minutes. The label still says
        // "Remain" because there is progress.
        QTest::newRow("under a minute left")
            << "Movie" << true << QVariant(99.0) << QVariant(ticks(1, 0, 0)) << ticks(0, 59, 31) << "Remain 0 Minute";
        // With no run time there is nothing to subtract the position from, so progress of 50
        // percent still gives the plain label.
        QTest::newRow("no run time") << "Movie" << true << QVariant(50.0) << QVariant() << qint64(0) << "Play";
        // 60 minutes less 65 would be minus 5. The remainder stops at zero and no negative time is
        // shown.
        QTest::newRow("position past the end")
            << "Movie" << true << QVariant(100.0) << QVariant(ticks(1, 0, 0)) << ticks(1, 5, 0) << "Remain 0 Minute";
    }

    void label()
    {
        QFETCH(QString, type);
        QFETCH(bool, userData);
        QFETCH(QVariant, percentage);
        QFETCH(QVariant, runTime);
        QFETCH(qint64, position);
        QFETCH(QString, label);

        EmbyItem i = item(QStringLiteral("x"), type);
        if (runTime.isValid())
            i.RunTimeTicks = runTime.toLongLong();
        // An item with no user data and one with user data that lacks a percentage are different
        // inputs, so the record is attached only when the row asks for it.
        if (userData) {
            UserData data;
            if (percentage.isValid())
                data.PlayedPercentage = percentage.toDouble();
            data.PlaybackPositionTicks = position;
            i.UserData = data;
        }
        QCOMPARE(playrequest::playLabel(i), label);
    }

    // ---- cards ----

    void landscapeImage_data()
    {
        // In these rows "p" means the primary picture and "b" the backdrop. An empty "shown" means
        // that no address is returned at all.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<QString>("shown");

        // An episode uses its own picture only when that is known to be wide: 1.78 qualifies,
        // while 0.67 or a missing ratio leads to the backdrop.
        QTest::newRow("landscape episode still") << "Episode" << QVariant(1.78) << "b" << "p";
        QTest::newRow("portrait episode") << "Episode" << QVariant(0.67) << "b" << "b";
        QTest::newRow("episode without ratio") << "Episode" << QVariant() << "b" << "b";
        // An episode does not fall back to its portrait picture when the backdrop is missing,
        // whereas the film in the last row does.
        QTest::newRow("episode without backdrop") << "Episode" << QVariant(0.67) << "" << "";
        QTest::newRow("film with backdrop") << "Movie" << QVariant(1.78) << "b" << "b";
        QTest::newRow("film without backdrop") << "Movie" << QVariant() << "" << "p";
    }

    void landscapeImage()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, ratio);
        QFETCH(QString, backdrop);
        QFETCH(QString, shown);
        EmbyItem i = item(QStringLiteral("x"), type);
        if (ratio.isValid())
            i.PrimaryImageAspectRatio = kv::Number(ratio.toDouble());
        ImagesCustom images;
        images.primary = QStringLiteral("http://h/emby/Items/x/Images/Primary?quality=100");
        images.backdrop = backdrop.isEmpty() ? QString() : QStringLiteral("http://h/emby/Items/x/Images/Backdrop?quality=100");
        i.ImagesCustom = images;
        // A width of 312.7 is asked for as maxWidth=400. It is appended with "&", because the
        // addresses above already have a query.
        const QString url = mediacard::landscapeImage(i, 312.7);
        if (shown.isEmpty())
            QCOMPARE(url, QString());
        else
            QCOMPARE(url, (shown == "p" ? images.primary : images.backdrop) + QStringLiteral("&maxWidth=400"));
    }

    // Takes the optional fields away one at a time to show what each caption falls back to.
    void captions()
    {
        EmbyItem episode = item(QStringLiteral("e"), QStringLiteral("Episode"));
        episode.SeriesName = QStringLiteral("Night Shift");
        episode.ParentIndexNumber = 1;
        episode.IndexNumber = 3;
        QCOMPARE(mediacard::landscapeTitle(episode), QStringLiteral("Night Shift"));
        QCOMPARE(mediacard::landscapeSubtitle(episode), QStringLiteral("S1E3 - Pilot"));
        // Without the season number the "S1" part goes and the episode number stays.
        episode.ParentIndexNumber.reset();
        QCOMPARE(mediacard::landscapeSubtitle(episode), QStringLiteral("E3 - Pilot"));
        // With neither number left, the dash goes too and the bare name remains. The title, having
        // lost the series name, falls back to the same name.
        episode.IndexNumber.reset();
        episode.SeriesName.reset();
        QCOMPARE(mediacard::landscapeSubtitle(episode), QStringLiteral("Pilot"));
        QCOMPARE(mediacard::landscapeTitle(episode), QStringLiteral("Pilot"));

        EmbyItem film = item(QStringLiteral("m"), QStringLiteral("Movie"));
        // The series name is set on a film to show that it is used for episodes and not for
        // whatever item happens to have one.
        film.SeriesName = QStringLiteral("not shown");
        QCOMPARE(mediacard::landscapeTitle(film), QStringLiteral("Pilot"));
        // A film without a production year gets the word "None" as its subtitle, not an empty
        // string.
        QCOMPARE(mediacard::landscapeSubtitle(film), QStringLiteral("None"));
        film.ProductionYear = 2021;
        QCOMPARE(mediacard::landscapeSubtitle(film), QStringLiteral("2021"));

        // Ratings have one decimal whether the number is whole or not: 8 gives "8.0" and 6.84
        // gives "6.8". A missing rating gives empty text, not "0.0".
        film.CommunityRating = kv::Number(qint64(8));
        QCOMPARE(mediacard::ratingText(film), QStringLiteral("8.0"));
        film.CommunityRating = kv::Number(6.84);
        QCOMPARE(mediacard::ratingText(film), QStringLiteral("6.8"));
        film.CommunityRating.reset();
        QCOMPARE(mediacard::ratingText(film), QString());
    }

    void badges()
    {
        MediaCard card;
        EmbyItem series = item(QStringLiteral("s"), QStringLiteral("Series"));
        // Minus one stands for "not known" in both results, which keeps it apart from a real zero.
        QCOMPARE(card.unplayedCount(series), -1);
        QCOMPARE(card.playedFraction(series), -1.0);
        UserData data;
        data.UnplayedItemCount = 0;
        data.PlayedPercentage = 42.5;
        series.UserData = data;
        QCOMPARE(card.unplayedCount(series), 0); // present, so shown
        // The percentage is turned into a fraction of one: 42.5 / 100 is 0.425.
        QCOMPARE(card.playedFraction(series), 0.425);
        QVERIFY(!card.played(series));
    }

    void taps_data()
    {
        // The first column selects which of the three open functions taps() calls. "handedToPage"
        // is true where the function must leave the episode to the page it is on.
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("type");
        // A landscape card on a row whose page shows a tapped episode itself.
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("handedToPage");

        QTest::newRow("V episode") << "V" << "Episode" << false << "/emby-episode-detail" << false;
        QTest::newRow("V film") << "V" << "Movie" << false << "/emby-media-detail/:id" << false;
        // A search result opens the media page even for an episode, unlike the other two cards,
        // which have a page of its own for it.
        QTest::newRow("S episode") << "S" << "Episode" << false << "/emby-media-detail/:id" << false;
        QTest::newRow("H episode in place") << "H" << "Episode" << true << "/home" << true;
        QTest::newRow("H episode") << "H" << "Episode" << false << "/emby-episode-detail" << false;
        // The in-place flag applies to episodes. A series on the same row still opens its page.
        QTest::newRow("H series in place") << "H" << "Series" << true << "/emby-media-detail/:id" << false;
    }

    void taps()
    {
        QFETCH(QString, card);
        QFETCH(QString, type);
        QFETCH(bool, inPlace);
        QFETCH(QString, opened);
        QFETCH(bool, handedToPage);

        // The search card's signal before the detail page opens is tst_media_views' cardTaps.
        const EmbyItem i = item(QStringLiteral("x1"), type);
        // The portrait and search functions give no answer to check, so they count as handled.
        // openLandscape() returns false when it opened nothing and the caller has to show the
        // item.
        bool handled = true;
        if (card == "V")
            mediacard::openPortrait(i);
        else if (card == "S")
            mediacard::openSearchResult(i);
        else
            handled = mediacard::openLandscape(i, inPlace);

        QCOMPARE(current(), opened);
        QCOMPARE(!handled, handedToPage);
        if (opened != "/home") {
            // The id has to arrive twice: inside the item passed as an argument, and as the value
            // that fills ":id" in the route.
            QCOMPARE(arguments()["media"].value<EmbyItem>().Id, QStringLiteral("x1"));
            QCOMPARE(router.current()->parameter(QStringLiteral("id")), QStringLiteral("x1"));
        }
    }

    void duplicates()
    {
        // Portrait cards open the page again on top of itself; the landscape episode card
        // does not open the page that is already on top.
        const EmbyItem film = item(QStringLiteral("m1"), QStringLiteral("Movie"));
        mediacard::openPortrait(film);
        mediacard::openPortrait(film);
        // "/home" plus the film page twice makes 3.
        QCOMPARE(router.depth(), 3);
        const EmbyItem episode = item(QStringLiteral("e1"), QStringLiteral("Episode"));
        mediacard::openLandscape(episode);
        mediacard::openLandscape(episode);
        // The first landscape tap adds the episode page, making 4, and the second finds that
        // episode on top and adds nothing.
        QCOMPARE(router.depth(), 4);
        // The same route with another episode is not a duplicate, so the comparison takes the item
        // into account and not just the route name.
        mediacard::openLandscape(item(QStringLiteral("e2"), QStringLiteral("Episode")));
        QCOMPARE(router.depth(), 5);
    }

    // ---- external players ----

    void safeStreamUrl_data()
    {
        // Accepted are http and https addresses with a host and no raw blanks, quotes or control
        // characters. A blank written as %20 passes because it is already encoded.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("http") << "http://h:8096/emby/videos/1/stream.mkv?api_key=abc&Static=true" << true;
        QTest::newRow("https") << "https://emby.example/videos/1/original.mp4" << true;
        QTest::newRow("encoded blank") << "https://h/a%20b.mkv" << true;
        QTest::newRow("blank") << "https://h/a b.mkv" << false;
        QTest::newRow("double quote") << "https://h/a\".mkv" << false;
        QTest::newRow("single quote") << "https://h/a'.mkv" << false;
        QTest::newRow("new line") << "https://h/a.mkv\n--script=x" << false;
        QTest::newRow("tab") << "https://h/\ta.mkv" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "http:///a.mkv" << false;
        QTest::newRow("relative") << "/emby/videos/1" << false;
        QTest::newRow("empty") << "" << false;
    }

    void safeStreamUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QCOMPARE(ExternalPlayer::isSafeStreamUrl(url), safe);
    }

    void openApp_data()
    {
        // The launcher column is what the channel's handler answers: true, false, or an invalid
        // value for no answer. The message column is the expected snackbar text, and empty means
        // the link opened.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QVariant>("launcher");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("message");

        // The address carries a recognisable token so that openApp() can search the log for it.
        const QString url = QStringLiteral("http://h:8096/emby/videos/1/stream?api_key=tok-SECRET&Static=true");
        QTest::newRow("vlc opened") << "vlc://" + url << QVariant(true) << true << QString();
        QTest::newRow("potplayer, nothing could open it") << "potplayer://" + url << QVariant(false) << true
                                                          << "App not found";
        QTest::newRow("launcher absent") << "vlc://" + url << QVariant() << true << "App not found";
        // The address behind the player's prefix has a blank in it, so it is refused before the
        // launcher is asked, although the launcher would have answered true.
        QTest::newRow("unsafe address") << "vlc://http://h/a b" << QVariant(true) << false << "Url";
        // A plain web address names no player and is refused with the same message.
        QTest::newRow("no player prefix") << url << QVariant(true) << false << "Url";
    }

    void openApp()
    {
        QFETCH(QString, link);
        QFETCH(QVariant, launcher);
        QFETCH(bool, handedOver);
        QFETCH(QString, message);

        QStringList launched;
        kavul::MethodChannel *channel = kavul::channel(QStringLiteral("url_launcher"));
        // Stands in for the platform's launcher: it records method and argument as one line and
        // answers with the row's value.
        channel->setMethodCallHandler([&](const QString &method, const QVariant &args) -> QVariant {
            launched << method + QLatin1Char(' ') + args.toString();
            return launcher;
        });
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const bool opened = ExternalPlayer().openApp(link);
        qInstallMessageHandler(previous);
        // The handler holds references to this function's locals, so it has to be removed before
        // they go out of scope.
        channel->setMethodCallHandler({});

        // The link is handed over unchanged, character for character.
        QCOMPARE(launched, handedOver ? QStringList{QStringLiteral("launch ") + link} : QStringList());
        // The return value and the snackbar must tell the same story: true with no message, or
        // false with one.
        QCOMPARE(opened, message.isEmpty());
        auto &overlays = kv::Overlays::instance();
        QCOMPARE(overlays.snackbarVisible(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Launch failed"));
            QCOMPARE(overlays.snackbarMessage(), message);
        }
        // The address may hold an access token, so no log line may contain it, not even the one
        // that reports a failed launch.
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QLatin1String("tok-SECRET")), qPrintable(line));
        // Leaving the token out must not mean leaving the failure out: a link that nobody opened
        // still has to be logged.
        if (message == "App not found")
            QVERIFY(lines.join(QLatin1Char('\n')).contains(QLatin1String("launch url")));
    }

    // Uses the application's real clipboard, so whatever it held before the test is replaced.
    void copyPutsTheBareUrl()
    {
        ExternalPlayer().copy(QStringLiteral("http://h/a.mkv"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://h/a.mkv"));
    }

    // ---- paging ----

    void paging()
    {
        PagedListModel paging(0);
        QList<int> asked;
        bool fail = false;
        // Waiting on a timer makes the answer arrive from the event loop, so the loading state can
        // be seen in between. "fail" is read after the wait, so its value at the time of the
        // answer counts.
        paging.setPageRequest([&](int page) -> QCoro::Task<PagedListModel::Page> {
            asked << page;
            QTimer timer;
            timer.start(5);
            co_await timer;
            if (fail)
                throw std::runtime_error("fetch data failed");
            PagedListModel::Page result;
            // Pages 0 and 1 bring three items each and page 2 brings one, which is marked as the
            // last: 3 + 3 + 1 = 7.
            for (int i = 0; i < (page < 2 ? 3 : 1); ++i)
                result.items.push_back(item(QStringLiteral("p%1-%2").arg(page).arg(i), QStringLiteral("Movie")));
            result.last = page == 2;
            co_return result;
        });
        // The status says the first page is loading before a request has been made. isLoading() is
        // what tells that one is running.
        QCOMPARE(paging.status(), PagedListModel::LoadingFirstPage);
        QVERIFY(paging.canFetchMore({}));

        paging.fetchMore({});
        QVERIFY(paging.isLoading());
        QVERIFY(!paging.canFetchMore({})); // one request at a time
        QTRY_COMPARE(paging.count(), 3);
        QCOMPARE(paging.status(), PagedListModel::Ongoing);

        // The second page fails. The three items already there stay, and canFetchMore() turns
        // false, so a scrolling view does not keep repeating the failed request.
        fail = true;
        paging.requestNextPage();
        QTRY_COMPARE(paging.status(), PagedListModel::SubsequentPageError);
        QCOMPARE(paging.error(), QStringLiteral("fetch data failed"));
        QCOMPARE(paging.count(), 3);
        QVERIFY(!paging.canFetchMore({}));

        fail = false;
        // The retry asks for the page that failed, not the one after it, which is why 1 appears
        // twice in the list of asked pages.
        paging.retryLastFailedRequest();
        QTRY_COMPARE(paging.count(), 6);
        paging.requestNextPage();
        QTRY_COMPARE(paging.status(), PagedListModel::Completed);
        QCOMPARE(paging.count(), 7);
        QCOMPARE(asked, (QList<int>{0, 1, 1, 2}));
        QVERIFY(!paging.canFetchMore({}));

        // A refresh starts over; the answer to a request made before it is dropped.
        paging.refresh();
        // The items go at once, before the new first page has arrived.
        QCOMPARE(paging.count(), 0);
        paging.refresh();
        QTRY_COMPARE(paging.status(), PagedListModel::Ongoing);
        // 30 ms is well past the 5 ms each answer takes, so the dropped one has had time to come
        // in. Had it been added, the count would be 6.
        QTest::qWait(30);
        QCOMPARE(paging.count(), 3);
    }

    void pagingFirstPageStates()
    {
        // Starts at page 1 to show that the first key is the constructor's and that the first-page
        // states do not depend on its being 0.
        PagedListModel paging(1);
        bool fail = true;
        paging.setPageRequest([&](int) -> QCoro::Task<PagedListModel::Page> {
            if (fail)
                throw std::runtime_error("no answer");
            // A last page with no items in an empty list ends in NoItemsFound, where a list that
            // has items would be Completed.
            co_return PagedListModel::Page{{}, true};
        });
        paging.requestNextPage();
        QTRY_COMPARE(paging.status(), PagedListModel::FirstPageError);
        QCOMPARE(paging.error(), QStringLiteral("no answer"));
        fail = false;
        paging.retryLastFailedRequest();
        QTRY_COMPARE(paging.status(), PagedListModel::NoItemsFound);
        // The failed attempt left the key at 1. The page that did arrive moved it to 2, although
        // it was empty and the last.
        QCOMPARE(paging.nextPageKey(), 2);
    }

    // Closes the last test's routes while the application object still exists, instead of leaving
    // them to static destruction.
    void cleanupTestCase() { router.reset(); }
};

// Creates the application object the clipboard and timers need, then runs the slots. The moc file
// is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMediaLogic)
#include "tst_media_logic.moc"
