#pragma once

#include "json/json.h"
#include "record_fields.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// clang-format off

#define KV_IMAGE_TAGS_FIELDS(X)                                                \
    /* member type               QML type   name */                            \
    X(std::optional<QString>,    QString,   Primary)                           \
    X(std::optional<QString>,    QString,   Backdrop)                          \
    X(std::optional<QString>,    QString,   Logo)                              \
    X(std::optional<QString>,    QString,   Thumb)                             \
    X(std::optional<QString>,    QString,   Banner)

// clang-format on

// Tags of an item's own images. Also holds a media source's "RequiredHttpHeaders", of which
// only these five entries are kept.
struct ImageTags
{
    Q_GADGET
    QML_VALUE_TYPE(imageTags)
    KV_RECORD(ImageTags, KV_IMAGE_TAGS_FIELDS)
};

Q_DECLARE_METATYPE(ImageTags)
