/*
 * Hands the five optional tags to QML as QVariants, each converted by the shared qml::value.
 */
#include "image_tags.h"

#include "qml_value.h"

QVariant ImageTags::readPrimary() const { return qml::value(Primary); }
QVariant ImageTags::readBackdrop() const { return qml::value(Backdrop); }
QVariant ImageTags::readLogo() const { return qml::value(Logo); }
QVariant ImageTags::readThumb() const { return qml::value(Thumb); }
QVariant ImageTags::readBanner() const { return qml::value(Banner); }
