// Which tries are doubtful: the least sure of a try's timed values against
// the laptop's limit, unless the coach accepted it; a series never is one.
#include "historyrecords.h"

#include <QTest>

// addColumn and QFETCH carry the record through QVariant, which needs this declaration for the
// type.
Q_DECLARE_METATYPE(MeasurementRecord)

class TestHistoryRecords : public QObject
{
    Q_OBJECT
private slots:
    void doubtfulTries_data()
    {
        QTest::addColumn<MeasurementRecord>("record");
        QTest::addColumn<qint64>("worst");
        QTest::addColumn<bool>("doubtful"); // at a limit of 1 ms

        MeasurementRecord jump;
        jump.kind = MeasurementKind::SingleJump;
        jump.contactTime = 0.25;
        jump.flightTime = 0.5;
        // The larger of the two uncertainties is the worst: 100'500'000 ns of flight beats 400'000
        // ns of contact. The next rows copy this jump and change only what they are about.
        jump.contactUncertaintyNs = 400'000;
        jump.flightUncertaintyNs = 100'500'000;
        QTest::newRow("flight read late") << jump << qint64(100'500'000) << true;
        MeasurementRecord accepted = jump;
        accepted.doubtAccepted = true;
        QTest::newRow("accepted by the coach") << accepted << qint64(100'500'000) << false;
        MeasurementRecord sure = jump;
        sure.flightUncertaintyNs = 90'000;
        QTest::newRow("both sure") << sure << qint64(400'000) << false;
        MeasurementRecord standing = jump;
        standing.contactTime = 0; // from standing: no contact timed
        // Unknown for a contact that was never timed must not make the whole try unknown, so the
        // flight's 2'000'000 ns decides.
        standing.contactUncertaintyNs = UnknownUncertainty;
        standing.flightUncertaintyNs = 2'000'000;
        QTest::newRow("from standing, its flight") << standing << qint64(2'000'000) << true;
        MeasurementRecord older = jump;
        // Here both times are present, so unknown wins, and an unknown worst value does not make a
        // try doubtful.
        older.contactUncertaintyNs = older.flightUncertaintyNs = UnknownUncertainty;
        QTest::newRow("kept before uncertainties") << older << UnknownUncertainty << false;
        MeasurementRecord contact;
        contact.kind = MeasurementKind::Contact;
        contact.contactTime = 0.2;
        contact.contactUncertaintyNs = 1'000'001;
        QTest::newRow("contact just above the limit") << contact << qint64(1'000'001) << true;
        MeasurementRecord series;
        series.kind = MeasurementKind::Series;
        series.jumps = {{0.2, 0.4, 19.6, 100, 30'000'000}, {0.2, 0.4, 19.6, 200, 300}};
        QTest::newRow("series: its worst, never a doubtful try")
            << series << qint64(30'000'000) << false;
        MeasurementRecord loaded = series;
        // One unknown value outweighs the known 30'000'000 ns and makes the worst of the whole
        // series unknown.
        loaded.jumps.append({0.2, 0.4, 19.6, UnknownUncertainty, UnknownUncertainty});
        QTest::newRow("series with a value of unknown sureness")
            << loaded << UnknownUncertainty << false;
    }
    void doubtfulTries()
    {
        QFETCH(MeasurementRecord, record);
        QFETCH(qint64, worst);
        QFETCH(bool, doubtful);
        QCOMPARE(WorstUncertainty(record), worst);
        const MeasurementSummary summary = SummaryOf(record);
        QCOMPARE(summary.worstUncertaintyNs, worst);
        // The limit is in microseconds and the uncertainties are in nanoseconds: 1000 stands for
        // 1'000'000 ns, so 1'000'001 is doubtful and 400'000 is not.
        QCOMPARE(IsDoubtfulTry(summary, 1000), doubtful);
    }
};

QTEST_GUILESS_MAIN(TestHistoryRecords)
#include "test_historyrecords.moc"
