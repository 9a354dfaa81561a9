#pragma once

#include "models/emby_item.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The favourite persons as the page's row lists them: one row per person, the record and
// what identifies it.
class PersonListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by EmbyFavoriteController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { PersonRole = Qt::UserRole, PersonIdRole, NameRole };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_persons.size()); }
    Q_SIGNAL void countChanged();

    const std::vector<Person> &persons() const { return m_persons; }
    // The first person, for the row's sizing card; an empty record when there is none.
    Q_INVOKABLE Person first() const { return m_persons.empty() ? Person{} : m_persons.front(); }
    void setPersons(std::vector<Person> persons);

private:
    std::vector<Person> m_persons;
};
