#pragma once

#include "emby_episode_detail_controller.h"
#include "controllers/detail_controller_hold.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The page's hold on its controller: when the page is built it registers a new
// EmbyEpisodeDetailController under `tag` (the route's id), which runs its onInit, or
// shares the one a lower page registered under that tag. The page that registered it
// removes it when the page goes away.
class EpisodeDetailRegistration : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(EmbyEpisodeDetailController *controller READ controller NOTIFY controllerChanged)
    // True when this page registered the controller (not shared from a lower page).
    Q_PROPERTY(bool owner READ owner NOTIFY controllerChanged)

public:
    explicit EpisodeDetailRegistration(QObject *parent = nullptr);
    ~EpisodeDetailRegistration() override;

    void classBegin() override {}
    void componentComplete() override;

    QString tag() const { return m_tag; }
    void setTag(const QString &tag);
    Q_SIGNAL void tagChanged();
    EmbyEpisodeDetailController *controller() const { return m_hold.controller(); }
    bool owner() const { return m_hold.owner(); }
    Q_SIGNAL void controllerChanged();

private:
    QString m_tag;
    DetailControllerHold<EmbyEpisodeDetailController> m_hold;
    bool m_completed{false};
};
