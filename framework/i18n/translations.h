#pragma once

// Translated texts. Tables map a locale name ("zh_CN") to key -> text. A key is looked up
// in the current locale's table, then in a table of the same language, then in the
// fallback locale's table; a key found nowhere is shown unchanged.
//
// QML reaches the same tables through qsTr("Key") (a translator installed on the
// application) and through the singleton Tr. Every engine given to attachEngine() is
// retranslated when the locale or the tables change, so bound texts update at once.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace kv {

class Translations : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString fallbackLocale READ fallbackLocale WRITE setFallbackLocale NOTIFY fallbackLocaleChanged)

public:
    using Table = QHash<QString, QString>;
    using Tables = QHash<QString, Table>;

    static Translations &instance();
    static Translations *create(QQmlEngine *, QJSEngine *);

    void setTables(const Tables &tables);

    QString locale() const;
    void setLocale(const QString &locale);
    Q_SIGNAL void localeChanged();

    QString fallbackLocale() const;
    void setFallbackLocale(const QString &locale);
    Q_SIGNAL void fallbackLocaleChanged();

    // The text of `key`, or the key itself.
    Q_INVOKABLE QString tr(const QString &key) const;
    // tr(key), then each "@name" placeholder replaced by its value, in the map's order.
    // Names may be given with or without the leading "@".
    Q_INVOKABLE QString trParams(const QString &key, const QVariantMap &params) const;
    // Fills the placeholders of an already translated text: Tr.params(qsTr("Key"), {count: 3}).
    Q_INVOKABLE QString params(const QString &text, const QVariantMap &params) const;

    // The text of `key` when some table holds it.
    std::optional<QString> lookup(const QString &key) const;

    // The engine is retranslated on every change; it detaches itself when destroyed.
    void attachEngine(QQmlEngine *engine);

    static QString fillParams(QString text, const QVariantMap &params);

    // Emitted after a change of locale or tables, once the engines are retranslated.
    Q_SIGNAL void retranslated();

private:
    Translations();
    ~Translations() override;
    void installTranslator();
    void retranslate();

    class Translator;
    // Qt may translate from other threads (through the installed translator).
    mutable QReadWriteLock m_lock;
    Tables m_tables;
    QString m_locale;
    QString m_fallback;
    std::unique_ptr<Translator> m_translator;
    bool m_installed{false};
    std::vector<QPointer<QQmlEngine>> m_engines;
};

QString tr(const QString &key);
QString trParams(const QString &key, const QVariantMap &params);

} // namespace kv
