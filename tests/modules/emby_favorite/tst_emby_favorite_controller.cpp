// The favourites lists patched in place: which list a type picks, removal by id, "add"
// appending the caller's copy at the end, and the QML form's value types.
#include "controllers/emby_favorite_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises EmbyFavoriteController's four favourite lists through updateData, with a controller
// built from two null pointers. Each test makes its own controller, so nothing carries over
// between tests or data rows. Apart from the empty-start test, they load the same ids with fill()
// before acting. The table-driven tests then compare lists(), which flattens all four lists into
// one string, so a change that lands in the wrong list fails as well. The remaining tests look at
// what that string cannot show: names, model rows and change signals.
EmbyItem item(const QString &id, const QString &type, const QString &name = {})
{
    EmbyItem it;
    it.Id = id;
    it.Type = type;
    if (!name.isEmpty())
        it.Name = name;
    return it;
}

Person person(const QString &id, const QString &name = {})
{
    Person p;
    p.Id = id;
    if (!name.isEmpty())
        p.Name = name;
    return p;
}

QStringList ids(const std::vector<EmbyItem> &items)
{
    // An entry without an id still adds an empty string, so it keeps its place between the commas
    // instead of vanishing from the comparison.
    QStringList out;
    for (const auto &it : items)
        out << it.Id.value_or(QString());
    return out;
}

QStringList ids(const std::vector<Person> &persons)
{
    QStringList out;
    for (const auto &p : persons)
        out << p.Id.value_or(QString());
    return out;
}

// Every list as "movies|series|episodes|persons", ids joined by commas.
QString lists(const EmbyFavoriteController &c)
{
    // Empty lists keep their slot, so the position of a bar tells which list changed. After fill()
    // the result is "m1,m2,m3|s1|e1,e2|p1,p2".
    return QStringList{ids(c.movies()).join(','), ids(c.series()).join(','), ids(c.episodes()).join(','),
                       ids(c.persons()).join(',')}
        .join('|');
}

} // namespace

class TestEmbyFavoriteController : public QObject
{
    Q_OBJECT

private:
    // The expected strings in both data tables and the row number read in addKeepsTheCallersCopy()
    // are built on these ids and their order, so they have to change together.
    void fill(EmbyFavoriteController &c)
    {
        c.setMovies({item("m1", "Movie"), item("m2", "Movie"), item("m3", "Movie")});
        c.setSeries({item("s1", "Series")});
        c.setEpisodes({item("e1", "Episode"), item("e2", "Episode")});
        c.setPersons({person("p1"), person("p2")});
    }

private slots:
    void startsEmpty()
    {
        EmbyFavoriteController c(nullptr, nullptr);
        QCOMPARE(lists(c), QStringLiteral("|||"));
        // The counts are checked too, because a list holding one entry without an id would also
        // print as an empty slot.
        QCOMPARE(c.moviesModel()->count(), 0);
        QCOMPARE(c.personsModel()->rowCount(), 0);
    }

    void update_data()
    {
        // These names and types must match the QFETCH lines in update(), and every row streams its
        // values in this column order.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withValue");
        QTest::addColumn<QString>("expected");

        const QString untouched = QStringLiteral("m1,m2,m3|s1|e1,e2|p1,p2");
        QTest::newRow("remove a movie") << "m2" << "remove" << "Movie" << false << "m1,m3|s1|e1,e2|p1,p2";
        QTest::newRow("add a new movie at the end") << "m9" << "add" << "Movie" << true
                                                    << "m1,m2,m3,m9|s1|e1,e2|p1,p2";
        // The old entry goes first, leaving m2,m3, and the new copy is then appended, giving
        // m2,m3,m1 with no duplicate.
        QTest::newRow("add an existing movie moves it to the end")
            << "m1" << "add" << "Movie" << true << "m2,m3,m1|s1|e1,e2|p1,p2";
        QTest::newRow("add without an item only removes") << "m1" << "add" << "Movie" << false
                                                          << "m2,m3|s1|e1,e2|p1,p2";
        QTest::newRow("remove an absent id") << "m9" << "remove" << "Movie" << false << untouched;
        // A value is supplied here, yet m3 does not come back: having a value is not enough, the
        // action must be "add".
        QTest::newRow("other actions only remove") << "m3" << "toggle" << "Movie" << true << "m1,m2|s1|e1,e2|p1,p2";
        QTest::newRow("series") << "s2" << "add" << "Series" << true << "m1,m2,m3|s1,s2|e1,e2|p1,p2";
        QTest::newRow("episodes") << "e1" << "remove" << "Episode" << true << "m1,m2,m3|s1|e2|p1,p2";
        QTest::newRow("person added") << "p3" << "add" << "Person" << true << "m1,m2,m3|s1|e1,e2|p1,p2,p3";
        QTest::newRow("person moved to the end") << "p1" << "add" << "Person" << true << "m1,m2,m3|s1|e1,e2|p2,p1";
        QTest::newRow("person without a value only removes") << "p2" << "add" << "Person" << false
                                                             << "m1,m2,m3|s1|e1,e2|p1";
        // Only the four types have a list; the id may even be in another list.
        QTest::newRow("Video changes nothing") << "m1" << "remove" << "Video" << true << untouched;
        QTest::newRow("BoxSet changes nothing") << "m1" << "add" << "BoxSet" << true << untouched;
        QTest::newRow("empty type changes nothing") << "m1" << "remove" << "" << true << untouched;
        // m1 is in the movie list, so a match that ignored case would remove it and fail the row.
        QTest::newRow("type is case-sensitive") << "m1" << "remove" << "movie" << true << untouched;
    }

    void update()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QString, type);
        QFETCH(bool, withValue);
        QFETCH(QString, expected);

        EmbyFavoriteController c(nullptr, nullptr);
        fill(c);
        std::optional<EmbyItem> value;
        std::optional<Person> who;
        // Both values are filled whatever the type, so the controller has to pick the one that
        // fits. Without a value both stay empty.
        if (withValue) {
            value = item(id, type);
            who = person(id);
        }
        c.updateData(id, action, type, value, who);
        QCOMPARE(lists(c), expected);
    }

    void addKeepsTheCallersCopy()
    {
        EmbyFavoriteController c(nullptr, nullptr);
        fill(c);
        // m1 starts in row 0 and ends in row 2 of three, which is why the last row is read below.
        c.updateData("m1", "add", "Movie", item("m1", "Movie", "New name"));
        QCOMPARE(c.movies().back().Name, QStringLiteral("New name"));
        // The model shows the change: the last row holds the new copy.
        QCOMPARE(c.moviesModel()->get(2).Name, QStringLiteral("New name"));

        // The tester is attached before the update so that it checks the model's row signals while
        // the change happens. p2 is already last, so the ids look the same afterwards and only the
        // name proves the copy was replaced.
        QAbstractItemModelTester tester(c.personsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        c.updateData("p2", "add", "Person", std::nullopt, person("p2", "Renamed"));
        QCOMPARE(c.persons().back().Name, QStringLiteral("Renamed"));
        // The row the page shows holds the new copy.
        const QModelIndex lastPerson = c.personsModel()->index(c.personsModel()->rowCount() - 1);
        QCOMPARE(lastPerson.data(PersonListModel::PersonRole).value<Person>().Name, QStringLiteral("Renamed"));
        QCOMPARE(lastPerson.data(PersonListModel::PersonIdRole).toString(), QStringLiteral("p2"));
    }

    void qmlForm_data()
    {
        // The id "x" is in none of the filled lists, so the removal step has no effect and an
        // unchanged string means that nothing was appended.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("item") << "Movie" << QVariant::fromValue(item("x", "Movie")) << "m1,m2,m3,x|s1|e1,e2|p1,p2";
        QTest::newRow("person") << "Person" << QVariant::fromValue(person("x")) << "m1,m2,m3|s1|e1,e2|p1,p2,x";
        // A person handed for an item type (or the reverse) is no value: the call only removes.
        QTest::newRow("person for a movie") << "Movie" << QVariant::fromValue(person("x"))
                                            << "m1,m2,m3|s1|e1,e2|p1,p2";
        QTest::newRow("item for a person") << "Person" << QVariant::fromValue(item("x", "Movie"))
                                           << "m1,m2,m3|s1|e1,e2|p1,p2";
        QTest::newRow("nothing") << "Series" << QVariant() << "m1,m2,m3|s1|e1,e2|p1,p2";
        // Having an "Id" key does not make a map an EmbyItem, so it counts as no value.
        QTest::newRow("a plain map") << "Series" << QVariant(QVariantMap{{"Id", "x"}}) << "m1,m2,m3|s1|e1,e2|p1,p2";
    }

    void qmlForm()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        EmbyFavoriteController c(nullptr, nullptr);
        fill(c);
        // The fourth argument is a QVariant here, unlike the optional item and person that
        // update() passes.
        c.updateData(QStringLiteral("x"), QStringLiteral("add"), type, value);
        QCOMPARE(lists(c), expected);
    }

    void onlyTheChosenListSignals()
    {
        EmbyFavoriteController c(nullptr, nullptr);
        fill(c);
        // The spies are created after fill(), so signals from loading the lists are not counted.
        QSignalSpy movies(c.moviesModel(), &ItemListModel::countChanged);
        QSignalSpy series(c.seriesModel(), &ItemListModel::countChanged);
        QSignalSpy persons(&c, &EmbyFavoriteController::personsChanged);
        c.updateData("m1", "remove", "Movie");
        QCOMPARE(movies.size(), 1);
        QCOMPARE(series.size(), 0);
        QCOMPARE(persons.size(), 0);
        // Removing an absent person must stay silent. The count is still 0 here and reaches 1 only
        // when p1, which exists, is removed.
        c.updateData("p9", "remove", "Person");
        QCOMPARE(persons.size(), 0);
        c.updateData("p1", "remove", "Person");
        QCOMPARE(persons.size(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEmbyFavoriteController)
#include "tst_emby_favorite_controller.moc"
