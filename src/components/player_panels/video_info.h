#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The media information panel's texts of the chosen source; each absent until computed.
// QML reads the present ones as two lists in the panel's order: their translation keys and
// their texts.
struct VideoInfo
{
    Q_GADGET
    QML_VALUE_TYPE(videoInfo)
    Q_PROPERTY(QStringList labels READ labels)
    Q_PROPERTY(QStringList texts READ texts)

public:
    std::optional<QString> videoCodec;
    std::optional<QString> videoBitrate;
    std::optional<QString> videoSize;
    std::optional<QString> audioCodec;
    std::optional<QString> audioSampleRate;

    QStringList labels() const
    {
        QStringList out;
        visit([&out](const char *, const char *label, const QString &) { out << QLatin1String(label); });
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        visit([&out](const char *, const char *, const QString &text) { out << text; });
        return out;
    }

    // The present texts by name.
    QVariantMap toMap() const
    {
        QVariantMap map;
        visit([&map](const char *key, const char *, const QString &text) { map.insert(QLatin1String(key), text); });
        return map;
    }

    friend bool operator==(const VideoInfo &, const VideoInfo &) = default;

private:
    // Each present text with its name and its translation key, in the panel's order.
    template<class F>
    void visit(F &&f) const
    {
        const auto one = [&f](const char *key, const char *label, const std::optional<QString> &value) {
            if (value)
                f(key, label, *value);
        };
        one("videoCodec", "Video_codec", videoCodec);
        one("videoBitrate", "Video_bitrate", videoBitrate);
        one("videoSize", "Video_size", videoSize);
        one("audioCodec", "Audio_codec", audioCodec);
        one("audioSampleRate", "Audio_samplerate", audioSampleRate);
    }
};

Q_DECLARE_METATYPE(VideoInfo)
