/*
 * Backs a QML list with a vector that is swapped as a whole: setPersons resets the model, and
 * data() reads one row of it by role.
 */
#include "person_list_model.h"

int PersonListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PersonListModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or foreign indexes, so the unchecked subscript below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Person &person = m_persons[std::size_t(index.row())];
    switch (role) {
    case PersonRole:
        return QVariant::fromValue(person);
    case PersonIdRole:
        return person.Id.value_or(QString());
    case NameRole:
    case Qt::DisplayRole:
        return person.Name.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PersonListModel::roleNames() const
{
    return {{PersonRole, "person"}, {PersonIdRole, "personId"}, {NameRole, "name"}};
}

void PersonListModel::setPersons(std::vector<Person> persons)
{
    const int before = count();
    beginResetModel();
    m_persons = std::move(persons);
    endResetModel();
    // Signalled after the reset, so handlers read the new count; an equally long list signals
    // nothing.
    if (count() != before)
        Q_EMIT countChanged();
}
