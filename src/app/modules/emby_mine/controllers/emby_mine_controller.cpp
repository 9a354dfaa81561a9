/*
 * Keeps a working copy of the current server's mirrors next to the form texts, and writes changes
 * back to the saved-server list. A mirror edit copies m_mirrors, changes the copy and hands it to
 * storeMirrors, which shows it at once, saves it through saveInHome and puts the old list back
 * when the save throws. A password change goes to the server first, and the record that comes back
 * is saved through the same saveInHome. Pings fill m_latencies, which is handed to the row model
 * together with the mirrors. onInit has to run before the mirror methods, since it loads the list
 * they work on.
 */
#include "emby_mine_controller.h"

#include "api/emby_client.h"
#include "api/server_api.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "service/prefs_service.h"
#include "service/saved_servers.h"
#include "service/theme_service.h"
#include "util/address.h"

#include <QPointer>
#include <QUrl>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyMine, "kavul.emby_mine")

EmbyMineController::EmbyMineController(PrefsService *prefs, ServerAPI *serverApi, Options options, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_serverApi(serverApi)
    , m_options(std::move(options))
{
    // Without an injected pinger, systemPing runs with its default time limit and program lookup.
    if (!m_options.pinger)
        m_options.pinger = [](QString host) { return systemPing(std::move(host)); };
    // Passes the theme's signal on, so that bindings to this object's isDarkMode are evaluated
    // again; the value itself is not cached here.
    connect(m_prefs->theme(), &ThemeService::isDarkModeChanged, this, &EmbyMineController::isDarkModeChanged);
}

EmbyMineController::~EmbyMineController() = default;

// Fills the form and the mirror list from the stored server; without one, both start empty. The
// latency field of each mirror is cleared because measured values live in m_latencies, so a stored
// figure neither reaches the rows nor is written back by a later edit.
void EmbyMineController::onInit()
{
    const auto current = server();
    m_oldPassword = current ? current->password.value_or(QString()) : QString();
    m_mirrors = current ? current->mirrors.value_or(std::vector<ServerMirror>{}) : std::vector<ServerMirror>{};
    for (auto &m : m_mirrors)
        m.latency.reset();
    m_mirrorRows.set(m_mirrors, m_latencies);
}

std::optional<Server> EmbyMineController::server() const
{
    return m_prefs->server();
}

const std::vector<Server> &EmbyMineController::servers() const
{
    return m_prefs->savedServers()->servers();
}

bool EmbyMineController::isDarkMode() const
{
    return m_prefs->theme()->isDarkMode();
}

// Servers are matched by serverKey alone, so a record with a changed password or mirror list still
// finds its stored entry. The first match wins; -1 means there is none.
int EmbyMineController::getServerIndex(const std::vector<Server> &servers, const Server &server)
{
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (servers[i].serverKey == server.serverKey)
            return int(i);
    }
    return -1;
}

QCoro::Task<> EmbyMineController::saveInHome(Server server)
{
    if (!this->server()) {
        qCWarning(lcEmbyMine) << "no current server; nothing is saved";
        co_return;
    }
    // servers() refers to the store's own list, so the replacement is made in a copy and reaches
    // the store only through saveServer.
    std::vector<Server> list = servers();
    const int index = getServerIndex(list, server);
    if (index < 0) {
        qCWarning(lcEmbyMine) << "the server to save is not in the saved list";
        co_return;
    }
    list[std::size_t(index)] = std::move(server);
    // The server list's save path: entries this version cannot read stay where they are,
    // and the server list, when open, starts its automatic sync.
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->saveServer(std::move(list));
    // The awaited value is an error: an empty optional means the list was saved.
    if (const auto failed = co_await std::move(write))
        throw kv::StoreError(SavedServers::failureText(*failed).toStdString());
}

// The translation is used when the key has one; otherwise a built-in text is chosen by locale,
// Chinese for one that starts with "zh", such as "zh_CN", and English for the rest.
QString EmbyMineController::passwordMismatchText()
{
    static const QString key = QStringLiteral("Password_not_same");
    if (const auto text = kv::Translations::instance().lookup(key))
        return *text;
    return kv::Translations::instance().locale().startsWith(QLatin1String("zh"))
               ? QStringLiteral(u"两次输入的新密码不一致")
               : QStringLiteral("The new passwords do not match");
}

// Both checks come before the request, so a differing repetition or a missing server sends
// nothing. The server record returned by the request is what gets saved, and a failed save leaves
// here as kv::StoreError.
QCoro::Task<> EmbyMineController::doChangePassword()
{
    const QString password = m_newPassword;
    if (password != m_repeatPassword)
        throw std::runtime_error(passwordMismatchText().toStdString());
    const auto current = server();
    if (!current)
        throw std::runtime_error(kv::tr(QStringLiteral("Server_invalid")).toStdString());
    // The controller can be destroyed while the request is pending, so the pointer is tested
    // before a member is used again.
    QPointer<EmbyMineController> self(this);
    Server changed = co_await m_serverApi->changePassword(*current, password);
    if (!self)
        co_return;
    co_await saveInHome(std::move(changed));
}

QCoro::QmlTask EmbyMineController::submitPassword()
{
    return submitPasswordForm();
}

// Turns every std::exception from doChangePassword, including a failed save, into the snackbar and
// false, so the awaiting page gets a plain result.
QCoro::Task<bool> EmbyMineController::submitPasswordForm()
{
    QString error;
    try {
        co_await doChangePassword();
        co_return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    qCWarning(lcEmbyMine) << "password change failed:" << error;
    kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Change_password_failed")), error);
    co_return false;
}

Server EmbyMineController::serverInfo() const
{
    return server().value_or(Server{});
}

// The main address has no flag of its own: it is the default when no mirror is marked. An absent
// flag counts as false, and an empty list gives true.
bool EmbyMineController::mainIsDefault() const
{
    return std::none_of(m_mirrors.begin(), m_mirrors.end(), [](const ServerMirror &m) { return m.isDefault.value_or(false); });
}

// Builds the text that the edit form shows and validateMirrorUrl compares with. For example, https
// with port 443 shows no port, while https with 8443 ends in ":8443"; a stored port 0 is treated
// as absent.
QString EmbyMineController::mirrorAddress(const ServerMirror &mirror)
{
    const QString scheme = mirror.scheme.value_or(QString()).isEmpty() ? QStringLiteral("http") : *mirror.scheme;
    if (mirror.host.value_or(QString()).isEmpty())
        return scheme + QLatin1Char(':'); // an address with no host, as the form reads it back
    // A scheme without a default port of its own is stored with port 0.
    const std::optional<int> port = mirror.port && *mirror.port > 0 ? mirror.port : std::nullopt;
    return addressOf(scheme, mirror.host.value_or(QString()), port, PortShown::UnlessDefault);
}

// Chooses between adding and editing for the next submit. An index outside the list, such as the
// default -1, clears the form and the id, which upInsertMirror reads as "add". The signal comes
// last, so its listeners find the address and remark already in place.
void EmbyMineController::jumpMirror(int index)
{
    if (index < 0 || index >= int(m_mirrors.size())) {
        m_editMirrorId.clear();
        setUrl(QString());
        setRemark(QString());
    } else {
        const ServerMirror &m = m_mirrors[std::size_t(index)];
        m_editMirrorId = m.id.value_or(QString());
        setUrl(mirrorAddress(m));
        setRemark(m.remark.value_or(QString()));
    }
    Q_EMIT editMirrorIdChanged();
}

// Compares the text exactly with each mirror's address as mirrorAddress writes it. An empty result
// means no mirror has that address.
QString EmbyMineController::validateMirrorUrl(const QString &text) const
{
    for (const auto &m : m_mirrors) {
        if (mirrorAddress(m) == text)
            return kv::tr(QStringLiteral("Same_server_exists"));
    }
    return {};
}

QCoro::Task<bool> EmbyMineController::upInsertMirror()
{
    const QString text = m_url;
    const QUrl parsed(text, QUrl::StrictMode);
    // QUrl counts an empty text as invalid, so it is let through explicitly; it then gives a
    // mirror with empty scheme and host and port 0, which mirrorAddress shows as "http:".
    if (!text.isEmpty() && !parsed.isValid())
        throw std::invalid_argument(parsed.errorString().toStdString());
    ServerMirror mirror;
    mirror.remark = m_remark;
    mirror.scheme = parsed.scheme();
    mirror.host = parsed.host();
    // The port is stored even when the text has none: http gives 80, https gives 443 and another
    // scheme gives 0, the value mirrorAddress leaves out.
    const int defaultPort = parsed.scheme() == QLatin1String("http") ? 80 : parsed.scheme() == QLatin1String("https") ? 443 : 0;
    mirror.port = parsed.port(defaultPort);
    mirror.id = mirrorId(mirror.scheme, mirror.host, mirror.port);

    std::vector<ServerMirror> list = m_mirrors;
    if (m_editMirrorId.isEmpty()) {
        list.push_back(mirror);
    } else {
        // An edit passes only address and remark to copyWith. The new id computed above is used
        // for additions alone, so the id under which latencies are kept is not replaced.
        for (auto &m : list) {
            if (m.id.value_or(QString()) == m_editMirrorId)
                m = m.copyWith({.host = mirror.host, .port = mirror.port, .remark = mirror.remark, .scheme = mirror.scheme});
        }
    }
    co_await storeMirrors(std::move(list));
    co_return true;
}

QCoro::QmlTask EmbyMineController::submitMirror()
{
    return submitMirrorForm();
}

QCoro::Task<QVariantMap> EmbyMineController::submitMirrorForm()
{
    auto outcome = [](bool ok, const QString &error) {
        return QVariantMap{{QStringLiteral("ok"), ok}, {QStringLiteral("error"), error}};
    };
    // The duplicate check is limited to additions, because an edit that changes only the remark
    // would otherwise find its own address in the list.
    if (m_editMirrorId.isEmpty() && !m_url.isEmpty()) {
        const QString error = validateMirrorUrl(m_url);
        if (!error.isEmpty())
            co_return outcome(false, error);
    }
    QString error;
    try {
        co_return outcome(co_await upInsertMirror(), QString());
    } catch (const std::invalid_argument &e) {
        error = QString::fromUtf8(e.what());
    }
    // The parser's words are for the console: the form shows nothing and stays open.
    qCWarning(lcEmbyMine) << "mirror address cannot be parsed:" << error;
    co_return outcome(false, QString());
}

// An index outside the list is ignored. The entry is removed from a copy, since storeMirrors still
// needs the unchanged m_mirrors to go back to after a failed save.
QCoro::Task<> EmbyMineController::deleteServerMirror(int index)
{
    if (index < 0 || index >= int(m_mirrors.size()))
        co_return;
    std::vector<ServerMirror> list = m_mirrors;
    list.erase(list.begin() + index);
    co_await storeMirrors(std::move(list));
}

QCoro::Task<> EmbyMineController::setServerMirrorDefault(int index)
{
    if (index < 0 || index >= int(m_mirrors.size()))
        co_return;
    std::vector<ServerMirror> list = m_mirrors;
    // Clearing all flags before setting one keeps at most one default in the list.
    for (auto &m : list)
        m.isDefault = false;
    list[std::size_t(index)].isDefault = true;
    co_await storeMirrors(std::move(list));
}

// Leaves no mirror marked, which is the state mainIsDefault reports as true.
QCoro::Task<> EmbyMineController::setMainDefault()
{
    std::vector<ServerMirror> list = m_mirrors;
    for (auto &m : list)
        m.isDefault = false;
    co_await storeMirrors(std::move(list));
}

QCoro::QmlTask EmbyMineController::removeMirror(int index)
{
    return deleteServerMirror(index);
}

QCoro::QmlTask EmbyMineController::makeMirrorDefault(int index)
{
    return setServerMirrorDefault(index);
}

QCoro::QmlTask EmbyMineController::makeMainDefault()
{
    return setMainDefault();
}

// Shows the new list before it is saved, so the page reacts without waiting. The former list has
// to be copied before setMirrors replaces it. Without a current server the new list stays in
// memory only. A kv::StoreError ends here with the old rows restored and a snackbar, so callers
// such as upInsertMirror return normally after it.
QCoro::Task<> EmbyMineController::storeMirrors(std::vector<ServerMirror> list)
{
    const std::vector<ServerMirror> before = m_mirrors;
    setMirrors(list);
    auto current = server();
    if (!current) {
        qCWarning(lcEmbyMine) << "no current server; the mirrors are not stored";
        co_return;
    }
    Server::Changes changes;
    changes.mirrors = std::move(list);
    changes.date = kv::DateTime::currentLocal();
    Server changed = current->copyWith(changes);
    QPointer<EmbyMineController> self(this);
    try {
        co_await saveInHome(changed);
    } catch (const kv::StoreError &error) {
        // The mirrors shown stay those on disk.
        if (self)
            setMirrors(before);
        kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Update_failed")), QString::fromUtf8(error.what()));
    }
}

// Replaces list and rows together and then signals, because mainIsDefault is computed from
// m_mirrors and is read again on mirrorsChanged.
void EmbyMineController::setMirrors(std::vector<ServerMirror> list)
{
    m_mirrors = std::move(list);
    m_mirrorRows.set(m_mirrors, m_latencies);
    Q_EMIT mirrorsChanged();
}

QCoro::Task<PingResult> EmbyMineController::ping(QString host)
{
    return m_options.pinger(std::move(host));
}

QCoro::Task<> EmbyMineController::pingServer()
{
    const auto current = server();
    if (!current)
        co_return;
    QPointer<EmbyMineController> self(this);
    const PingResult result = co_await ping(current->host.value_or(QString()));
    if (!self)
        co_return;
    // The text is empty only when the ping could not be carried out; a silent host gives "9999ms"
    // and does replace the last value.
    const QString text = latencyText(result);
    if (text.isEmpty())
        co_return; // nothing measured: the last value stays
    m_mainLatency = text;
    Q_EMIT mainLatencyChanged();
}

// Pings one mirror after another and publishes the results together at the end, so the rows change
// once. A mirror without an id is pinged but has no key to store its result under.
QCoro::Task<> EmbyMineController::pingServerMirror()
{
    // The addresses as they stand now; the results are merged by id, so a change of the
    // list meanwhile is kept and a deleted mirror stays deleted.
    const std::vector<ServerMirror> snapshot = m_mirrors;
    QHash<QString, QString> measured;
    QPointer<EmbyMineController> self(this);
    for (const auto &m : snapshot) {
        const PingResult result = co_await ping(m.host.value_or(QString()));
        if (!self)
            co_return;
        const QString text = latencyText(result);
        if (!text.isEmpty() && m.id)
            measured.insert(*m.id, text);
    }
    for (auto it = measured.cbegin(); it != measured.cend(); ++it)
        m_latencies.insert(it.key(), it.value());
    m_mirrorRows.set(m_mirrors, m_latencies);
    Q_EMIT mirrorsChanged();
}

// Neither task is awaited: a QCoro task starts when called and runs on after its handle is
// dropped, so the main address is measured while the mirrors' pings are still going.
void EmbyMineController::measureLatency()
{
    pingServerMirror();
    pingServer();
}

// Colours the number before "ms": "120ms" is green, "450ms" amber and "9999ms", the text for no
// reply, red. Text without a number and values of 0 or less take the fallback.
QColor EmbyMineController::latencyColor(const QString &latency, const QColor &fallback)
{
    QString digits = latency;
    digits.remove(QStringLiteral("ms"));
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return fallback;
    if (n < 300)
        return QColor(0xFF4CAF50);
    if (n < 1000)
        return QColor(0xFFF9A825);
    return QColor(0xFFF44336);
}

void EmbyMineController::setIsDragging(bool value)
{
    if (m_isDragging == value)
        return;
    m_isDragging = value;
    Q_EMIT isDraggingChanged();
}

// Defines one setter per form field. Returning on equal text keeps a two-way binding between field
// and property from signalling back and forth.
#define KV_TEXT_SETTER(Name, member, signal)                                                                           \
    void EmbyMineController::Name(const QString &text)                                                                 \
    {                                                                                                                  \
        if (member == text)                                                                                            \
            return;                                                                                                    \
        member = text;                                                                                                 \
        Q_EMIT signal();                                                                                               \
    }

KV_TEXT_SETTER(setRemark, m_remark, remarkChanged)
KV_TEXT_SETTER(setUrl, m_url, urlChanged)
KV_TEXT_SETTER(setOldPassword, m_oldPassword, oldPasswordChanged)
KV_TEXT_SETTER(setNewPassword, m_newPassword, newPasswordChanged)
KV_TEXT_SETTER(setRepeatPassword, m_repeatPassword, repeatPasswordChanged)

#undef KV_TEXT_SETTER
