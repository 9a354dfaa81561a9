/*
 * Holds the record of one opened route: the constructor stores what it is given, while page,
 * registrations and closing are driven from outside.
 */
#include "route.h"

#include <QQuickItem>

namespace kv {

Route::Route(int id, RouteDef def, QString name, QString path, QVariantMap parameters, QVariantMap arguments,
             QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_def(std::move(def))
    , m_name(std::move(name))
    , m_path(std::move(path))
    , m_parameters(std::move(parameters))
    , m_arguments(std::move(arguments))
{
}

QVariantMap Binding::pageProperties(const Route &)
{
    return {};
}

QString Route::instanceTag() const
{
    // Id 7 gives "route-7".
    return QStringLiteral("route-%1").arg(m_id);
}

QQuickItem *Route::page() const
{
    return m_page;
}

} // namespace kv
