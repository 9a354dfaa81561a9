/*
 * Describes a playable version of an item and its streams as records. Each record's fields are
 * listed once, in a macro that takes another macro X and applies it to every row, and KV_RECORD
 * builds the record from that list; a field is therefore added or changed in its row, not in the
 * struct. A row gives the type stored in C++, the type meant for QML and the name, with an
 * optional flag last. The order matters: AlwaysNull and its JSON conversion come before the stream
 * record that uses them, and the stream record before the source that holds a list of streams.
 */
#pragma once

#include "image_tags.h"
#include "json/json.h"
#include "record_fields.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// A key that toJson always writes as null and fromJson never reads.
struct AlwaysNull
{
    // The struct has no data, so any two values compare equal and such a field can never make two
    // records differ.
    friend bool operator==(const AlwaysNull &, const AlwaysNull &) = default;
};

// This specialization has to be declared before anything uses the conversion for AlwaysNull, so it
// stays above the stream record, whose two frame rate fields have that type.
template<>
struct kv::JsonValue<AlwaysNull>
{
    // The input is ignored whatever its type, so a number, a string or null is accepted alike and
    // none of them raises an error. A frame rate of 25 in an answer leaves the record the same as
    // no frame rate at all.
    static AlwaysNull read(const Json &) { return {}; }
    // The nullptr converts to a JSON null. Reading a record and writing it again therefore turns a
    // frame rate of 25 into null, and the number cannot be recovered from the written form.
    static Json write(const AlwaysNull &) { return nullptr; }
};

// clang-format off

// "Level": the server declares a decimal (4.1, or 41). "AverageFrameRate" and "RealFrameRate"
// are written as null and never read: the record keeps no frame rates.
#define KV_MEDIA_STREAM_FIELDS(X)                                           \
    /* member type                QML type         name */                  \
    X(std::optional<QString>,     QString,         Codec)                   \
    X(std::optional<QString>,     QString,         CodecTag)                \
    X(std::optional<QString>,     QString,         Language)                \
    X(std::optional<QString>,     QString,         ColorTransfer)           \
    X(std::optional<QString>,     QString,         ColorPrimaries)          \
    X(std::optional<QString>,     QString,         ColorSpace)              \
    X(std::optional<QString>,     QString,         Comment)                 \
    X(std::optional<QString>,     QString,         TimeBase)                \
    X(std::optional<QString>,     QString,         CodecTimeBase)           \
    X(std::optional<QString>,     QString,         Title)                   \
    X(std::optional<QString>,     QString,         Extradata)               \
    X(std::optional<QString>,     QString,         VideoRange)              \
    X(std::optional<QString>,     QString,         DisplayTitle)            \
    X(std::optional<QString>,     QString,         DisplayLanguage)         \
    X(std::optional<QString>,     QString,         NalLengthSize)           \
    X(std::optional<bool>,        bool,            IsInterlaced)            \
    X(std::optional<bool>,        bool,            IsAvc)                   \
    X(std::optional<QString>,     QString,         ChannelLayout)           \
    X(std::optional<qint64>,      qint64,          BitRate)                 \
    X(std::optional<qint64>,      int,             BitDepth)                \
    X(std::optional<qint64>,      int,             RefFrames)               \
    X(std::optional<qint64>,      int,             PacketLength)            \
    X(std::optional<qint64>,      int,             Channels)                \
    X(std::optional<qint64>,      int,             SampleRate)              \
    X(std::optional<bool>,        bool,            IsDefault)               \
    X(std::optional<bool>,        bool,            IsForced)                \
    X(std::optional<qint64>,      int,             Height)                  \
    X(std::optional<qint64>,      int,             Width)                   \
    X(AlwaysNull,                 std::nullptr_t,  AverageFrameRate)        \
    X(AlwaysNull,                 std::nullptr_t,  RealFrameRate)           \
    X(std::optional<QString>,     QString,         Profile)                 \
    X(std::optional<QString>,     QString,         Type)                    \
    X(std::optional<QString>,     QString,         AspectRatio)             \
    X(std::optional<qint64>,      int,             Index)                   \
    X(std::optional<qint64>,      int,             Score)                   \
    X(std::optional<bool>,        bool,            IsExternal)              \
    X(std::optional<QString>,     QString,         DeliveryMethod)          \
    X(std::optional<QString>,     QString,         DeliveryUrl)             \
    X(std::optional<bool>,        bool,            IsExternalUrl)           \
    X(std::optional<bool>,        bool,            IsTextSubtitleStream)    \
    X(std::optional<bool>,        bool,            SupportsExternalStream)  \
    X(std::optional<QString>,     QString,         Path)                    \
    X(std::optional<QString>,     QString,         PixelFormat)             \
    X(std::optional<kv::Number>,  double,          Level)                   \
    X(std::optional<bool>,        bool,            IsAnamorphic)

// clang-format on

// One video, audio or subtitle stream of a media source.
struct MediaStream
{
    // Every field but the two frame rates is optional, so C++ code can tell a value that was not
    // given from a zero or false: IsForced may be true, false or absent. Check for a value before
    // using one. Most whole numbers are stored as qint64 but listed as int for QML, Height and
    // Width among them; BitRate is listed as qint64 on both sides. Level is the one field held as
    // kv::Number, so that a value such as 4.1 keeps its fraction, and it is listed as double for
    // QML.
    Q_GADGET
    QML_VALUE_TYPE(mediaStream)
    KV_RECORD(MediaStream, KV_MEDIA_STREAM_FIELDS)
};
// Stands before MediaSource because that record's MediaStreams field is a
// std::vector<MediaStream>.
KV_RECORD_LIST(MediaStream)

// clang-format off

#define KV_MEDIA_SOURCE_FIELDS(X)                                                                     \
    /* member type                 QML type                   name */                                 \
    X(std::optional<QString>,      QString,                   Protocol)                               \
    X(std::optional<QString>,      QString,                   Id)                                     \
    X(std::optional<QString>,      QString,                   Path)                                   \
    X(std::optional<QString>,      QString,                   EncoderPath)                            \
    X(std::optional<QString>,      QString,                   EncoderProtocol)                        \
    X(std::optional<QString>,      QString,                   Type)                                   \
    X(std::optional<QString>,      QString,                   Container)                              \
    X(std::optional<qint64>,       qint64,                    Size)                                   \
    X(std::optional<QString>,      QString,                   Name)                                   \
    X(std::optional<bool>,         bool,                      IsRemote)                               \
    X(std::optional<qint64>,       qint64,                    RunTimeTicks)                           \
    X(std::optional<bool>,         bool,                      SupportsTranscoding)                    \
    X(std::optional<bool>,         bool,                      SupportsDirectStream)                   \
    X(std::optional<bool>,         bool,                      SupportsDirectPlay)                     \
    X(std::optional<bool>,         bool,                      IsInfiniteStream)                       \
    X(std::optional<bool>,         bool,                      RequiresOpening)                        \
    X(std::optional<QString>,      QString,                   OpenToken)                              \
    X(std::optional<bool>,         bool,                      RequiresClosing)                        \
    X(std::optional<QString>,      QString,                   LiveStreamId)                           \
    X(std::optional<qint64>,       int,                       BufferMs)                               \
    X(std::optional<bool>,         bool,                      RequiresLooping)                        \
    X(std::optional<bool>,         bool,                      SupportsProbing)                        \
    X(std::optional<QString>,      QString,                   Video3DFormat)                          \
    X(std::vector<MediaStream>,    std::vector<MediaStream>,  MediaStreams)                           \
    X(QStringList,                 QStringList,               Formats)                                \
    X(std::optional<::ImageTags>,  ::ImageTags,               RequiredHttpHeaders, kv::OmitIfAbsent)  \
    X(std::optional<qint64>,       qint64,                    Bitrate)                                \
    X(std::optional<QString>,      QString,                   Timestamp)                              \
    X(std::optional<QString>,      QString,                   TranscodingUrl)                         \
    X(std::optional<QString>,      QString,                   TranscodingSubProtocol)                 \
    X(std::optional<QString>,      QString,                   TranscodingContainer)                   \
    X(std::optional<qint64>,       int,                       AnalyzeDurationMs)                      \
    X(std::optional<bool>,         bool,                      ReadAtNativeFramerate)                  \
    X(std::optional<qint64>,       int,                       DefaultAudioStreamIndex)                \
    X(std::optional<qint64>,       int,                       DefaultSubtitleStreamIndex)

// clang-format on

// One version of an item with its streams. "MediaStreams" and "Formats" are lists and so always
// written; "RequiredHttpHeaders" is left out when absent.
struct MediaSource
{
    // MediaStreams and Formats are plain containers with no absent state, so code can loop over
    // them without a check, but an empty one does not tell whether the key was missing. The other
    // fields are optional and need that check. Size, RunTimeTicks and Bitrate are listed as qint64
    // for QML too: a Size of 3,000,000,000 would not fit an int, which ends at 2,147,483,647.
    // RequiredHttpHeaders reuses the ImageTags record, so a header whose name is not one of its
    // five fields has no place to be stored.
    Q_GADGET
    QML_VALUE_TYPE(mediaSource)
    KV_RECORD(MediaSource, KV_MEDIA_SOURCE_FIELDS)
};
// EmbyItem holds its MediaSources as a std::vector<MediaSource>, so the list form is needed as
// well as the single record.
KV_RECORD_LIST(MediaSource)

Q_DECLARE_METATYPE(MediaStream)
Q_DECLARE_METATYPE(MediaSource)
