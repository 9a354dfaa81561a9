#pragma once

#include "image_tags.h"
#include "json/json.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// A key that toJson always writes as null and fromJson never reads.
struct AlwaysNull
{
    friend bool operator==(const AlwaysNull &, const AlwaysNull &) = default;
};

template<>
struct kv::JsonValue<AlwaysNull>
{
    static AlwaysNull read(const Json &) { return {}; }
    static Json write(const AlwaysNull &) { return nullptr; }
};

// One video, audio or subtitle stream of a media source.
struct MediaStream
{
    Q_GADGET
    Q_PROPERTY(QVariant Codec READ readCodec)
    Q_PROPERTY(QVariant CodecTag READ readCodecTag)
    Q_PROPERTY(QVariant Language READ readLanguage)
    Q_PROPERTY(QVariant ColorTransfer READ readColorTransfer)
    Q_PROPERTY(QVariant ColorPrimaries READ readColorPrimaries)
    Q_PROPERTY(QVariant ColorSpace READ readColorSpace)
    Q_PROPERTY(QVariant Comment READ readComment)
    Q_PROPERTY(QVariant TimeBase READ readTimeBase)
    Q_PROPERTY(QVariant CodecTimeBase READ readCodecTimeBase)
    Q_PROPERTY(QVariant Title READ readTitle)
    Q_PROPERTY(QVariant Extradata READ readExtradata)
    Q_PROPERTY(QVariant VideoRange READ readVideoRange)
    Q_PROPERTY(QVariant DisplayTitle READ readDisplayTitle)
    Q_PROPERTY(QVariant DisplayLanguage READ readDisplayLanguage)
    Q_PROPERTY(QVariant NalLengthSize READ readNalLengthSize)
    Q_PROPERTY(QVariant IsInterlaced READ readIsInterlaced)
    Q_PROPERTY(QVariant IsAvc READ readIsAvc)
    Q_PROPERTY(QVariant ChannelLayout READ readChannelLayout)
    Q_PROPERTY(QVariant BitRate READ readBitRate)
    Q_PROPERTY(QVariant BitDepth READ readBitDepth)
    Q_PROPERTY(QVariant RefFrames READ readRefFrames)
    Q_PROPERTY(QVariant PacketLength READ readPacketLength)
    Q_PROPERTY(QVariant Channels READ readChannels)
    Q_PROPERTY(QVariant SampleRate READ readSampleRate)
    Q_PROPERTY(QVariant IsDefault READ readIsDefault)
    Q_PROPERTY(QVariant IsForced READ readIsForced)
    Q_PROPERTY(QVariant Height READ readHeight)
    Q_PROPERTY(QVariant Width READ readWidth)
    Q_PROPERTY(QVariant Profile READ readProfile)
    Q_PROPERTY(QVariant Type READ readType)
    Q_PROPERTY(QVariant AspectRatio READ readAspectRatio)
    Q_PROPERTY(QVariant Index READ readIndex)
    Q_PROPERTY(QVariant Score READ readScore)
    Q_PROPERTY(QVariant IsExternal READ readIsExternal)
    Q_PROPERTY(QVariant DeliveryMethod READ readDeliveryMethod)
    Q_PROPERTY(QVariant DeliveryUrl READ readDeliveryUrl)
    Q_PROPERTY(QVariant IsExternalUrl READ readIsExternalUrl)
    Q_PROPERTY(QVariant IsTextSubtitleStream READ readIsTextSubtitleStream)
    Q_PROPERTY(QVariant SupportsExternalStream READ readSupportsExternalStream)
    Q_PROPERTY(QVariant Path READ readPath)
    Q_PROPERTY(QVariant PixelFormat READ readPixelFormat)
    Q_PROPERTY(QVariant Level READ readLevel)
    Q_PROPERTY(QVariant IsAnamorphic READ readIsAnamorphic)

public:
    std::optional<QString> Codec{};
    std::optional<QString> CodecTag{};
    std::optional<QString> Language{};
    std::optional<QString> ColorTransfer{};
    std::optional<QString> ColorPrimaries{};
    std::optional<QString> ColorSpace{};
    std::optional<QString> Comment{};
    std::optional<QString> TimeBase{};
    std::optional<QString> CodecTimeBase{};
    std::optional<QString> Title{};
    std::optional<QString> Extradata{};
    std::optional<QString> VideoRange{};
    std::optional<QString> DisplayTitle{};
    std::optional<QString> DisplayLanguage{};
    std::optional<QString> NalLengthSize{};
    std::optional<bool> IsInterlaced{};
    std::optional<bool> IsAvc{};
    std::optional<QString> ChannelLayout{};
    std::optional<qint64> BitRate{};
    std::optional<qint64> BitDepth{};
    std::optional<qint64> RefFrames{};
    std::optional<qint64> PacketLength{};
    std::optional<qint64> Channels{};
    std::optional<qint64> SampleRate{};
    std::optional<bool> IsDefault{};
    std::optional<bool> IsForced{};
    std::optional<qint64> Height{};
    std::optional<qint64> Width{};
    std::optional<QString> Profile{};
    std::optional<QString> Type{};
    std::optional<QString> AspectRatio{};
    std::optional<qint64> Index{};
    std::optional<qint64> Score{};
    std::optional<bool> IsExternal{};
    std::optional<QString> DeliveryMethod{};
    std::optional<QString> DeliveryUrl{};
    std::optional<bool> IsExternalUrl{};
    std::optional<bool> IsTextSubtitleStream{};
    std::optional<bool> SupportsExternalStream{};
    std::optional<QString> Path{};
    std::optional<QString> PixelFormat{};
    std::optional<kv::Number> Level{}; // the server declares a decimal (4.1, or 41)
    std::optional<bool> IsAnamorphic{};
    // Written as null, never read: the record keeps no frame rates.
    AlwaysNull AverageFrameRate{};
    AlwaysNull RealFrameRate{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Codec", &MediaStream::Codec),
            kv::field("CodecTag", &MediaStream::CodecTag),
            kv::field("Language", &MediaStream::Language),
            kv::field("ColorTransfer", &MediaStream::ColorTransfer),
            kv::field("ColorPrimaries", &MediaStream::ColorPrimaries),
            kv::field("ColorSpace", &MediaStream::ColorSpace),
            kv::field("Comment", &MediaStream::Comment),
            kv::field("TimeBase", &MediaStream::TimeBase),
            kv::field("CodecTimeBase", &MediaStream::CodecTimeBase),
            kv::field("Title", &MediaStream::Title),
            kv::field("Extradata", &MediaStream::Extradata),
            kv::field("VideoRange", &MediaStream::VideoRange),
            kv::field("DisplayTitle", &MediaStream::DisplayTitle),
            kv::field("DisplayLanguage", &MediaStream::DisplayLanguage),
            kv::field("NalLengthSize", &MediaStream::NalLengthSize),
            kv::field("IsInterlaced", &MediaStream::IsInterlaced),
            kv::field("IsAvc", &MediaStream::IsAvc),
            kv::field("ChannelLayout", &MediaStream::ChannelLayout),
            kv::field("BitRate", &MediaStream::BitRate),
            kv::field("BitDepth", &MediaStream::BitDepth),
            kv::field("RefFrames", &MediaStream::RefFrames),
            kv::field("PacketLength", &MediaStream::PacketLength),
            kv::field("Channels", &MediaStream::Channels),
            kv::field("SampleRate", &MediaStream::SampleRate),
            kv::field("IsDefault", &MediaStream::IsDefault),
            kv::field("IsForced", &MediaStream::IsForced),
            kv::field("Height", &MediaStream::Height),
            kv::field("Width", &MediaStream::Width),
            kv::field("AverageFrameRate", &MediaStream::AverageFrameRate),
            kv::field("RealFrameRate", &MediaStream::RealFrameRate),
            kv::field("Profile", &MediaStream::Profile),
            kv::field("Type", &MediaStream::Type),
            kv::field("AspectRatio", &MediaStream::AspectRatio),
            kv::field("Index", &MediaStream::Index),
            kv::field("Score", &MediaStream::Score),
            kv::field("IsExternal", &MediaStream::IsExternal),
            kv::field("DeliveryMethod", &MediaStream::DeliveryMethod),
            kv::field("DeliveryUrl", &MediaStream::DeliveryUrl),
            kv::field("IsExternalUrl", &MediaStream::IsExternalUrl),
            kv::field("IsTextSubtitleStream", &MediaStream::IsTextSubtitleStream),
            kv::field("SupportsExternalStream", &MediaStream::SupportsExternalStream),
            kv::field("Path", &MediaStream::Path),
            kv::field("PixelFormat", &MediaStream::PixelFormat),
            kv::field("Level", &MediaStream::Level),
            kv::field("IsAnamorphic", &MediaStream::IsAnamorphic)};
    }

    static MediaStream fromJson(const kv::Json &json) { return kv::fromJson<MediaStream>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readCodec() const;
    QVariant readCodecTag() const;
    QVariant readLanguage() const;
    QVariant readColorTransfer() const;
    QVariant readColorPrimaries() const;
    QVariant readColorSpace() const;
    QVariant readComment() const;
    QVariant readTimeBase() const;
    QVariant readCodecTimeBase() const;
    QVariant readTitle() const;
    QVariant readExtradata() const;
    QVariant readVideoRange() const;
    QVariant readDisplayTitle() const;
    QVariant readDisplayLanguage() const;
    QVariant readNalLengthSize() const;
    QVariant readIsInterlaced() const;
    QVariant readIsAvc() const;
    QVariant readChannelLayout() const;
    QVariant readBitRate() const;
    QVariant readBitDepth() const;
    QVariant readRefFrames() const;
    QVariant readPacketLength() const;
    QVariant readChannels() const;
    QVariant readSampleRate() const;
    QVariant readIsDefault() const;
    QVariant readIsForced() const;
    QVariant readHeight() const;
    QVariant readWidth() const;
    QVariant readProfile() const;
    QVariant readType() const;
    QVariant readAspectRatio() const;
    QVariant readIndex() const;
    QVariant readScore() const;
    QVariant readIsExternal() const;
    QVariant readDeliveryMethod() const;
    QVariant readDeliveryUrl() const;
    QVariant readIsExternalUrl() const;
    QVariant readIsTextSubtitleStream() const;
    QVariant readSupportsExternalStream() const;
    QVariant readPath() const;
    QVariant readPixelFormat() const;
    QVariant readLevel() const;
    QVariant readIsAnamorphic() const;

    friend bool operator==(const MediaStream &, const MediaStream &) = default;
};

// One version of an item with its streams. "MediaStreams" and "Formats" are lists and so always
// written; "RequiredHttpHeaders" is left out when absent.
struct MediaSource
{
    Q_GADGET
    Q_PROPERTY(QVariant Protocol READ readProtocol)
    Q_PROPERTY(QVariant Id READ readId)
    Q_PROPERTY(QVariant Path READ readPath)
    Q_PROPERTY(QVariant EncoderPath READ readEncoderPath)
    Q_PROPERTY(QVariant EncoderProtocol READ readEncoderProtocol)
    Q_PROPERTY(QVariant Type READ readType)
    Q_PROPERTY(QVariant Container READ readContainer)
    Q_PROPERTY(QVariant Size READ readSize)
    Q_PROPERTY(QVariant Name READ readName)
    Q_PROPERTY(QVariant IsRemote READ readIsRemote)
    Q_PROPERTY(QVariant RunTimeTicks READ readRunTimeTicks)
    Q_PROPERTY(QVariant SupportsTranscoding READ readSupportsTranscoding)
    Q_PROPERTY(QVariant SupportsDirectStream READ readSupportsDirectStream)
    Q_PROPERTY(QVariant SupportsDirectPlay READ readSupportsDirectPlay)
    Q_PROPERTY(QVariant IsInfiniteStream READ readIsInfiniteStream)
    Q_PROPERTY(QVariant RequiresOpening READ readRequiresOpening)
    Q_PROPERTY(QVariant OpenToken READ readOpenToken)
    Q_PROPERTY(QVariant RequiresClosing READ readRequiresClosing)
    Q_PROPERTY(QVariant LiveStreamId READ readLiveStreamId)
    Q_PROPERTY(QVariant BufferMs READ readBufferMs)
    Q_PROPERTY(QVariant RequiresLooping READ readRequiresLooping)
    Q_PROPERTY(QVariant SupportsProbing READ readSupportsProbing)
    Q_PROPERTY(QVariant Video3DFormat READ readVideo3DFormat)
    Q_PROPERTY(QVariantList MediaStreams READ readMediaStreams)
    Q_PROPERTY(QStringList Formats READ readFormats)
    Q_PROPERTY(QVariant Bitrate READ readBitrate)
    Q_PROPERTY(QVariant Timestamp READ readTimestamp)
    Q_PROPERTY(QVariant RequiredHttpHeaders READ readRequiredHttpHeaders)
    Q_PROPERTY(QVariant TranscodingUrl READ readTranscodingUrl)
    Q_PROPERTY(QVariant TranscodingSubProtocol READ readTranscodingSubProtocol)
    Q_PROPERTY(QVariant TranscodingContainer READ readTranscodingContainer)
    Q_PROPERTY(QVariant AnalyzeDurationMs READ readAnalyzeDurationMs)
    Q_PROPERTY(QVariant ReadAtNativeFramerate READ readReadAtNativeFramerate)
    Q_PROPERTY(QVariant DefaultAudioStreamIndex READ readDefaultAudioStreamIndex)
    Q_PROPERTY(QVariant DefaultSubtitleStreamIndex READ readDefaultSubtitleStreamIndex)

public:
    std::optional<QString> Protocol{};
    std::optional<QString> Id{};
    std::optional<QString> Path{};
    std::optional<QString> EncoderPath{};
    std::optional<QString> EncoderProtocol{};
    std::optional<QString> Type{};
    std::optional<QString> Container{};
    std::optional<qint64> Size{};
    std::optional<QString> Name{};
    std::optional<bool> IsRemote{};
    std::optional<qint64> RunTimeTicks{};
    std::optional<bool> SupportsTranscoding{};
    std::optional<bool> SupportsDirectStream{};
    std::optional<bool> SupportsDirectPlay{};
    std::optional<bool> IsInfiniteStream{};
    std::optional<bool> RequiresOpening{};
    std::optional<QString> OpenToken{};
    std::optional<bool> RequiresClosing{};
    std::optional<QString> LiveStreamId{};
    std::optional<qint64> BufferMs{};
    std::optional<bool> RequiresLooping{};
    std::optional<bool> SupportsProbing{};
    std::optional<QString> Video3DFormat{};
    std::vector<MediaStream> MediaStreams{};
    QStringList Formats{};
    std::optional<qint64> Bitrate{};
    std::optional<QString> Timestamp{};
    std::optional<::ImageTags> RequiredHttpHeaders{};
    std::optional<QString> TranscodingUrl{};
    std::optional<QString> TranscodingSubProtocol{};
    std::optional<QString> TranscodingContainer{};
    std::optional<qint64> AnalyzeDurationMs{};
    std::optional<bool> ReadAtNativeFramerate{};
    std::optional<qint64> DefaultAudioStreamIndex{};
    std::optional<qint64> DefaultSubtitleStreamIndex{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Protocol", &MediaSource::Protocol),
            kv::field("Id", &MediaSource::Id),
            kv::field("Path", &MediaSource::Path),
            kv::field("EncoderPath", &MediaSource::EncoderPath),
            kv::field("EncoderProtocol", &MediaSource::EncoderProtocol),
            kv::field("Type", &MediaSource::Type),
            kv::field("Container", &MediaSource::Container),
            kv::field("Size", &MediaSource::Size),
            kv::field("Name", &MediaSource::Name),
            kv::field("IsRemote", &MediaSource::IsRemote),
            kv::field("RunTimeTicks", &MediaSource::RunTimeTicks),
            kv::field("SupportsTranscoding", &MediaSource::SupportsTranscoding),
            kv::field("SupportsDirectStream", &MediaSource::SupportsDirectStream),
            kv::field("SupportsDirectPlay", &MediaSource::SupportsDirectPlay),
            kv::field("IsInfiniteStream", &MediaSource::IsInfiniteStream),
            kv::field("RequiresOpening", &MediaSource::RequiresOpening),
            kv::field("OpenToken", &MediaSource::OpenToken),
            kv::field("RequiresClosing", &MediaSource::RequiresClosing),
            kv::field("LiveStreamId", &MediaSource::LiveStreamId),
            kv::field("BufferMs", &MediaSource::BufferMs),
            kv::field("RequiresLooping", &MediaSource::RequiresLooping),
            kv::field("SupportsProbing", &MediaSource::SupportsProbing),
            kv::field("Video3DFormat", &MediaSource::Video3DFormat),
            kv::field("MediaStreams", &MediaSource::MediaStreams),
            kv::field("Formats", &MediaSource::Formats),
            kv::field("RequiredHttpHeaders", &MediaSource::RequiredHttpHeaders, kv::OmitIfAbsent),
            kv::field("Bitrate", &MediaSource::Bitrate),
            kv::field("Timestamp", &MediaSource::Timestamp),
            kv::field("TranscodingUrl", &MediaSource::TranscodingUrl),
            kv::field("TranscodingSubProtocol", &MediaSource::TranscodingSubProtocol),
            kv::field("TranscodingContainer", &MediaSource::TranscodingContainer),
            kv::field("AnalyzeDurationMs", &MediaSource::AnalyzeDurationMs),
            kv::field("ReadAtNativeFramerate", &MediaSource::ReadAtNativeFramerate),
            kv::field("DefaultAudioStreamIndex", &MediaSource::DefaultAudioStreamIndex),
            kv::field("DefaultSubtitleStreamIndex", &MediaSource::DefaultSubtitleStreamIndex)};
    }

    static MediaSource fromJson(const kv::Json &json) { return kv::fromJson<MediaSource>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readProtocol() const;
    QVariant readId() const;
    QVariant readPath() const;
    QVariant readEncoderPath() const;
    QVariant readEncoderProtocol() const;
    QVariant readType() const;
    QVariant readContainer() const;
    QVariant readSize() const;
    QVariant readName() const;
    QVariant readIsRemote() const;
    QVariant readRunTimeTicks() const;
    QVariant readSupportsTranscoding() const;
    QVariant readSupportsDirectStream() const;
    QVariant readSupportsDirectPlay() const;
    QVariant readIsInfiniteStream() const;
    QVariant readRequiresOpening() const;
    QVariant readOpenToken() const;
    QVariant readRequiresClosing() const;
    QVariant readLiveStreamId() const;
    QVariant readBufferMs() const;
    QVariant readRequiresLooping() const;
    QVariant readSupportsProbing() const;
    QVariant readVideo3DFormat() const;
    QVariantList readMediaStreams() const;
    QStringList readFormats() const;
    QVariant readBitrate() const;
    QVariant readTimestamp() const;
    QVariant readRequiredHttpHeaders() const;
    QVariant readTranscodingUrl() const;
    QVariant readTranscodingSubProtocol() const;
    QVariant readTranscodingContainer() const;
    QVariant readAnalyzeDurationMs() const;
    QVariant readReadAtNativeFramerate() const;
    QVariant readDefaultAudioStreamIndex() const;
    QVariant readDefaultSubtitleStreamIndex() const;

    friend bool operator==(const MediaSource &, const MediaSource &) = default;
};

Q_DECLARE_METATYPE(MediaStream)
Q_DECLARE_METATYPE(MediaSource)
