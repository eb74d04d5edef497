/*
 * Runs the athlete dialog against a real SQLite file that holds three athletes at the start of
 * each test. A Rig opens the database and answers the dialog's edit hook from a preset value, so
 * no second window has to be operated; tests that reach a confirmation or a merge choice set those
 * hooks themselves. A test loads the list with reload(), then calls the button handlers directly
 * or sends keys. It checks the result in up to four places: the list, the dialog's result and
 * chosen(), the emitted signals, and the database with its outbox of pending operations.
 */
#include "athletedialog.h"
#include "historydatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// "Athlet wählen" over a real SQLite file.
class TestAthleteDialog : public QObject
{
    Q_OBJECT

private:
    // The hooks installed by the constructor capture this, so a Rig has to stay where it was built
    // and is used as a local variable of one test.
    struct Rig
    {
        // Members are destroyed in reverse order: first the dialog, then the database it was built
        // on, then the directory that holds the database file. Moving dir or db below the dialog
        // would turn that round.
        QTemporaryDir dir;
        HistoryDatabase db;
        std::unique_ptr<AthleteDialog> dialog;
        QStringList errors;
        QList<Athlete> edited; // what the edit dialog was shown
        // Empty stands for a cancelled edit dialog. The id in it does not matter, because the hook
        // overwrites it; the tests therefore leave it null.
        std::optional<Athlete> editResult;

        Rig()
        {
            QVERIFY(db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("v.sqlite")))));
            // Saved in an order that is not the sorted one, with a small initial and an umlaut, so
            // a list in order of insertion or of plain character codes would be noticed.
            for (const char* name : {"Ben Graf", "anna Ohm", "Änne Lutz"})
                QVERIFY(db.saveAthlete(
                    {QUuid::createUuid(), QString::fromUtf8(name), std::nullopt, QString()}));
            dialog = std::make_unique<AthleteDialog>(db);
            dialog->showError = [this](const QString& e) { errors << e; };
            dialog->editAthlete = [this](const Athlete& a) -> std::optional<Athlete> {
                // Recorded before the answer is looked at, so cancelled calls count as well and
                // the indexes into edited follow the calls, not the saves.
                edited << a;
                if (!editResult)
                    return std::nullopt;
                Athlete result = *editResult;
                // Keeps the id the dialog handed in. A new athlete thus gets the id the dialog
                // made for it, and an edited one stays the same record.
                result.id = a.id;
                return result;
            };
        }
        // The search hides rows instead of removing them, so count() alone would still include the
        // athletes filtered out.
        QStringList visibleNames() const
        {
            QStringList names;
            for (int i = 0; i < dialog->ListAthleten->count(); ++i)
                if (!dialog->ListAthleten->item(i)->isHidden())
                    names << dialog->ListAthleten->item(i)->text();
            return names;
        }
        // An empty string means that no row is current, which keeps a comparison from
        // dereferencing a null item.
        QString current() const
        {
            QListWidgetItem* item = dialog->ListAthleten->currentItem();
            return item ? item->text() : QString();
        }
    };

private slots:
    void searchFiltersNamesAndKeepsAChoiceVisible()
    {
        Rig rig;
        QVERIFY(rig.dialog->reload(QUuid()));
        // Ordered by name regardless of case and umlaut.
        QCOMPARE(rig.visibleNames(),
                 (QStringList{QStringLiteral("anna Ohm"), QStringLiteral("Änne Lutz"),
                              QStringLiteral("Ben Graf")}));
        // Row 2 is Ben Graf, who does not match the search that follows. The current row therefore
        // has to move to a match, or the choice would be an athlete nobody can see.
        rig.dialog->ListAthleten->setCurrentRow(2);
        // Capitals find "anna Ohm", but "Änne Lutz" stays hidden: the search tells Ä from A, while
        // the sorting above puts Änne between anna and Ben.
        rig.dialog->EditSuche->setText(QStringLiteral("AN"));
        QCOMPARE(rig.visibleNames(), QStringList{QStringLiteral("anna Ohm")});
        QCOMPARE(rig.current(), QStringLiteral("anna Ohm"));
        rig.dialog->EditSuche->setText(QStringLiteral("niemand"));
        QVERIFY(rig.visibleNames().isEmpty());
        QVERIFY(!rig.dialog->BtnWaehlen->isEnabled());
        QVERIFY(!rig.dialog->BtnBearbeiten->isEnabled());
        // The handler is called directly, past the disabled button, and must still accept nothing.
        // A QDialog starts with the result Rejected, so the check below shows that accept() was
        // not reached.
        rig.dialog->BtnWaehlenClick();
        QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    }

    void newAthleteIsSavedAndChosen()
    {
        Rig rig;
        QVERIFY(rig.dialog->reload(QUuid()));
        rig.dialog->EditSuche->setText(QStringLiteral("Carla Neu"));
        rig.editResult = Athlete{QUuid(), QStringLiteral("Carla Neu"), 2011, QStringLiteral("U14")};
        // The spy has to exist before the click, since it records only signals emitted after it
        // was connected.
        QSignalSpy saved(rig.dialog.get(), &AthleteDialog::athleteSaved);
        rig.dialog->BtnNeuClick();
        // The unmatched search is offered as the name.
        QCOMPARE(rig.edited.size(), 1);
        QCOMPARE(rig.edited[0].name, QStringLiteral("Carla Neu"));
        // The dialog makes the id before it opens the edit dialog; the lookup at the end of this
        // test relies on it.
        QVERIFY(!rig.edited[0].id.isNull());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(rig.current(), QStringLiteral("Carla Neu (2011)"));
        // All four rows are visible again, so the search text no longer filters. With "Carla Neu"
        // still in force there would be one.
        QCOMPARE(rig.visibleNames().size(), 4);
        rig.dialog->BtnWaehlenClick();
        QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(rig.dialog->chosen()->name, QStringLiteral("Carla Neu"));
        // What the dialog hands out equals what was stored under that id, in every field Athlete
        // compares and not just in the name.
        QCOMPARE(*rig.db.athlete(rig.edited[0].id), *rig.dialog->chosen());
    }

    void editingKeepsTheIdAndCancelChangesNothing()
    {
        Rig rig;
        QVERIFY(rig.dialog->reload(QUuid()));
        rig.dialog->ListAthleten->setCurrentRow(2);
        // A copy of the rows taken before the click, so the comparison covers all athletes and not
        // only the one selected.
        const QList<Athlete> before = *rig.db.athletes();
        // editResult is still empty here, so the hook returns nullopt. This call fills edited[0];
        // the real edit below is edited[1].
        rig.dialog->BtnBearbeitenClick(); // cancelled
        QCOMPARE(*rig.db.athletes(), before);
        rig.editResult = Athlete{QUuid(), QStringLiteral("Ben Graf-Ohm"), std::nullopt, QString()};
        rig.dialog->BtnBearbeitenClick();
        // The edit dialog is shown the stored name, which also proves that the cancelled call left
        // it alone.
        QCOMPARE(rig.edited[1].name, QStringLiteral("Ben Graf"));
        const Athlete changed = *rig.db.athlete(rig.edited[1].id);
        QCOMPARE(changed.name, QStringLiteral("Ben Graf-Ohm"));
        // Still three: the changed name replaced the record with that id instead of adding a
        // fourth.
        QCOMPARE(rig.db.athletes()->size(), 3);
    }

    void withoutAthleteAndMarkedCurrent()
    {
        Rig rig;
        // The database returns athletes in the same order as the list, so index 2 is Ben.
        const Athlete ben = rig.db.athletes()->at(2);
        QVERIFY(rig.dialog->reload(ben.id));
        QCOMPARE(rig.current(), QStringLiteral("Ben Graf"));
        // Going on without an athlete is a decision, not a cancel: the result is Accepted while
        // chosen() is empty. A caller has to look at both to tell the two apart.
        rig.dialog->BtnOhneAthletClick();
        QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!rig.dialog->chosen());
    }

    // Keyboard only, as on a testing day: whatever had the focus when the
    // dialog was last closed, typing searches and Enter takes the match, or
    // nothing when nothing matches (never the athlete chosen before).
    void keyboardChoiceTakesTheMatchNeverThePrevious_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // empty: Enter does nothing
        QTest::newRow("a match") << QStringLiteral("anna") << QStringLiteral("anna Ohm");
        QTest::newRow("no match") << QStringLiteral("zz") << QString();
        QTest::newRow("nothing typed keeps the current") << QString() << QStringLiteral("Ben Graf");
    }
    // Qt Test calls the function with the suffix _data first and then runs this one once per row,
    // each time with a new Rig and so a new dialog.
    void keyboardChoiceTakesTheMatchNeverThePrevious()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        Rig rig;
        const Athlete ben = rig.db.athletes()->at(2);
        QVERIFY(rig.dialog->reload(ben.id));
        // An earlier use left the focus on the list and a search typed.
        rig.dialog->show();
        rig.dialog->EditSuche->setText(QStringLiteral("Ben"));
        rig.dialog->ListAthleten->setFocus();
        // Closes the dialog with its leftovers, the search "Ben" and the focus on the list. The
        // same dialog object is used again below, so they would show up there unless they are
        // reset.
        rig.dialog->reject();

        QVERIFY(rig.dialog->reload(ben.id));
        rig.dialog->show();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the key events below are sent to that widget.
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        QCOMPARE(rig.dialog->focusWidget(), rig.dialog->EditSuche);
        QVERIFY(rig.dialog->EditSuche->text().isEmpty());
        // The keys go to whatever has the focus, as from a real keyboard. Sending them to
        // EditSuche directly would pass even if the focus were elsewhere.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (chosen.isEmpty()) {
            // The result is already Rejected from the reject() above, so only the dialog still
            // being visible shows that Enter neither chose nor closed.
            QVERIFY(rig.dialog->isVisible());
            QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
        } else {
            QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
            QVERIFY(rig.dialog->chosen());
            QCOMPARE(rig.dialog->chosen()->name, chosen);
        }
    }

    void databaseFailureIsShown()
    {
        Rig rig;
        // A closed database makes the query fail without damaging any file. The failure must
        // arrive twice: as false from reload() and as exactly one message through showError.
        rig.db.close();
        QVERIFY(!rig.dialog->reload(QUuid()));
        QCOMPARE(rig.errors.size(), 1);
    }

    // A name that exists (case and spaces aside) is asked about; "No" adds nothing.
    void sameNameIsAskedAbout_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void sameNameIsAskedAbout()
    {
        QFETCH(bool, answer);
        Rig rig;
        QStringList questions;
        // Reads answer when the question is asked and keeps the text, so the test can check both
        // the wording and how often it was asked.
        rig.dialog->confirm = [&](const QString& q) {
            questions << q;
            return answer;
        };
        QVERIFY(rig.dialog->reload(QUuid()));
        // Differs from the stored "anna Ohm" in case and by a doubled space, and has another birth
        // year. The name alone decides, and the question quotes the stored spelling.
        rig.editResult = Athlete{QUuid(), QStringLiteral("ANNA  ohm"), 2010, QString()};
        rig.dialog->BtnNeuClick();
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Es gibt bereits „anna Ohm“. Trotzdem anlegen?")});
        // "Yes" leaves two athletes of one name, so 3 becomes 4; a name need not be unique.
        QCOMPARE(rig.db.athletes()->size(), answer ? 4 : 3);
        // Another name asks nothing.
        rig.editResult = Athlete{QUuid(), QStringLiteral("Anna Ohms"), std::nullopt, QString()};
        rig.dialog->BtnNeuClick();
        QCOMPARE(questions.size(), 1);
    }

    // Löschen names the measurements that go; Zusammenführen moves them. Both
    // wait in the outbox for the club server.
    void deleteAndMergeGoWithTheirMeasurements()
    {
        Rig rig;
        // Set before the first click, because the test ends by reading the delete and the merge
        // from the outbox.
        rig.dialog->queueForServer = true;
        QStringList questions;
        rig.dialog->confirm = [&](const QString& q) {
            questions << q;
            return true;
        };
        const QList<Athlete> athletes = *rig.db.athletes(); // anna, Änne, Ben
        auto measure = [&](const Athlete& a) {
            MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Contact);
            record.athleteId = a.id;
            // Noon UTC is the same calendar day in Germany, so the dates in the questions do not
            // shift with the conversion to local time.
            record.startedUtc = QDateTime(QDate(2026, 11, 14), QTime(12, 0), Qt::UTC);
            record.contactTime = 0.2;
            QVERIFY(rig.db.writeMeasurement(record));
        };
        // Ben gets two measurements, Änne one and anna none, so the questions below have to use
        // the plural, the singular and the "keine" wording.
        measure(athletes[2]);
        measure(athletes[2]);
        measure(athletes[1]);
        QSignalSpy deleted(rig.dialog.get(), &AthleteDialog::athleteDeleted);
        QSignalSpy merged(rig.dialog.get(), &AthleteDialog::athletesMerged);

        QVERIFY(rig.dialog->reload(athletes[2].id));
        rig.dialog->BtnLoeschenClick();
        QCOMPARE(questions.last(),
                 QStringLiteral("Den Athleten „Ben Graf“ und seine 2 Messungen löschen? Die "
                                "letzte ist vom 14.11.2026."));
        QCOMPARE(deleted.size(), 1);
        QVERIFY(!rig.db.athlete(athletes[2].id));
        // The question promised that the measurements go too, so none may be left under the
        // deleted id.
        QCOMPARE(rig.db.measurementCount(athletes[2].id), 0);

        rig.dialog->chooseMergeTarget = [&](const Athlete& away, const QList<Athlete>& others) {
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda that
            // returns an optional. The inner lambda returns void and is called at once.
            [&] { QCOMPARE(away.name, QStringLiteral("Änne Lutz")); }();
            // Ben is already deleted and the athlete merged away is not offered, so the first
            // entry is anna.
            return std::optional<Athlete>(others.first());
        };
        QVERIFY(rig.dialog->reload(athletes[1].id));
        rig.dialog->BtnZusammenfuehrenClick();
        QCOMPARE(questions.last(),
                 QStringLiteral("Zwei Athleten zusammenführen?\n\nBleibt: anna Ohm – keine "
                                "Messungen\nWird gelöscht: Änne Lutz – 1 Messung, am 14.11.2026"
                                "\n\nAlle Messungen des gelöschten Athleten gehen zu dem, der "
                                "bleibt; seinen Jahrgang und seine Notiz übernimmt dieser, wo er "
                                "selbst keine hat."));
        QCOMPARE(merged.size(), 1);
        QCOMPARE(rig.visibleNames(), QStringList{QStringLiteral("anna Ohm")});
        QCOMPARE(rig.db.measurementCount(athletes[0].id), 1);
        // A merged athlete leaves a pointer to the one who took the measurements over. Ben was
        // deleted without a successor, so his lookup succeeds with a null id.
        QCOMPARE(*rig.db.mergedInto(athletes[1].id), athletes[0].id);
        QCOMPARE(*rig.db.mergedInto(athletes[2].id), QUuid());
        QList<OperationKind> kinds;
        // Kept in a variable because the loop runs over the list inside the optional; a temporary
        // optional would be destroyed before the first pass.
        const std::optional<QList<SyncOperation>> outbox = rig.db.pendingOperations();
        QVERIFY(outbox);
        for (const SyncOperation& operation : *outbox)
            kinds << operation.kind;
        // Order counts: the operations are listed as they were made. The measurements written
        // straight to the database left no entry. The extra parentheses keep the macro from
        // splitting the braces at the comma.
        QCOMPARE(kinds, (QList<OperationKind>{OperationKind::DeleteAthlete,
                                             OperationKind::MergeAthletes}));
        QVERIFY(rig.errors.isEmpty());
    }

    // Athletes of one name are told apart by birth year, number of
    // measurements and the date of the latest one, in the delete and merge
    // questions and in the merge's list, which chooses by position.
    void sameNamesAreToldApart()
    {
        Rig rig;
        QStringList questions;
        // Captured by reference: "No" during the three delete questions, switched to true before
        // the merge.
        bool answer = false;
        rig.dialog->confirm = [&](const QString& q) {
            questions << q;
            return answer;
        };
        // Two share name and birth year and differ only in their measurements; the third has no
        // birth year. No single detail would tell all three apart.
        const Athlete older{QUuid::createUuid(), QStringLiteral("Dora Lind"), 2007, QString()};
        const Athlete unmeasured{QUuid::createUuid(), QStringLiteral("Dora Lind"), 2007, QString()};
        const Athlete noYear{QUuid::createUuid(), QStringLiteral("Dora Lind"), std::nullopt,
                             QString()};
        for (const Athlete& a : {older, unmeasured, noYear})
            QVERIFY(rig.db.saveAthlete(a));
        auto measure = [&](const Athlete& a, const QDate& day) {
            MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Contact);
            record.athleteId = a.id;
            record.startedUtc = QDateTime(day, QTime(12, 0), Qt::UTC);
            record.contactTime = 0.2;
            QVERIFY(rig.db.writeMeasurement(record));
        };
        // The latest date is written second, not last. A question that took the last row written
        // would say 30.09.2026 instead of 14.11.2026.
        measure(older, QDate(2026, 3, 2));
        measure(older, QDate(2026, 11, 14));
        measure(older, QDate(2026, 9, 30));
        measure(noYear, QDate(2026, 10, 2));

        // Deleting, answered "No": each question names its own athlete.
        struct Case
        {
            Athlete athlete;
            QString question;
        };
        // One case for each wording: several measurements with the latest date, none, and exactly
        // one with its own date.
        const QList<Case> deletions{
            {older, QStringLiteral("Den Athleten „Dora Lind (2007)“ und seine 3 Messungen "
                                   "löschen? Die letzte ist vom 14.11.2026.")},
            {unmeasured, QStringLiteral("Den Athleten „Dora Lind (2007)“ löschen? Zu diesem "
                                        "Athleten gibt es keine Messungen.")},
            {noYear, QStringLiteral("Den Athleten „Dora Lind“ und seine Messung vom 02.10.2026 "
                                    "löschen?")},
        };
        for (const Case& c : deletions) {
            // Selects by id, the only thing that leads to the right one of three equal names.
            QVERIFY(rig.dialog->reload(c.athlete.id));
            rig.dialog->BtnLoeschenClick();
            QCOMPARE(questions.last(), c.question);
        }
        // Three from the Rig and three Dora Linds: declining deleted nobody.
        QCOMPARE(rig.db.athletes()->size(), 6);

        // The list entries differ although the names are the same.
        QStringList entries;
        rig.dialog->chooseMergeTarget = [&](const Athlete& away, const QList<Athlete>& others) {
            // Collects the descriptions of every athlete offered, then of the one merged away, six
            // in all. Each of the three Dora Lind texts must occur exactly once among them.
            for (const Athlete& other : others)
                entries << rig.dialog->athleteDescription(other);
            entries << rig.dialog->athleteDescription(away);
            for (qsizetype i = 0; i < others.size(); ++i)
                if (others[i].id == older.id)
                    return std::optional<Athlete>(others[i]);
            return std::optional<Athlete>();
        };
        QVERIFY(rig.dialog->reload(noYear.id));
        answer = true;
        rig.dialog->BtnZusammenfuehrenClick();
        for (const QString& entry : {QStringLiteral("Dora Lind (2007) – 3 Messungen, zuletzt "
                                                    "14.11.2026"),
                                     QStringLiteral("Dora Lind (2007) – keine Messungen"),
                                     QStringLiteral("Dora Lind – 1 Messung, am 02.10.2026")})
            QCOMPARE(entries.count(entry), 1);
        QCOMPARE(questions.last(),
                 QStringLiteral("Zwei Athleten zusammenführen?\n\nBleibt: Dora Lind (2007) – 3 "
                                "Messungen, zuletzt 14.11.2026\nWird gelöscht: Dora Lind – 1 "
                                "Messung, am 02.10.2026\n\nAlle Messungen des gelöschten Athleten "
                                "gehen zu dem, der bleibt; seinen Jahrgang und seine Notiz "
                                "übernimmt dieser, wo er selbst keine hat."));
        // 3 of its own plus 1 taken over. The athlete with the same name and year keeps 0, so the
        // merge went by id.
        QCOMPARE(rig.db.measurementCount(older.id), 4);
        QCOMPARE(rig.db.measurementCount(unmeasured.id), 0);
        QVERIFY(!rig.db.athlete(noYear.id));
        QVERIFY(rig.errors.isEmpty());
    }

    // A merge keeps the birth year and note of the athlete merged away where
    // the one kept has none; that change waits in the outbox as a save
    // before the merge, so the server and other computers take it as well.
    void mergeFillsInBirthYearAndNote_data()
    {
        QTest::addColumn<int>("keptYear"); // 0: none
        QTest::addColumn<QString>("keptNote");
        QTest::addColumn<int>("awayYear");
        QTest::addColumn<QString>("awayNote");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("note");
        const QString knee = QStringLiteral("Linkes Knie");
        const QString sprint = QStringLiteral("Sprintgruppe");
        // Year and note are filled in separately. In "kept lacks the year" the result is 2007 from
        // the one merged away, but "Sprintgruppe" from the one kept.
        QTest::newRow("kept has neither") << 0 << QString() << 2007 << knee << 2007 << knee;
        QTest::newRow("kept has both") << 2008 << sprint << 2007 << knee << 2008 << sprint;
        QTest::newRow("kept lacks the note") << 2008 << QString() << 0 << knee << 2008 << knee;
        QTest::newRow("kept lacks the year") << 0 << sprint << 2007 << knee << 2007 << sprint;
        // Two spaces count as no note, so "Linkes Knie" takes their place, while the year 2008
        // stays.
        QTest::newRow("blank note is none")
            << 2008 << QStringLiteral("  ") << 2007 << knee << 2008 << knee;
        QTest::newRow("nothing to take") << 0 << QString() << 0 << QString() << 0 << QString();
    }
    void mergeFillsInBirthYearAndNote()
    {
        QFETCH(int, keptYear);
        QFETCH(QString, keptNote);
        QFETCH(int, awayYear);
        QFETCH(QString, awayNote);
        QFETCH(int, year);
        QFETCH(QString, note);
        // The table's columns are plain ints; 0 becomes an empty optional here, for the input and
        // for the expected result alike.
        auto yearOf = [](int y) { return y ? std::optional<int>(y) : std::nullopt; };
        Rig rig;
        rig.dialog->queueForServer = true;
        rig.dialog->confirm = [](const QString&) { return true; };
        const Athlete kept{QUuid::createUuid(), QStringLiteral("Dora Lind"), yearOf(keptYear),
                           keptNote};
        const Athlete away{QUuid::createUuid(), QStringLiteral("Dora Lind"), yearOf(awayYear),
                           awayNote};
        QVERIFY(rig.db.saveAthlete(kept) && rig.db.saveAthlete(away));
        // The three athletes of the Rig are offered too and the names are equal, so the target is
        // found by its id.
        rig.dialog->chooseMergeTarget = [&](const Athlete&, const QList<Athlete>& others) {
            for (const Athlete& other : others)
                if (other.id == kept.id)
                    return std::optional<Athlete>(other);
            return std::optional<Athlete>();
        };
        QSignalSpy merged(rig.dialog.get(), &AthleteDialog::athletesMerged);
        QVERIFY(rig.dialog->reload(away.id));
        rig.dialog->BtnZusammenfuehrenClick();
        QVERIFY(rig.errors.isEmpty());
        QCOMPARE(merged.size(), 1);

        const Athlete expected{kept.id, kept.name, yearOf(year), note};
        QCOMPARE(*rig.db.athlete(kept.id), expected);
        QVERIFY(!rig.db.athlete(away.id));
        // The second argument of the signal is the athlete kept, with the values already filled
        // in, so a receiver need not read it again.
        QCOMPARE(merged.first().at(1).value<Athlete>(), expected);
        const std::optional<QList<SyncOperation>> outbox = rig.db.pendingOperations();
        QVERIFY(outbox);
        QList<OperationKind> kinds;
        for (const SyncOperation& operation : *outbox) {
            kinds << operation.kind;
            // Both operations carry the completed athlete, the merge as well as the save before
            // it.
            QCOMPARE(operation.athlete, expected);
        }
        // True for "kept has both" and "nothing to take": nothing changed, so no save is queued.
        // In the other four rows the save has to come first.
        if (expected == kept)
            QCOMPARE(kinds, QList<OperationKind>{OperationKind::MergeAthletes});
        else
            QCOMPARE(kinds, (QList<OperationKind>{OperationKind::SaveAthlete,
                                                  OperationKind::MergeAthletes}));
    }
};

QTEST_MAIN(TestAthleteDialog)
#include "test_athletedialog.moc"
