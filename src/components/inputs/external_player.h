#pragma once

// ShareButton's actions: hand a stream address to an external player through the URL
// launcher plug-in, or copy it.

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_LOGGING_CATEGORY(lcShare)

class ExternalPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString potplayerPrefix READ potplayerPrefix CONSTANT)
    Q_PROPERTY(QString vlcPrefix READ vlcPrefix CONSTANT)

public:
    using QObject::QObject;

    static QString potplayerPrefix() { return QStringLiteral("potplayer://"); }
    static QString vlcPrefix() { return QStringLiteral("vlc://"); }

    // An absolute http or https URL with a host, with no blank, quote or control character
    // anywhere in the text.
    static bool isSafeStreamUrl(const QString &url);
    // The stream URL inside a player link ("vlc://" + url); empty when the link has no
    // player prefix.
    static QString streamUrlOf(const QString &link);

    // Asks the URL launcher to open the link unchanged. A link whose stream URL is not safe
    // is not handed over. A launcher that cannot open it shows "Launch_failed" /
    // "App_not_found". Gives whether the link was opened.
    Q_INVOKABLE bool openApp(const QString &link) const;
    // Puts the text on the system clipboard.
    Q_INVOKABLE void copy(const QString &text) const;
};
