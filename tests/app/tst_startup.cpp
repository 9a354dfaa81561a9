// Start-up of the application library against real store files in a temporary home.
#include "app_root.h"
#include "components/image_cache.h"
#include "i18n/translations.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "theme/theme.h"
#include "util/cache_util.h"

#include <kavul/app_entry.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Started
{
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    KavulAppContext context{};
    bool ready{false};
};

void onReady(KavulAppContext *context)
{
    static_cast<Started *>(context->engine_private)->ready = true;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    int m_run{0};

    // A fresh home folder per run: the store keeps its file locked for the process.
    std::unique_ptr<Started> startWith(const QByteArray &store)
    {
        const QString home = m_home.filePath(QString::number(++m_run));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        qputenv("HOME", QFile::encodeName(home));
        if (!store.isNull()) {
            QFile file(home + QStringLiteral("/Documents/pelto.gs"));
            if (!file.open(QIODevice::WriteOnly) || file.write(store) != store.size())
                return nullptr;
        }
        kv::Router::instance().reset();
        kv::Registry::instance().reset();

        auto started = std::make_unique<Started>();
        started->engine = std::make_unique<QQmlEngine>();
        started->window = std::make_unique<QQuickWindow>();
        started->window->resize(1280, 720);
        started->context.qml_engine = started->engine.get();
        started->context.window = started->window.get();
        started->context.content_ready = &onReady;
        started->context.engine_private = started.get();
        if (app::start(&started->context) != 0)
            return nullptr;
        return started;
    }

private slots:
    void firstScreenUsesStoredTheme_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("seedIndex");
        QTest::newRow("no store file") << QByteArray() << false << 0;
        QTest::newRow("empty store file") << QByteArray("") << false << 0;
        QTest::newRow("dark mode") << QByteArray(R"({"isDarkMode":true})") << true << 0;
        QTest::newRow("fourth colour") << QByteArray(R"({"themeColor":3})") << false << 3;
        QTest::newRow("dark and colour") << QByteArray(R"({"isDarkMode":true,"themeColor":3})") << true << 3;
        QTest::newRow("colour out of the list") << QByteArray(R"({"themeColor":12})") << false << 0;
        QTest::newRow("colour beyond 32 bits") << QByteArray(R"({"themeColor":4294967299})") << false << 0;
    }
    void firstScreenUsesStoredTheme()
    {
        QFETCH(QByteArray, store);
        QFETCH(bool, dark);
        QFETCH(int, seedIndex);

        auto started = startWith(store);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);

        auto *prefs = kv::Registry::instance().find<PrefsService>();
        QVERIFY(prefs);
        const kv::ThemeData current = kv::Theme::instance().current();
        QCOMPARE(current.isDark(), dark);
        QCOMPARE(current.seed, prefs->themeColors().at(seedIndex));
        QCOMPARE(prefs->darkTheme().seed, current.seed);
        QCOMPARE(kv::Router::instance().currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(kv::Router::instance().depth(), 1);
        QVERIFY(!started->window->contentItem()->childItems().isEmpty());
    }

    // Images of the first screen already go through the disk cache the cache helpers measure.
    void imagesUseTheDiskCache()
    {
        auto started = startWith(QByteArray());
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        auto *factory = dynamic_cast<ImageCacheFactory *>(started->engine->networkAccessManagerFactory());
        QVERIFY(factory);
        QCOMPARE(factory->cacheDir(), imageCacheDir());
    }

    void startsInChineseWhateverTheStoredLanguage()
    {
        auto started = startWith(QByteArray(R"({"lang":"English"})"));
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QCOMPARE(kv::Translations::instance().locale(), QStringLiteral("zh_CN"));
        QCOMPARE(kv::Registry::instance().find<PrefsService>()->lang(), QStringLiteral("English"));
        QCOMPARE(kv::tr(QStringLiteral("Change_password")), QString::fromUtf8("修改密码"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
