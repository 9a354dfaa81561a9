#pragma once

#include "json/json.h"
#include "media_source.h"
#include "record_fields.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <vector>

// clang-format off

#define KV_PLAY_MEDIA_SOURCE_FIELDS(X)                                                   \
    /* member type               QML type                   name */                      \
    X(QString,                   QString,                   Id)                          \
    X(QString,                   QString,                   Container)                   \
    X(QString,                   QString,                   DirectStreamUrl)             \
    X(QString,                   QString,                   Path)                        \
    X(QString,                   QString,                   Name)                        \
    X(std::vector<MediaStream>,  std::vector<MediaStream>,  MediaStreams, kv::Required)

#define KV_PLAYBACK_INFO_FIELDS(X)                                                                \
    /* member type                   QML type                       name */                       \
    X(std::vector<PlayMediaSource>,  std::vector<PlayMediaSource>,  MediaSources, kv::Required)   \
    X(QString,                       QString,                       PlaySessionId, kv::Required)

// clang-format on

// One playable source of a playback-info answer. The five texts are never absent (a missing
// key or null reads as ""); "MediaStreams" must be a list.
struct PlayMediaSource
{
    Q_GADGET
    QML_VALUE_TYPE(playMediaSource)
    KV_RECORD(PlayMediaSource, KV_PLAY_MEDIA_SOURCE_FIELDS)
};
KV_RECORD_LIST(PlayMediaSource)

// The server's answer to the playback-info request. Both keys are required: an answer
// without them is not read at all.
struct PlaybackInfo
{
    Q_GADGET
    QML_VALUE_TYPE(playbackInfo)
    KV_RECORD(PlaybackInfo, KV_PLAYBACK_INFO_FIELDS)
};

// What a player or the cast screen is asked to play. The three indexes count in the source list
// and among the chosen source's "Subtitle" and "Audio" streams, in stream order. An absent text
// reads as "" in QML, and its `has…` flag tells it apart.
struct SelectedMedia
{
    Q_GADGET
    QML_VALUE_TYPE(selectedMedia)
    Q_PROPERTY(QString id READ readId)
    Q_PROPERTY(bool hasId READ hasId)
    Q_PROPERTY(QString seasonId READ readSeasonId)
    Q_PROPERTY(bool hasSeasonId READ hasSeasonId)
    Q_PROPERTY(QString type READ readType)
    Q_PROPERTY(bool hasType READ hasType)
    Q_PROPERTY(QString title READ readTitle)
    Q_PROPERTY(bool hasTitle READ hasTitle)
    Q_PROPERTY(qint64 position READ readPosition)
    Q_PROPERTY(int mediaSourceIndex READ readMediaSourceIndex)
    Q_PROPERTY(int subtitleIndex READ readSubtitleIndex)
    Q_PROPERTY(int audioIndex READ readAudioIndex)

public:
    std::optional<QString> id{};
    std::optional<QString> seasonId{};
    std::optional<QString> type{};
    std::optional<QString> title{};
    std::chrono::milliseconds position{0};
    int mediaSourceIndex{0};
    int subtitleIndex{0};
    int audioIndex{0};

    QString readId() const { return id.value_or(QString()); }
    bool hasId() const { return id.has_value(); }
    QString readSeasonId() const { return seasonId.value_or(QString()); }
    bool hasSeasonId() const { return seasonId.has_value(); }
    QString readType() const { return type.value_or(QString()); }
    bool hasType() const { return type.has_value(); }
    QString readTitle() const { return title.value_or(QString()); }
    bool hasTitle() const { return title.has_value(); }
    qint64 readPosition() const { return position.count(); } // milliseconds
    int readMediaSourceIndex() const { return mediaSourceIndex; }
    int readSubtitleIndex() const { return subtitleIndex; }
    int readAudioIndex() const { return audioIndex; }

    friend bool operator==(const SelectedMedia &, const SelectedMedia &) = default;
};

// Body of the three session reports. Everything but the position, the ids and the event name
// holds the fixed values the server expects; the numbers are integers ("PlaybackRate" is 1).
struct PlaybackData
{
    int VolumeLevel{100};
    bool IsMuted{false};
    bool IsPaused{false};
    QString RepeatMode{QStringLiteral("RepeatNone")};
    int SubtitleOffset{0};
    int PlaybackRate{1};
    qint64 PlaybackStartTimeTicks{0};
    qint64 PositionTicks{0};
    int SubtitleStreamIndex{0};
    int AudioStreamIndex{0};
    qint64 MaxStreamingBitrate{2147483647};
    QString PlayMethod{QStringLiteral("DirectStream")};
    std::optional<QString> PlaySessionId{};
    std::optional<QString> MediaSourceId{};
    bool CanSeek{true};
    std::optional<QString> ItemId{};
    std::optional<QString> EventName; // null (start), "timeupdate" (progress), "pause" (stop)
    int PlaylistLength{1};

    static constexpr auto jsonFields()
    {
        return std::tuple{kv::field("VolumeLevel", &PlaybackData::VolumeLevel),
                          kv::field("IsMuted", &PlaybackData::IsMuted),
                          kv::field("IsPaused", &PlaybackData::IsPaused),
                          kv::field("RepeatMode", &PlaybackData::RepeatMode),
                          kv::field("SubtitleOffset", &PlaybackData::SubtitleOffset),
                          kv::field("PlaybackRate", &PlaybackData::PlaybackRate),
                          kv::field("PlaybackStartTimeTicks", &PlaybackData::PlaybackStartTimeTicks),
                          kv::field("PositionTicks", &PlaybackData::PositionTicks),
                          kv::field("SubtitleStreamIndex", &PlaybackData::SubtitleStreamIndex),
                          kv::field("AudioStreamIndex", &PlaybackData::AudioStreamIndex),
                          kv::field("MaxStreamingBitrate", &PlaybackData::MaxStreamingBitrate),
                          kv::field("PlayMethod", &PlaybackData::PlayMethod),
                          kv::field("PlaySessionId", &PlaybackData::PlaySessionId),
                          kv::field("MediaSourceId", &PlaybackData::MediaSourceId),
                          kv::field("CanSeek", &PlaybackData::CanSeek),
                          kv::field("ItemId", &PlaybackData::ItemId),
                          kv::field("EventName", &PlaybackData::EventName),
                          kv::field("PlaylistLength", &PlaybackData::PlaylistLength)};
    }

    kv::Json toJson() const { return kv::toJson(*this); }

    friend bool operator==(const PlaybackData &, const PlaybackData &) = default;
};

// One option row of the version, audio, subtitle and mirror selectors; value is the row's
// position in its list as decimal text.
struct Select
{
    Q_GADGET
    Q_PROPERTY(QString title READ readTitle)
    Q_PROPERTY(QString subtitle READ readSubtitle)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle)
    Q_PROPERTY(QString value READ readValue)

public:
    QString title{};
    std::optional<QString> subtitle{};
    QString value{};

    QString readTitle() const { return title; }
    QString readSubtitle() const { return subtitle.value_or(QString()); }
    bool hasSubtitle() const { return subtitle.has_value(); }
    QString readValue() const { return value; }

    friend bool operator==(const Select &, const Select &) = default;
};

Q_DECLARE_METATYPE(PlayMediaSource)
Q_DECLARE_METATYPE(PlaybackInfo)
Q_DECLARE_METATYPE(SelectedMedia)
Q_DECLARE_METATYPE(Select)
