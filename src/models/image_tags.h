#pragma once

#include "json/json.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// Tags of an item's own images. Also holds a media source's "RequiredHttpHeaders", of which
// only these five entries are kept.
struct ImageTags
{
    Q_GADGET
    Q_PROPERTY(QVariant Primary READ readPrimary)
    Q_PROPERTY(QVariant Backdrop READ readBackdrop)
    Q_PROPERTY(QVariant Logo READ readLogo)
    Q_PROPERTY(QVariant Thumb READ readThumb)
    Q_PROPERTY(QVariant Banner READ readBanner)

public:
    std::optional<QString> Primary{};
    std::optional<QString> Backdrop{};
    std::optional<QString> Logo{};
    std::optional<QString> Thumb{};
    std::optional<QString> Banner{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Primary", &ImageTags::Primary),
            kv::field("Backdrop", &ImageTags::Backdrop),
            kv::field("Logo", &ImageTags::Logo),
            kv::field("Thumb", &ImageTags::Thumb),
            kv::field("Banner", &ImageTags::Banner)};
    }

    static ImageTags fromJson(const kv::Json &json) { return kv::fromJson<ImageTags>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readPrimary() const;
    QVariant readBackdrop() const;
    QVariant readLogo() const;
    QVariant readThumb() const;
    QVariant readBanner() const;

    friend bool operator==(const ImageTags &, const ImageTags &) = default;
};

Q_DECLARE_METATYPE(ImageTags)
