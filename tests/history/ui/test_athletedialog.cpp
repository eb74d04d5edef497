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
    struct Rig
    {
        QTemporaryDir dir;
        HistoryDatabase db;
        std::unique_ptr<AthleteDialog> dialog;
        QStringList errors;
        QList<Athlete> edited; // what the edit dialog was shown
        std::optional<Athlete> editResult;

        Rig()
        {
            QVERIFY(db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("v.sqlite")))));
            for (const char* name : {"Ben Graf", "anna Ohm", "Änne Lutz"})
                QVERIFY(db.saveAthlete(
                    {QUuid::createUuid(), QString::fromUtf8(name), std::nullopt, QString()}));
            dialog = std::make_unique<AthleteDialog>(db);
            dialog->showError = [this](const QString& e) { errors << e; };
            dialog->editAthlete = [this](const Athlete& a) -> std::optional<Athlete> {
                edited << a;
                if (!editResult)
                    return std::nullopt;
                Athlete result = *editResult;
                result.id = a.id;
                return result;
            };
        }
        QStringList visibleNames() const
        {
            QStringList names;
            for (int i = 0; i < dialog->ListAthleten->count(); ++i)
                if (!dialog->ListAthleten->item(i)->isHidden())
                    names << dialog->ListAthleten->item(i)->text();
            return names;
        }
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
        rig.dialog->ListAthleten->setCurrentRow(2);
        rig.dialog->EditSuche->setText(QStringLiteral("AN"));
        QCOMPARE(rig.visibleNames(), QStringList{QStringLiteral("anna Ohm")});
        QCOMPARE(rig.current(), QStringLiteral("anna Ohm"));
        rig.dialog->EditSuche->setText(QStringLiteral("niemand"));
        QVERIFY(rig.visibleNames().isEmpty());
        QVERIFY(!rig.dialog->BtnWaehlen->isEnabled());
        QVERIFY(!rig.dialog->BtnBearbeiten->isEnabled());
        rig.dialog->BtnWaehlenClick();
        QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    }

    void newAthleteIsSavedAndChosen()
    {
        Rig rig;
        QVERIFY(rig.dialog->reload(QUuid()));
        rig.dialog->EditSuche->setText(QStringLiteral("Carla Neu"));
        rig.editResult = Athlete{QUuid(), QStringLiteral("Carla Neu"), 2011, QStringLiteral("U14")};
        QSignalSpy saved(rig.dialog.get(), &AthleteDialog::athleteSaved);
        rig.dialog->BtnNeuClick();
        // The unmatched search is offered as the name.
        QCOMPARE(rig.edited.size(), 1);
        QCOMPARE(rig.edited[0].name, QStringLiteral("Carla Neu"));
        QVERIFY(!rig.edited[0].id.isNull());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(rig.current(), QStringLiteral("Carla Neu (2011)"));
        QCOMPARE(rig.visibleNames().size(), 4);
        rig.dialog->BtnWaehlenClick();
        QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(rig.dialog->chosen()->name, QStringLiteral("Carla Neu"));
        QCOMPARE(*rig.db.athlete(rig.edited[0].id), *rig.dialog->chosen());
    }

    void editingKeepsTheIdAndCancelChangesNothing()
    {
        Rig rig;
        QVERIFY(rig.dialog->reload(QUuid()));
        rig.dialog->ListAthleten->setCurrentRow(2);
        const QList<Athlete> before = *rig.db.athletes();
        rig.dialog->BtnBearbeitenClick(); // cancelled
        QCOMPARE(*rig.db.athletes(), before);
        rig.editResult = Athlete{QUuid(), QStringLiteral("Ben Graf-Ohm"), std::nullopt, QString()};
        rig.dialog->BtnBearbeitenClick();
        QCOMPARE(rig.edited[1].name, QStringLiteral("Ben Graf"));
        const Athlete changed = *rig.db.athlete(rig.edited[1].id);
        QCOMPARE(changed.name, QStringLiteral("Ben Graf-Ohm"));
        QCOMPARE(rig.db.athletes()->size(), 3);
    }

    void withoutAthleteAndMarkedCurrent()
    {
        Rig rig;
        const Athlete ben = rig.db.athletes()->at(2);
        QVERIFY(rig.dialog->reload(ben.id));
        QCOMPARE(rig.current(), QStringLiteral("Ben Graf"));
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
        rig.dialog->reject();

        QVERIFY(rig.dialog->reload(ben.id));
        rig.dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        QCOMPARE(rig.dialog->focusWidget(), rig.dialog->EditSuche);
        QVERIFY(rig.dialog->EditSuche->text().isEmpty());
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (chosen.isEmpty()) {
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
        rig.dialog->confirm = [&](const QString& q) {
            questions << q;
            return answer;
        };
        QVERIFY(rig.dialog->reload(QUuid()));
        rig.editResult = Athlete{QUuid(), QStringLiteral("ANNA  ohm"), 2010, QString()};
        rig.dialog->BtnNeuClick();
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Es gibt bereits „anna Ohm“. Trotzdem anlegen?")});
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
            record.contactTime = 0.2;
            QVERIFY(rig.db.writeMeasurement(record));
        };
        measure(athletes[2]);
        measure(athletes[2]);
        measure(athletes[1]);
        QSignalSpy deleted(rig.dialog.get(), &AthleteDialog::athleteDeleted);
        QSignalSpy merged(rig.dialog.get(), &AthleteDialog::athletesMerged);

        QVERIFY(rig.dialog->reload(athletes[2].id));
        rig.dialog->BtnLoeschenClick();
        QCOMPARE(questions.last(),
                 QStringLiteral("Den Athleten „Ben Graf“ und seine 2 Messungen löschen?"));
        QCOMPARE(deleted.size(), 1);
        QVERIFY(!rig.db.athlete(athletes[2].id));
        QCOMPARE(rig.db.measurementCount(athletes[2].id), 0);

        rig.dialog->chooseMergeTarget = [&](const Athlete& away, const QList<Athlete>& others) {
            [&] { QCOMPARE(away.name, QStringLiteral("Änne Lutz")); }();
            return std::optional<Athlete>(others.first());
        };
        QVERIFY(rig.dialog->reload(athletes[1].id));
        rig.dialog->BtnZusammenfuehrenClick();
        QCOMPARE(questions.last(),
                 QStringLiteral("„Änne Lutz“ mit „anna Ohm“ zusammenführen? Alle Messungen von "
                                "„Änne Lutz“ gehen zu „anna Ohm“; „Änne Lutz“ wird gelöscht."));
        QCOMPARE(merged.size(), 1);
        QCOMPARE(rig.visibleNames(), QStringList{QStringLiteral("anna Ohm")});
        QCOMPARE(rig.db.measurementCount(athletes[0].id), 1);
        QCOMPARE(*rig.db.mergedInto(athletes[1].id), athletes[0].id);
        QCOMPARE(*rig.db.mergedInto(athletes[2].id), QUuid());
        QList<OperationKind> kinds;
        const std::optional<QList<SyncOperation>> outbox = rig.db.pendingOperations();
        QVERIFY(outbox);
        for (const SyncOperation& operation : *outbox)
            kinds << operation.kind;
        QCOMPARE(kinds, (QList<OperationKind>{OperationKind::DeleteAthlete,
                                             OperationKind::MergeAthletes}));
        QVERIFY(rig.errors.isEmpty());
    }
};

QTEST_MAIN(TestAthleteDialog)
#include "test_athletedialog.moc"
