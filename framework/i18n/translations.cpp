/*
 * Serves translated texts from in-memory tables to C++ callers and, through an installed
 * QTranslator, to qsTr(). Both ways end in lookup(), which reads the tables and the two locale
 * names under m_lock. A setter stores its change under the write lock, releases it, and then has
 * the registered engines evaluate their texts again. Installing the translator needs an
 * application object, so it is tried again at several entry points until it succeeds.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcI18n, "kavul.i18n")

namespace kv {

// Routes qsTr()/QCoreApplication::translate() to the tables. Texts of Qt's own classes
// (contexts like "QPlatformTheme") are left alone, so the toolkit's texts stay English.
class Translations::Translator : public QTranslator
{
public:
    explicit Translator(const Translations &owner) : m_owner(owner) {}

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (!sourceText || isQtContext(context))
            return {};
        // A null string tells Qt that this translator has no text; Qt then asks the next
        // translator and in the end shows the source text.
        return m_owner.lookup(QString::fromUtf8(sourceText)).value_or(QString());
    }

    // A QTranslator that loaded no file reports itself empty, and installTranslator() returns
    // false for an empty one. m_installed would then stay false and the translator would be
    // installed again and again.
    bool isEmpty() const override { return false; }

private:
    static bool isQtContext(const char *context)
    {
        // "QPlatformTheme" matches, "Quality" does not. For the context "Q" the second character
        // is the terminating zero, which fails the range test.
        return context && context[0] == 'Q' && context[1] >= 'A' && context[1] <= 'Z';
    }

    const Translations &m_owner;
};

Translations::Translations() : m_translator(std::make_unique<Translator>(*this))
{
    installTranslator();
}

Translations::~Translations()
{
    // The singleton is a function static and can outlive the application object, in which case
    // there is nothing left to remove it from.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
}

Translations &Translations::instance()
{
    static Translations translations;
    // The first call may come before the application object exists, so later calls try again.
    translations.installTranslator();
    return translations;
}

Translations *Translations::create(QQmlEngine *engine, QJSEngine *)
{
    auto *self = &instance();
    // The object is a static shared by all engines; without this an engine could take ownership
    // and delete it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    if (engine)
        self->attachEngine(engine);
    return self;
}

void Translations::installTranslator()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    m_installed = QCoreApplication::installTranslator(m_translator.get());
}

void Translations::setTables(const Tables &tables)
{
    {
        QWriteLocker lock(&m_lock);
        m_tables = tables;
    }
    // Must run after the lock is released: re-evaluated bindings come back into lookup() on this
    // thread, and its read lock would wait forever for the write lock held here.
    retranslate();
}

QString Translations::locale() const
{
    QReadLocker lock(&m_lock);
    return m_locale;
}

QString Translations::fallbackLocale() const
{
    QReadLocker lock(&m_lock);
    return m_fallback;
}

void Translations::setLocale(const QString &locale)
{
    {
        QWriteLocker lock(&m_lock);
        // Setting the same locale again emits nothing and leaves the engines alone.
        if (locale == m_locale)
            return;
        m_locale = locale;
    }
    qCDebug(lcI18n) << "locale" << locale;
    emit localeChanged();
    retranslate();
}

void Translations::setFallbackLocale(const QString &locale)
{
    {
        QWriteLocker lock(&m_lock);
        if (locale == m_fallback)
            return;
        m_fallback = locale;
    }
    emit fallbackLocaleChanged();
    retranslate();
}

std::optional<QString> Translations::lookup(const QString &key) const
{
    // One read lock spans all the steps below, so a single lookup never mixes the state before and
    // after a change.
    QReadLocker lock(&m_lock);
    if (m_locale.isEmpty())
        return std::nullopt;

    const auto find = [&](const QString &tableName) -> std::optional<QString> {
        const auto table = m_tables.constFind(tableName);
        if (table == m_tables.cend())
            return std::nullopt;
        const auto text = table->constFind(key);
        if (text == table->cend())
            return std::nullopt;
        return *text;
    };

    if (auto text = find(m_locale))
        return text;

    // Another table of the same language; tables are tried in name order so the
    // choice does not depend on hashing.
    const QString language = m_locale.section(QLatin1Char('_'), 0, 0);
    // The underscore keeps longer language codes out: "fi_FI" gives "fi_", which does not match
    // "fil_PH".
    const QString prefix = language + QLatin1Char('_');
    QStringList names = m_tables.keys();
    names.sort();
    for (const auto &name : std::as_const(names)) {
        if (name != m_locale && name.startsWith(prefix)) {
            if (auto text = find(name))
                return text;
        }
    }

    // The fallback is tried by its exact table name only, without a search for its language
    // relatives.
    if (!m_fallback.isEmpty())
        return find(m_fallback);
    return std::nullopt;
}

QString Translations::tr(const QString &key) const
{
    return lookup(key).value_or(key);
}

QString Translations::fillParams(QString text, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString placeholder = it.key().startsWith(QLatin1Char('@')) ? it.key() : QLatin1Char('@') + it.key();
        // Every occurrence is filled: with {count: 3}, "@count of @count" becomes "3 of 3".
        text.replace(placeholder, it.value().toString());
    }
    return text;
}

QString Translations::trParams(const QString &key, const QVariantMap &params) const
{
    return fillParams(tr(key), params);
}

QString Translations::params(const QString &text, const QVariantMap &params) const
{
    return fillParams(text, params);
}

void Translations::attachEngine(QQmlEngine *engine)
{
    if (!engine)
        return;
    installTranslator();
    std::erase_if(m_engines, [](const QPointer<QQmlEngine> &e) { return e.isNull(); });
    // An engine is listed once, however often it is attached, so a change retranslates it once.
    for (const auto &e : m_engines) {
        if (e == engine)
            return;
    }
    m_engines.emplace_back(engine);
}

void Translations::retranslate()
{
    installTranslator();
    // A QPointer turns null when its engine is destroyed; such entries have to go before the loop
    // below dereferences them.
    std::erase_if(m_engines, [](const QPointer<QQmlEngine> &e) { return e.isNull(); });
    for (const auto &engine : m_engines)
        engine->retranslate();
    emit retranslated();
}

QString tr(const QString &key)
{
    return Translations::instance().tr(key);
}

QString trParams(const QString &key, const QVariantMap &params)
{
    return Translations::instance().trParams(key, params);
}

} // namespace kv
