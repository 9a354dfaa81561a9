/*
 * Builds the texts, icons and image addresses for the sections of a detail page. Stream lines come
 * from a fixed table of labels and property names, read through Qt's meta-object system, so a
 * further field needs a table entry and no new code in the loop. The other methods work straight
 * from their arguments, and no method changes any state that a later call would see.
 */
#include "detail_info.h"

#include "i18n/translations.h"
#include "models/emby_item.h"
#include "models/media_source.h"
#include "models/server.h"
#include "server_info.h"
#include "util/display_text.h"
#include "util/image_url.h"

#include <QDateTime>
#include <QMetaProperty>
#include <QTimeZone>

#include <map>

namespace {

// One line of the stream card: the label as shown, with its colon and blank, and the MediaStream
// property that supplies the value.
struct StreamField
{
    const char *label;
    const char *property;
};

// The order here is the order of the lines. Each name must match a MediaStream property exactly
// and have a partner with "has" in front, such as Codec and hasCodec; an entry lacking either is
// skipped without a message.
constexpr StreamField kStreamFields[] = {
    {"Codec: ", "Codec"},
    {"Codec Tag: ", "CodecTag"},
    {"Language: ", "Language"},
    {"Color Transfer: ", "ColorTransfer"},
    {"Color Primaries: ", "ColorPrimaries"},
    {"Color Space: ", "ColorSpace"},
    {"Comment: ", "Comment"},
    {"Time Base: ", "TimeBase"},
    {"Codec Time Base: ", "CodecTimeBase"},
    {"Title: ", "Title"},
    {"Extradata: ", "Extradata"},
    {"Video Range: ", "VideoRange"},
    {"Display Title: ", "DisplayTitle"},
    {"Display Language: ", "DisplayLanguage"},
    {"Nal Length Size: ", "NalLengthSize"},
    {"Is Interlaced: ", "IsInterlaced"},
    {"Is AVC: ", "IsAvc"},
    {"Channel Layout: ", "ChannelLayout"},
    {"Bit Rate: ", "BitRate"},
    {"Bit Depth: ", "BitDepth"},
    {"Ref Frames: ", "RefFrames"},
    {"Packet Length: ", "PacketLength"},
    {"Channels: ", "Channels"},
    {"Sample Rate: ", "SampleRate"},
    {"Is Default: ", "IsDefault"},
    {"Is Forced: ", "IsForced"},
    {"Height: ", "Height"},
    {"Width: ", "Width"},
    {"Profile: ", "Profile"},
    {"Type: ", "Type"},
    {"Aspect Ratio: ", "AspectRatio"},
    {"Index: ", "Index"},
    {"Score: ", "Score"},
    {"Is External: ", "IsExternal"},
    {"Delivery Method: ", "DeliveryMethod"},
    {"Delivery Url: ", "DeliveryUrl"},
    {"Is External Url: ", "IsExternalUrl"},
    {"Is Text Subtitle Stream: ", "IsTextSubtitleStream"},
    {"Supports External Stream: ", "SupportsExternalStream"},
    {"Pixel Format: ", "PixelFormat"},
    {"Level: ", "Level"},
};

// Flags read as words, as in "Is Default: true"; other types use QVariant's own text conversion.
QString valueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}


} // namespace

QStringList DetailInfo::streamLines(const MediaStream &s) const
{
    const QMetaObject &meta = MediaStream::staticMetaObject;
    QStringList lines;
    for (const auto &field : kStreamFields) {
        const int index = meta.indexOfProperty(field.property);
        const int present = meta.indexOfProperty(QByteArray("has") + field.property);
        // The "has" property tells an absent field from an empty or zero one, so a value of 0
        // still gets its line.
        if (index < 0 || present < 0 || !meta.property(present).readOnGadget(&s).toBool())
            continue;
        lines << QLatin1String(field.label) + valueText(meta.property(index).readOnGadget(&s));
    }
    return lines;
}

QString DetailInfo::typeIcon(const QString &t) const
{
    if (t == QLatin1String("Audio"))
        return QStringLiteral("\ue3a1"); // audiotrack
    if (t == QLatin1String("Video"))
        return QStringLiteral("\ue04b"); // videocam
    if (t == QLatin1String("Subtitle"))
        return QStringLiteral("\ue048"); // subtitles
    if (t == QLatin1String("EmbeddedImage"))
        return QStringLiteral("\ue3f4"); // image
    // Types are compared exactly, case included, so "audio" ends here just as an unknown type
    // does.
    return QStringLiteral("\ue887"); // help
}

QString DetailInfo::fileName(const QString &p) const
{
    if (p.isEmpty())
        return {};
    // A missing separator gives -1, so the later of the two wins: in "/media/film.mkv" the slash
    // at 6 beats -1 and mid(7) gives "film.mkv". With neither, mid(0) keeps the whole path; a path
    // ending in a separator gives an empty name.
    const qsizetype cut = std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')));
    return p.mid(cut + 1);
}

QString DetailInfo::sourceLine(const MediaSource &s) const
{
    // A missing size is formatted as 0, and a missing container leaves the blank at the front.
    return s.Container.value_or(QString()) + QLatin1Char(' ') + ::formatFileSize(s.Size.value_or(0));
}

QString DetailInfo::dateTimeText(qint64 micros)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // QDateTime holds milliseconds, so the last three microsecond digits are added by hand. For
    // 1234567 the text so far ends in ".234" and the rest is 567, giving ".234567"; a rest of 5 is
    // padded to "005".
    const qint64 rest = ((micros % 1000) + 1000) % 1000;
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

QString DetailInfo::createdAt(const EmbyItem &it) const
{
    if (!it.DateCreated)
        return {};
    return kv::trParams(QStringLiteral("Created_at"),
                        {{QStringLiteral("@datetime"), dateTimeText(it.DateCreated->microsSinceEpoch())}});
}

QString DetailInfo::personImage(const Person &p, const QString &imageOrigin) const
{
    if (imageOrigin.isEmpty())
        return {};
    ImageProps props;
    props.maxWidth = 400;
    props.tag = p.PrimaryImageTag.value_or(QString());
    props.type = ImageType::primary;
    return getImageUrl(imageOrigin, p.Id.value_or(QString()), props);
}

QString DetailInfo::providerIcon(const QString &name) const
{
    // Built once, on the first call, and shared by later ones. Names match exactly, so "IMDB"
    // finds nothing.
    static const std::map<QString, QString> icons{
        {QStringLiteral("IMDb"), QStringLiteral("images/imdb.svg")},
        {QStringLiteral("MovieDb"), QStringLiteral("images/tmdb.svg")},
        {QStringLiteral("TheTVDB"), QStringLiteral("images/tv-db.svg")},
        {QStringLiteral("Trakt"), QStringLiteral("images/trakt.svg")},
    };
    const auto it = icons.find(name);
    return it == icons.end() ? QString() : QStringLiteral("qrc:/qt/qml/kavul/components/assets/") + it->second;
}

