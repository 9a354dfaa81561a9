#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The media information panel's texts of the chosen source; each absent (undefined in QML)
// until computed.
struct VideoInfo
{
    Q_GADGET
    Q_PROPERTY(QVariant videoCodec READ readVideoCodec)
    Q_PROPERTY(QVariant videoBitrate READ readVideoBitrate)
    Q_PROPERTY(QVariant videoSize READ readVideoSize)
    Q_PROPERTY(QVariant audioCodec READ readAudioCodec)
    Q_PROPERTY(QVariant audioSampleRate READ readAudioSampleRate)

public:
    std::optional<QString> videoCodec;
    std::optional<QString> videoBitrate;
    std::optional<QString> videoSize;
    std::optional<QString> audioCodec;
    std::optional<QString> audioSampleRate;

    QVariant readVideoCodec() const { return read(videoCodec); }
    QVariant readVideoBitrate() const { return read(videoBitrate); }
    QVariant readVideoSize() const { return read(videoSize); }
    QVariant readAudioCodec() const { return read(audioCodec); }
    QVariant readAudioSampleRate() const { return read(audioSampleRate); }

    // The present texts by name.
    QVariantMap toMap() const
    {
        QVariantMap map;
        const auto put = [&map](const char *key, const std::optional<QString> &value) {
            if (value)
                map.insert(QLatin1String(key), *value);
        };
        put("videoCodec", videoCodec);
        put("videoBitrate", videoBitrate);
        put("videoSize", videoSize);
        put("audioCodec", audioCodec);
        put("audioSampleRate", audioSampleRate);
        return map;
    }

    friend bool operator==(const VideoInfo &, const VideoInfo &) = default;

private:
    static QVariant read(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }
};

Q_DECLARE_METATYPE(VideoInfo)
