#pragma once

#include <QHash>
#include <QString>

// The application's texts: table name ("zh_CN", "en_US") -> key -> text.
class AppTranslation
{
public:
    using Table = QHash<QString, QString>;
    using Tables = QHash<QString, Table>;

    // Built once, constant for the life of the program.
    static const Tables &translations();
};
