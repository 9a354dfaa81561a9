#pragma once

// A fresh user home per test: Documents, config and data folders inside a temporary folder,
// so the store files and the key file are real files that no other test sees.

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

class TempHome
{
public:
    TempHome()
    {
        m_saved = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        QDir().mkpath(documents());
    }
    ~TempHome()
    {
        qputenv("HOME", m_saved[0]);
        qputenv("XDG_CONFIG_HOME", m_saved[1]);
        qputenv("XDG_DATA_HOME", m_saved[2]);
    }

    QString path() const { return m_dir.path(); }
    QString documents() const { return m_dir.filePath(QStringLiteral("Documents")); }
    QString mainFile() const { return documents() + QStringLiteral("/pelto.gs"); }
    QString backupFile() const { return documents() + QStringLiteral("/pelto.bak"); }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QList<QByteArray> m_saved;
};

// Records the warnings of one logging category while it lives (they still reach the
// test log). Messages may come from the store's own thread.
class MessageCatcher
{
public:
    explicit MessageCatcher(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCatcher::handle);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (auto *self = s_current) {
            if (context.category && qstrcmp(context.category, self->m_category) == 0) {
                QMutexLocker lock(&self->m_mutex);
                self->m_messages.append(text);
            }
            if (self->m_previous)
                self->m_previous(type, context, text);
        }
    }

    static inline MessageCatcher *s_current = nullptr;
    const char *m_category;
    QtMessageHandler m_previous{nullptr};
    mutable QMutex m_mutex;
    QStringList m_messages;
};

#include "json/json.h"

// QCOMPARE cannot print nlohmann values; compare their compact text instead.
inline QString jsonText(const kv::Json &json)
{
    return kv::toQString(kv::dump(json));
}
#define QCOMPARE_JSON(actual, expected) QCOMPARE(jsonText(actual), jsonText(expected))
