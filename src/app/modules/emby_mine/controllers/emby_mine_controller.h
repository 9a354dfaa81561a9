#pragma once

#include "mirror_list_model.h"
#include "ping.h"

#include "models/server.h"
#include "registry/service.h"

#include <QColor>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class PrefsService;
class ServerAPI;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyMine)

// The state of "/emby-mine" and its three pages: the password form, the library-drag flag
// and the current server's mirrors with their latencies. Every operation reads the current
// server anew from the store. Latencies are kept by mirror id apart from the mirror list, so
// a measurement that ends after a change of the list never brings an old list back.
class EmbyMineController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyMineBinding")

    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setIsDragging NOTIFY isDraggingChanged)
    // The mirrors with their latencies.
    Q_PROPERTY(MirrorListModel *mirrors READ mirrorsModel CONSTANT)
    Q_PROPERTY(bool mainIsDefault READ mainIsDefault NOTIFY mirrorsChanged)
    Q_PROPERTY(QString editMirrorId READ editMirrorId NOTIFY editMirrorIdChanged)
    Q_PROPERTY(QString mainLatency READ mainLatency NOTIFY mainLatencyChanged)
    // The text fields of the mirror form and the password form.
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY remarkChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString oldPassword READ oldPassword WRITE setOldPassword NOTIFY oldPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString repeatPassword READ repeatPassword WRITE setRepeatPassword NOTIFY repeatPasswordChanged)

public:
    struct Options
    {
        Pinger pinger; // systemPing when empty
    };

    EmbyMineController(PrefsService *prefs, ServerAPI *serverApi, Options options = {}, QObject *parent = nullptr);
    ~EmbyMineController() override;

    void onInit() override;

    std::optional<Server> server() const;
    // The saved-server store's list.
    const std::vector<Server> &servers() const;
    static int getServerIndex(const std::vector<Server> &servers, const Server &server);
    // Replaces the server in the stored list and saves it through the saved-server store's
    // save path; when the server is not in the list, nothing is written. Throws
    // kv::StoreError with the text to show when the list could not be saved.
    QCoro::Task<> saveInHome(Server server);

    // Throws std::runtime_error with the message to show: a translated one when the
    // repetition differs (nothing is sent), else the login client's status text.
    QCoro::Task<> doChangePassword();
    // doChangePassword; true when done, else the "Change_password_failed" snackbar.
    Q_INVOKABLE QCoro::QmlTask submitPassword();
    QCoro::Task<bool> submitPasswordForm();
    // The message shown when the repeated password differs from the new one.
    static QString passwordMismatchText();

    // The server information dialog's record: the current server, read now; an empty
    // record when there is none.
    Q_INVOKABLE Server serverInfo() const;

    // Mirrors.
    const std::vector<ServerMirror> &mirrors() const { return m_mirrors; }
    MirrorListModel *mirrorsModel() { return &m_mirrorRows; }
    bool mainIsDefault() const;
    // The latency text measured for a mirror id, empty when none.
    QString latencyOf(const QString &mirrorId) const { return m_latencies.value(mirrorId); }
    Q_INVOKABLE void jumpMirror(int index = -1);
    Q_INVOKABLE QString validateMirrorUrl(const QString &text) const;
    // Throws std::invalid_argument when the Url text cannot be parsed; nothing changes then.
    QCoro::Task<bool> upInsertMirror();
    // The form's submit: the Url check when adding, then upInsertMirror. The result is
    // {ok: bool, error: text shown under the Url field}.
    Q_INVOKABLE QCoro::QmlTask submitMirror();
    QCoro::Task<QVariantMap> submitMirrorForm();
    QCoro::Task<> deleteServerMirror(int index);
    QCoro::Task<> setServerMirrorDefault(int index);
    QCoro::Task<> setMainDefault();
    Q_INVOKABLE QCoro::QmlTask removeMirror(int index);
    Q_INVOKABLE QCoro::QmlTask makeMirrorDefault(int index);
    Q_INVOKABLE QCoro::QmlTask makeMainDefault();
    QCoro::Task<> pingServer();
    QCoro::Task<> pingServerMirror();
    // The speed button: both measurements, without waiting for either.
    Q_INVOKABLE void measureLatency();
    // The address text of a mirror: scheme ("http" when none) "://" host, ":" port unless
    // absent or the scheme's default.
    static QString mirrorAddress(const ServerMirror &mirror);
    Q_INVOKABLE static QColor latencyColor(const QString &latency, const QColor &fallback);

    // The theme service's, followed.
    bool isDarkMode() const;
    Q_SIGNAL void isDarkModeChanged();
    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool value);
    Q_SIGNAL void isDraggingChanged();
    Q_SIGNAL void mirrorsChanged();
    QString editMirrorId() const { return m_editMirrorId; }
    Q_SIGNAL void editMirrorIdChanged();
    QString mainLatency() const { return m_mainLatency; }
    Q_SIGNAL void mainLatencyChanged();

    QString remark() const { return m_remark; }
    void setRemark(const QString &text);
    Q_SIGNAL void remarkChanged();
    QString url() const { return m_url; }
    void setUrl(const QString &text);
    Q_SIGNAL void urlChanged();
    QString oldPassword() const { return m_oldPassword; }
    void setOldPassword(const QString &text);
    Q_SIGNAL void oldPasswordChanged();
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &text);
    Q_SIGNAL void newPasswordChanged();
    QString repeatPassword() const { return m_repeatPassword; }
    void setRepeatPassword(const QString &text);
    Q_SIGNAL void repeatPasswordChanged();

private:
    QCoro::Task<> storeMirrors(std::vector<ServerMirror> list);
    QCoro::Task<PingResult> ping(QString host);
    void setMirrors(std::vector<ServerMirror> list);

    PrefsService *m_prefs;
    ServerAPI *m_serverApi;
    Options m_options;

    bool m_isDragging{false};
    std::vector<ServerMirror> m_mirrors;
    QHash<QString, QString> m_latencies; // mirror id -> latency text
    MirrorListModel m_mirrorRows;
    QString m_editMirrorId;
    QString m_mainLatency;
    QString m_remark;
    QString m_url;
    QString m_oldPassword;
    QString m_newPassword;
    QString m_repeatPassword;
};
