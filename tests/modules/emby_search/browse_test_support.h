#pragma once

// What the tests of the search, person and favourites pages share: the settings service on
// a store in a temporary home, saved servers pointing at fake Emby servers, and a headless
// view of the router with the overlay layer, searched and clicked by objectName.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "components/image_cache.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

namespace browsetest {

inline const QString kUserId = QStringLiteral("user-1");
inline const QByteArray kUserPath = "/emby/Users/user-1";

using kvtest::registerPrefs;
using kvtest::useEnglish;
using kvtest::drainSnackbars;

inline Server serverAt(const QString &host, quint16 port, const QString &remark = QStringLiteral("Living room"),
                       const QString &user = QStringLiteral("alice"))
{
    Server s;
    s.id = QStringLiteral("srv-") + remark;
    s.name = QStringLiteral("Emby ") + remark;
    s.remark = remark;
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = user;
    s.password = QStringLiteral("pw-SECRET");
    s.userId = kUserId;
    s.token = QStringLiteral("tok-") + remark;
    s.serverKey = encodeServerRemark(s);
    return s;
}

inline Server serverOf(const kvtest::FakeEmbyServer &fake, const QString &remark = QStringLiteral("Living room"))
{
    return serverAt(fake.host(), fake.port(), remark);
}

// Saves the servers, selects the one at `selected` (none when out of range) and writes the store.
inline void storeServers(PrefsService *prefs, const std::vector<Server> &servers, int selected = 0)
{
    kv::Json list = kv::Json::array();
    for (const auto &s : servers)
        list.push_back(s.toJson());
    prefs->setServers(std::move(list));
    const bool inRange = selected >= 0 && selected < int(servers.size());
    prefs->setSelected(inRange ? servers[size_t(selected)].serverKey.value_or(QString()) : QString());
    kvtest::runTask(prefs->save());
}

inline QStringList idsOf(const std::vector<EmbyItem> &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.Id.value_or(QStringLiteral("<none>"));
    return ids;
}

// A query value as the client form-encoded it ("+" for a blank).
inline QString queryValue(const kvtest::RecordedRequest &request, const QString &key)
{
    QByteArray query = request.query();
    query.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(key, QUrl::FullyDecoded);
}

inline QUrl testQml(const QString &name)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/modules/emby_search/qml/")
                               + name);
}

inline kv::RouteDef stub(const QString &name, kv::Transition transition = kv::Transition::Standard)
{
    return {name, nullptr, testQml(QStringLiteral("stub_page.qml")), transition, {}};
}

inline QUrl modulePage(const QString &module, const QString &file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/kavul/") + module + QStringLiteral("/views/") + file);
}

inline void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> *out)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            out->append(child);
        collect(child, name, out);
    }
}

// The root view: RouterView and OverlayLayer, 1280 x 720, offscreen.
class View
{
public:
    bool show(const QString &imageDir)
    {
        m_view = std::make_unique<QQuickView>();
        installImageCache(m_view->engine(), imageDir);
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        kv::Translations::instance().attachEngine(m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 720);
        m_view->setSource(testQml(QStringLiteral("root.qml")));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }
    void reset() { m_view.reset(); }
    QQuickView *window() const { return m_view.get(); }

    // Within `under` (the whole view when null).
    QList<QQuickItem *> all(const QString &name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        collect(under ? under : m_view->contentItem(), name, &out);
        return out;
    }
    QList<QQuickItem *> shown(const QString &name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(name, under)) {
            if (item->isVisible())
                out << item;
        }
        return out;
    }
    QQuickItem *one(const QString &name, QQuickItem *under = nullptr) const { return all(name, under).value(0); }
    bool visible(const QString &name, QQuickItem *under = nullptr) const
    {
        QQuickItem *item = one(name, under);
        return item && item->isVisible();
    }

    void click(QQuickItem *item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Focuses the field with a click, then types.
    void type(QQuickItem *field, const QString &text) const
    {
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }
    void key(Qt::Key key) const { QTest::keyClick(m_view.get(), key); }

private:
    std::unique_ptr<QQuickView> m_view;
};

} // namespace browsetest
