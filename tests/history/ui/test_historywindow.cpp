/*
 * Checks the history window over a real SQLite file with one athlete, three measurements of hers
 * and one that belongs to nobody. The Rig writes these records, connects the window to the
 * database and replaces its question and error hooks. Tests call reload() for an athlete, mark
 * table rows through select() and then use the buttons. Deleting and exporting are checked by
 * their effect on the database or on a file. Marking invalid, moving, evaluating again and loading
 * a series are checked as signals that carry the measurement or its id.
 */
#include "historydatabase.h"
#include "historywindow.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// "Verlauf" over a real SQLite file.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private:
    // The hooks capture this, so a Rig is not to be moved. The window is declared after the
    // database and the directory and is therefore destroyed before them.
    struct Rig
    {
        QTemporaryDir dir;
        HistoryDatabase db;
        HistoryWindow window;
        Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), 2007, QString()};
        MeasurementRecord series;
        MeasurementRecord single;
        MeasurementRecord contact;
        QStringList questions;
        // "No" unless a test says otherwise. The hook reads it at each question, so a test can
        // change its mind between two clicks.
        bool answer = false;
        QStringList errors;

        Rig()
        {
            QVERIFY(db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("v.sqlite")))));
            QVERIFY(db.saveAthlete(anna));
            // Winter time for the first two, summer time for the series a
            // week later (the test runs in Europe/Berlin).
            const QDateTime day(QDate(2026, 3, 27), QTime(10, 0), Qt::UTC);
            single = NewMeasurementRecord(MeasurementKind::SingleJump);
            single.athleteId = anna.id;
            single.startedUtc = day;
            single.contactTime = 0.2;
            single.flightTime = 0.5;
            // Fits the flight time: 9.81 × 0.5² / 8 = 0.3065625 m, held in centimetres. The extra
            // digits show where the table rounds and the chart does not.
            single.height = 30.65625;
            single.jumpKind = JumpKind::Drop;
            single.fallHeightCm = 40;
            contact = NewMeasurementRecord(MeasurementKind::Contact);
            contact.athleteId = anna.id;
            contact.startedUtc = day.addDays(1);
            contact.contactTime = 0.3125;
            series = NewMeasurementRecord(MeasurementKind::Series);
            series.athleteId = anna.id;
            series.startedUtc = day.addDays(7);
            // Contact time, flight time and height of each jump. The means come out even: heights
            // (30 + 20 + 25) / 3 = 25 and contact times 0.75 / 3 = 0.25 s.
            series.jumps = {{0.2, 0.5, 30.0}, {0.3, 0.4, 20.0}, {0.25, 0.45, 25.0}};
            // Gets no athleteId, so it must appear under the entry for measurements without
            // athlete and never in Anna's table.
            MeasurementRecord nobody = NewMeasurementRecord(MeasurementKind::Contact);
            nobody.contactTime = 0.1;
            for (const MeasurementRecord& r : {single, contact, series, nobody})
                QVERIFY(db.writeMeasurement(r));
            // Both arguments are the same database, so what the tests read through db is what the
            // window works on.
            window.setDatabases(&db, &db, QStringLiteral("Verlauf dieses Rechners"));
            window.confirm = [this](const QString& q) {
                questions << q;
                return answer;
            };
            window.showError = [this](const QString& e) { errors << e; };
        }
        // Every column of the row must hold an item, because each one is dereferenced; a cell
        // without a value shows a dash instead of being left out.
        QStringList row(int r) const
        {
            QStringList texts;
            for (int c = 0; c < window.TabelleMessungen->columnCount(); ++c)
                texts << window.TabelleMessungen->item(r, c)->text();
            return texts;
        }
        // Goes through the selection model because Select adds to what is marked, so several
        // separate rows can be chosen. Rows extends the one index to the whole row.
        void select(QList<int> rows)
        {
            window.TabelleMessungen->clearSelection();
            for (int r : rows)
                window.TabelleMessungen->selectionModel()->select(
                    window.TabelleMessungen->model()->index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // In the order in which the chart got them: the best heights first, the mean heights
        // second. A series of another type would come back as a null pointer.
        QList<QLineSeries*> lines() const
        {
            QList<QLineSeries*> result;
            for (QAbstractSeries* s : window.ChartVerlauf->chart()->series())
                result << qobject_cast<QLineSeries*>(s);
            return result;
        }
    };

private slots:
    // Runs once before all tests. The expected texts have decimal commas, as in "30,7", and would
    // otherwise depend on the computer's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void tableAndChartOfTheChosenAthlete()
    {
        Rig rig;
        QVERIFY(rig.window.reload(rig.anna.id));
        QCOMPARE(rig.window.ListAthleten->currentItem()->text(), QStringLiteral("Anna (2007)"));
        // Three, not four: the measurement without athlete is left out.
        QCOMPARE(rig.window.TabelleMessungen->rowCount(), 3);
        // Contact times in ms as on the pages; EKA of the single jump.
        QCOMPARE(rig.row(0),
                 (QStringList{QStringLiteral("27.03.2026 11:00"), QStringLiteral("Einzelsprung"),
                              QStringLiteral("Drop Jump (40 cm)"), QStringLiteral("1"),
                              QStringLiteral("30,7"), QStringLiteral("30,7"), QStringLiteral("200"),
                              QStringLiteral("1,250"), QStringLiteral("1,53")}));
        // Skips the date and time. A contact alone has no jumps and no height, so only its contact
        // time is filled in: 312.5 ms, rounded up to 313.
        QCOMPARE(rig.row(1).mid(1),
                 (QStringList{QStringLiteral("Kontakt"), QStringLiteral("–"), QStringLiteral("–"),
                              QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("313"),
                              QStringLiteral("–"), QStringLiteral("–")}));
        // The last figure is mean height over mean contact time, 0.25 m / 0.25 s = 1.00. The mean
        // of the three single ratios would be 1.06.
        QCOMPARE(rig.row(2),
                 (QStringList{QStringLiteral("03.04.2026 12:00"), QStringLiteral("Serie"),
                              QStringLiteral("–"), QStringLiteral("3"), QStringLiteral("30,0"),
                              QStringLiteral("25,0"), QStringLiteral("250"), QStringLiteral("–"),
                              QStringLiteral("1,00")}));
        // Each index says how it is computed.
        for (int column : {7, 8})
            QVERIFY(rig.window.TabelleMessungen->horizontalHeaderItem(column)->toolTip().contains(
                QStringLiteral("Kontaktzeit")));
        // Best and mean height of the jumping measurements over their dates.
        const QList<QLineSeries*> lines = rig.lines();
        QCOMPARE(lines.size(), 2);
        // The x values are milliseconds since the epoch. Two points for three measurements, as the
        // contact has no height; the values are unrounded, 30.65625 where the table shows 30,7.
        QCOMPARE(lines[0]->points(),
                 (QList<QPointF>{{double(rig.single.startedUtc.toMSecsSinceEpoch()), 30.65625},
                                 {double(rig.series.startedUtc.toMSecsSinceEpoch()), 30.0}}));
        QCOMPARE(lines[1]->at(1).y(), 25.0);

        // The measurements without athlete are listed first.
        rig.window.ListAthleten->setCurrentRow(0);
        QCOMPARE(rig.window.TabelleMessungen->rowCount(), 1);
        // The line still exists but is empty, since the only measurement here is a contact.
        QCOMPARE(rig.lines()[0]->count(), 0);
    }

    void correctionsOfOneChosenMeasurement()
    {
        Rig rig;
        QVERIFY(rig.db.setInvalid(rig.single.id, true));
        QVERIFY(rig.window.reload(rig.anna.id));
        // Kept and shown struck through, but out of the chart.
        QVERIFY(rig.window.TabelleMessungen->item(0, 0)->font().strikeOut());
        QVERIFY(!rig.window.TabelleMessungen->item(2, 0)->font().strikeOut());
        // The series alone is left, because the single jump is invalid and the contact never had a
        // point.
        QCOMPARE(rig.lines()[0]->count(), 1);
        // Its tooltip says so, with the reason when one was given.
        QCOMPARE(rig.window.TabelleMessungen->item(0, 3)->toolTip(), QStringLiteral("ungültig"));
        QVERIFY(rig.window.TabelleMessungen->item(2, 3)->toolTip().isEmpty());
        QVERIFY(rig.db.setInvalidReason(rig.single.id, QStringLiteral("Fuß übergetreten")));
        QVERIFY(rig.window.reload(rig.anna.id));
        QCOMPARE(rig.window.TabelleMessungen->item(0, 3)->toolTip(),
                 QStringLiteral("Ungültig: Fuß übergetreten"));

        // The window only asks for these three changes, through signals with the measurement's id.
        QSignalSpy invalid(&rig.window, &HistoryWindow::invalidRequested);
        QSignalSpy moved(&rig.window, &HistoryWindow::moveRequested);
        QSignalSpy again(&rig.window, &HistoryWindow::reevaluateRequested);
        rig.select({0});
        QCOMPARE(rig.window.BtnUngueltig->text(), QStringLiteral("Gültig"));
        rig.window.BtnUngueltig->click();
        QCOMPARE(invalid.size(), 1);
        QCOMPARE(invalid[0][0].toUuid(), rig.single.id);
        // The row is marked invalid, so the button reads "Gültig" and the request carries false
        // for invalid.
        QCOMPARE(invalid[0][1].toBool(), false);
        rig.window.BtnNeuAuswerten->click();
        QCOMPARE(again.size(), 1);
        // A contact has no jumps to evaluate again; two chosen are not one.
        rig.select({1});
        QVERIFY(!rig.window.BtnNeuAuswerten->isEnabled());
        QCOMPARE(rig.window.BtnUngueltig->text(), QStringLiteral("Ungültig"));
        rig.window.BtnAthletAendern->click();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0][0].toUuid(), rig.contact.id);
        rig.select({0, 2});
        for (QPushButton* button :
             {rig.window.BtnUngueltig, rig.window.BtnAthletAendern, rig.window.BtnNeuAuswerten})
            QVERIFY(!button->isEnabled());
    }

    void loadingBackOnlyASingleSeries()
    {
        Rig rig;
        QVERIFY(rig.window.reload(rig.anna.id));
        QSignalSpy loaded(&rig.window, &HistoryWindow::loadSeries);
        rig.select({0});
        QVERIFY(!rig.window.BtnInSerieLaden->isEnabled());
        // The series is among the two, but one of several is not enough.
        rig.select({1, 2});
        QVERIFY(!rig.window.BtnInSerieLaden->isEnabled());
        rig.select({2});
        QVERIFY(rig.window.BtnInSerieLaden->isEnabled());
        // Shown first, because a window that was never visible would pass the check for being
        // hidden below.
        rig.window.show();
        rig.window.BtnInSerieLaden->click();
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded[0][0].value<MeasurementRecord>() == rig.series);
        QCOMPARE(loaded[0][1].toString(), rig.anna.name);
        // The window makes way for the series page.
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(rig.window.result(), int(QDialog::Accepted));
    }

    void deletingAsksFirst()
    {
        Rig rig;
        QVERIFY(rig.window.reload(rig.anna.id));
        rig.select({0, 2});
        rig.window.BtnLoeschenClick();
        QCOMPARE(rig.questions.size(), 1);
        // The answer was "No", so all three are still stored.
        QCOMPARE(rig.db.summaries(rig.anna.id)->size(), 3);
        rig.answer = true;
        // No new select(): the rows stay marked after a declined question, and the second click
        // acts on the same two.
        rig.window.BtnLoeschenClick();
        QCOMPARE(rig.questions[1], QStringLiteral("Die 2 gewählten Messungen wirklich löschen?"));
        QCOMPARE(rig.window.TabelleMessungen->rowCount(), 1);
        QCOMPARE(rig.db.summaries(rig.anna.id)->size(), 1);
        QVERIFY(!rig.db.measurement(rig.series.id));
        QVERIFY(rig.errors.isEmpty());
    }

    void exportWritesTheChosenMeasurements()
    {
        Rig rig;
        QVERIFY(rig.window.reload(rig.anna.id));
        const QString path = rig.dir.filePath(QStringLiteral("anna"));
        rig.window.chooseSaveFileName = [&] { return path; };
        // Chosen in reverse, yet the contact comes first in the file: the export follows the
        // table, not the order of selection.
        rig.select({2, 1});
        rig.window.BtnExportierenClick();
        // The chosen name had no extension, so the export adds .csv.
        QFile file(path + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Header, the contact, three jumps, and the end of the last line.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[1].startsWith("Anna,"));
        QVERIFY(lines[1].contains(",Kontakt,"));
        // The third jump of the series. Numbers with a decimal comma are quoted, because the comma
        // also separates the columns.
        QVERIFY(lines[4].contains(",Serie,3,\"0,250\",\"0,450\",\"25,0\""));

        // The directory "fehlt" does not exist, so the file cannot be created and one error must
        // be shown.
        rig.window.chooseSaveFileName = [&] { return rig.dir.filePath(QStringLiteral("fehlt/x")); };
        rig.window.BtnExportierenClick();
        QCOMPARE(rig.errors.size(), 1);
    }

    // The extension rule gave another name than the dialog asked about: the
    // export asks before it replaces that file, as the other save commands do.
    void exportAsksBeforeReplacingARenamedFile()
    {
        Rig rig;
        QVERIFY(rig.window.reload(rig.anna.id));
        const QString path = rig.dir.filePath(QStringLiteral("anna.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
        old.close();
        QStringList asked;
        bool replace = false;
        // Receives the final path with .csv, the file that would really be replaced, not the name
        // that was typed.
        rig.window.askReplace = [&](const QString& p) {
            asked << p;
            return replace;
        };
        rig.window.chooseSaveFileName = [&] { return rig.dir.filePath(QStringLiteral("anna")); };
        rig.select({1});
        rig.window.BtnExportierenClick();
        QCOMPARE(asked, QStringList{path});
        QVERIFY(old.open(QIODevice::ReadOnly));
        // After "No" the old content must be untouched, so the question has to come before the
        // file is opened for writing.
        QCOMPARE(old.readAll(), QByteArray("alt"));
        old.close();
        replace = true;
        rig.window.BtnExportierenClick();
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll().startsWith("Athlet,"));
        // The name the dialog asked about itself is not asked again.
        asked.clear();
        // Now the name already ends in .csv and stays as it is.
        rig.window.chooseSaveFileName = [&] { return path; };
        rig.window.BtnExportierenClick();
        QVERIFY(asked.isEmpty());
        QVERIFY(rig.errors.isEmpty());
    }

    // A name from the server with line breaks is listed on one line.
    void namesAreListedOnOneLine()
    {
        Rig rig;
        // The line break is two characters and the tab stands at the end: a run of white space
        // becomes one space, and none is left before the year.
        const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben\r\nOtto\t"), 2010, QString()};
        QVERIFY(rig.db.saveAthlete(ben));
        QVERIFY(rig.window.reload(ben.id));
        QCOMPARE(rig.window.ListAthleten->currentItem()->text(), QStringLiteral("Ben Otto (2010)"));
    }

    // A capital's umlaut dots rise above the font's ascent: each row is as
    // high as its text's ink, so "Özdemir" keeps its dots.
    void rowsHoldTheirUmlauts()
    {
        Rig rig;
        const Athlete lena{QUuid::createUuid(), QStringLiteral("Lena Özdemir"), 2009, QString()};
        QVERIFY(rig.db.saveAthlete(lena));
        rig.window.resize(700, 400);
        // The row heights are measured on a window that is shown at a fixed size, so the list has
        // been laid out.
        rig.window.show();
        QVERIFY(rig.window.reload(lena.id));
        QListWidgetItem* item = rig.window.ListAthleten->currentItem();
        const QFontMetrics metrics(rig.window.ListAthleten->font());
        // The rectangle around the text as drawn, dots included, and not the font's nominal line
        // height.
        const QRect ink = metrics.boundingRect(item->text());
        // Two pixels more than the ink. On failure the message gives both heights, which depend on
        // the font of the computer.
        QVERIFY2(rig.window.ListAthleten->visualItemRect(item).height() >= ink.height() + 2,
                 qPrintable(QStringLiteral("row %1 px, text %2 px")
                                .arg(rig.window.ListAthleten->visualItemRect(item).height())
                                .arg(ink.height())));
    }
};

// Creates the QApplication that the window and its chart need before any test runs.
QTEST_MAIN(TestHistoryWindow)
#include "test_historywindow.moc"
