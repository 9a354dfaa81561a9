// The user page's four pages loaded headless on a registered EmbyMineController.
#include "../home/home_test_support.h"

#include "controllers/emby_mine_controller.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

using namespace hometest;

class TestEmbyMineViews : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    std::unique_ptr<ServerAPI> m_api;
    EmbyMineController *m_controller{nullptr};
    std::unique_ptr<QQuickView> m_view;

    void open(const QString &file)
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        kv::Translations::instance().attachEngine(m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(480, 720);
        m_view->setInitialProperties({{"controller", QVariant::fromValue(m_controller)}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/") + file));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QQuickItem *item(const QString &name) const
    {
        return m_view->rootObject()->findChild<QQuickItem *>(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        Server s = server(QStringLiteral("Main"), QStringLiteral("127.0.0.1"));
        ServerMirror m;
        m.remark = QStringLiteral("backup");
        m.scheme = QStringLiteral("http");
        m.host = QStringLiteral("m.example");
        m.port = 80;
        m.id = mirrorId(m.scheme, m.host, m.port);
        s.mirrors = std::vector<ServerMirror>{m};
        m_prefs->setServers(toJsonList({s}));
        m_prefs->setSelected(*s.serverKey);
        m_prefs->setIsDarkMode(true);
        // As start-up does with a stored dark mode.
        m_prefs->applyTheme();
        runTask(m_prefs->save());
        m_controller = kv::Registry::instance().put(new EmbyMineController(
            m_prefs, m_api.get(),
            EmbyMineController::Options{[](QString) -> QCoro::Task<PingResult> { co_return PingResult{PingResult::Reply, 350}; }}));
    }

    void cleanup() { m_view.reset(); }

    void pagesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mine") << "emby_mine_view.qml";
        QTest::newRow("password") << "emby_change_password_view.qml";
        QTest::newRow("library") << "emby_library_setting_view.qml";
        QTest::newRow("mirror") << "emby_mirror_view.qml";
    }
    void pagesLoad()
    {
        QFETCH(QString, file);
        open(file);
    }

    void userPageDividersFollowDarkMode()
    {
        open(QStringLiteral("emby_mine_view.qml"));
        const auto dividers = m_view->rootObject()->findChildren<QQuickItem *>(QStringLiteral("settingDivider"));
        QCOMPARE(dividers.size(), 3);
        for (auto *divider : dividers)
            QCOMPARE(divider->property("color").value<QColor>(), QColor(0xFF424242));
    }

    void mirrorRowsShowLatency()
    {
        open(QStringLiteral("emby_mirror_view.qml"));
        QQuickItem *main = item(QStringLiteral("mainSiteRow"));
        QVERIFY(main);
        auto latencyOf = [](QQuickItem *row) {
            return row->findChild<QQuickItem *>(QStringLiteral("latencyLabel"))->property("text").toString();
        };
        QCOMPARE(latencyOf(main), QStringLiteral("None"));
        runTask(m_controller->pingServer());
        runTask(m_controller->pingServerMirror());
        QCOMPARE(latencyOf(main), QStringLiteral("350ms"));
        QQuickItem *list = item(QStringLiteral("mirrorList"));
        QVERIFY(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)) && row);
        QCOMPARE(latencyOf(row), QStringLiteral("350ms"));
        QCOMPARE(row->findChild<QQuickItem *>(QStringLiteral("latencyLabel"))->property("color").value<QColor>(),
                 QColor(0xFFF9A825));
    }
};

QTEST_MAIN(TestEmbyMineViews)
#include "tst_emby_mine_views.moc"
