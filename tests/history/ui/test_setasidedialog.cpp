#include "historydatabase.h"
#include "setasidedialog.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "Zurückgestellte Messungen" over a real SQLite file whose outbox holds
// what a club server refused: an athlete whose name its database cannot
// store, a measurement of her, and a merge into her.
class TestSetAsideDialog : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        QTemporaryDir dir;
        HistoryDatabase db;
        Athlete lucja{QUuid::createUuid(), u"Łucja Nowak"_s, 2011, QString()};
        Athlete ben{QUuid::createUuid(), u"Ben Graf"_s, 2010, QString()};
        MeasurementRecord jump = NewMeasurementRecord(MeasurementKind::SingleJump);
        QStringList questions;
        bool answer = false;
        QStringList errors;

        Rig()
        {
            QVERIFY(db.open(DatabaseTarget::sqlite(dir.filePath(u"v.sqlite"_s))));
            QVERIFY(db.saveAthlete(lucja, true) && db.saveAthlete(ben, true));
            jump.athleteId = lucja.id;
            jump.startedUtc = QDateTime(QDate(2026, 12, 18), QTime(9, 15), Qt::UTC);
            jump.height = 30.65625;
            QVERIFY(db.writeMeasurement(jump, true));
            QVERIFY(db.mergeAthletes(ben.id, lucja, true));
            // The server took Ben's save; it refused the rest.
            const std::optional<QList<SyncOperation>> pending = db.pendingOperations();
            QVERIFY(pending);
            for (const SyncOperation& operation : *pending) {
                if (operation.subject == ben.id && operation.kind == OperationKind::SaveAthlete)
                    QVERIFY(db.removeOperation(operation.id));
                else
                    QVERIFY(db.setAside(operation.id, u"character not in LATIN1 (22P05)"_s));
            }
        }
        void prepare(SetAsideDialog& dialog)
        {
            dialog.confirmDiscard = [this](const QString& question) {
                questions << question;
                return answer;
            };
            dialog.showError = [this](const QString& error) { errors << error; };
            QVERIFY(dialog.reload());
        }
        static QStringList column(const SetAsideDialog& dialog, int column)
        {
            QStringList texts;
            for (int row = 0; row < dialog.TabelleZurueckgestellt->rowCount(); ++row)
                texts << dialog.TabelleZurueckgestellt->item(row, column)->text();
            return texts;
        }
        static void choose(SetAsideDialog& dialog, const QList<int>& rows)
        {
            dialog.TabelleZurueckgestellt->clearSelection();
            for (int row : rows)
                dialog.TabelleZurueckgestellt->selectionModel()->select(
                    dialog.TabelleZurueckgestellt->model()->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };

private slots:
    // Each row says what was refused: the athlete by the name the server
    // refused, a measurement by date, kind and athlete, the merge by the
    // athlete kept.
    void rowsNameWhatWasRefused()
    {
        Rig rig;
        SetAsideDialog dialog(rig.db);
        rig.prepare(dialog);
        QCOMPARE(Rig::column(dialog, 1), (QStringList{u"Athlet gespeichert"_s, u"Einzelsprung"_s,
                                                      u"Athleten zusammengeführt"_s}));
        QCOMPARE(Rig::column(dialog, 2),
                 (QStringList{rig.lucja.name, rig.lucja.name, rig.lucja.name}));
        QCOMPARE(Rig::column(dialog, 0).at(1), u"18.12.2026 10:15"_s);
        QCOMPARE(dialog.TabelleZurueckgestellt->item(1, 1)->toolTip(),
                 u"Messung: Einzelsprung vom 18.12.2026 10:15, Łucja Nowak"_s);

        // The athlete renamed here meanwhile: the row still names what the
        // server refused.
        Athlete renamed = rig.lucja;
        renamed.name = u"Lucja Nowak"_s;
        QVERIFY(rig.db.saveAthlete(renamed));
        QVERIFY(dialog.reload());
        QCOMPARE(Rig::column(dialog, 2).first(), rig.lucja.name);
    }

    // "Verwerfen…" takes out the one change chosen after a question naming
    // it; the laptop's rows stay as they are.
    void discardAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("sentMeanwhile"); // put back in line while the question was open
        QTest::addColumn<int>("left");

        QTest::newRow("no: it stays") << false << false << 3;
        QTest::newRow("yes: it goes") << true << false << 2;
        QTest::newRow("yes, but sent again meanwhile: no longer set aside") << true << true << 2;
    }
    void discardAfterTheQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(bool, sentMeanwhile);
        QFETCH(int, left);

        Rig rig;
        rig.answer = answer;
        SetAsideDialog dialog(rig.db);
        rig.prepare(dialog);
        QVERIFY(!dialog.BtnVerwerfen->isEnabled());
        Rig::choose(dialog, {0, 1});
        QVERIFY(!dialog.BtnVerwerfen->isEnabled()); // one at a time
        Rig::choose(dialog, {1});
        QVERIFY(dialog.BtnVerwerfen->isEnabled());
        if (sentMeanwhile) {
            const QUuid jumpSave = rig.db.setAsideMeasurements()->at(1).id;
            dialog.confirmDiscard = [&rig, jumpSave](const QString&) {
                rig.db.sendAgain({jumpSave});
                return true;
            };
        }
        const int waiting = rig.db.uploadQueueLength();
        dialog.BtnVerwerfen->click();

        if (!sentMeanwhile) {
            QCOMPARE(rig.questions.size(), 1);
            QVERIFY2(rig.questions[0].contains(u"Messung: Einzelsprung vom 18.12.2026 10:15, "
                                               u"Łucja Nowak"_s),
                     qPrintable(rig.questions[0]));
            QVERIFY2(rig.questions[0].contains(u"der Vereinsserver bekommt sie nie"_s),
                     qPrintable(rig.questions[0]));
        }
        QCOMPARE(rig.db.setAsideCount(), left);
        QCOMPARE(dialog.TabelleZurueckgestellt->rowCount(), left);
        QCOMPARE(rig.db.uploadQueueLength(), waiting + (sentMeanwhile ? 1 : 0));
        QVERIFY2(rig.errors.isEmpty(), qPrintable(rig.errors.join(u'\n')));
        // The measurement and the athlete stay on the laptop.
        QVERIFY(rig.db.measurement(rig.jump.id));
        QVERIFY(rig.db.athlete(rig.lucja.id));
    }

    // The list read again (after a send) keeps the rows chosen.
    void reloadKeepsTheChoice()
    {
        Rig rig;
        SetAsideDialog dialog(rig.db);
        rig.prepare(dialog);
        Rig::choose(dialog, {2});
        const QUuid first = rig.db.setAsideMeasurements()->first().id;
        QVERIFY(rig.db.sendAgain({first}));
        QVERIFY(dialog.reload());
        QCOMPARE(dialog.TabelleZurueckgestellt->rowCount(), 2);
        const QModelIndexList chosen =
            dialog.TabelleZurueckgestellt->selectionModel()->selectedRows();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(dialog.TabelleZurueckgestellt->item(chosen[0].row(), 1)->text(),
                 u"Athleten zusammengeführt"_s);
    }
};

QTEST_MAIN(TestSetAsideDialog)
#include "test_setasidedialog.moc"
