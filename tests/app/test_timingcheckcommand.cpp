// plenvik --check-timing FILE without a window: its two files, and whole
// runs on the simulated mat in both ways of reading it (wires bridged, left
// open, a file that cannot be written).
#include "simulatedmatbackend.h"
#include "simulatedtime.h"
#include "timingcheckcommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whole nanoseconds from milliseconds. The cast cuts off fractions, so pass values that come out
// whole, as 1000.25 does with 1'000'250'000.
qint64 ms(double value)
{
    return qint64(value * 1'000'000.0);
}

// Dropping empty parts means the line end after the last row adds no entry. A file that cannot be
// opened gives an empty list, which the failing runs below rely on.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestTimingCheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void rowsOnePerCommandedChange();
    void summaryNamesAdapterAndFigures();
    void summaryBesideTheFile_data();
    void summaryBesideTheFile();
    void runOnTheSimulatedMat_data();
    void runOnTheSimulatedMat();

private:
    QTemporaryDir m_dir;
};

void TestTimingCheckCommand::rowsOnePerCommandedChange()
{
    TimingAnalysis analysis;
    // The second change was commanded but has no seen time. Its delay of 0 must not appear as
    // 0.000, which would read as a perfect result.
    analysis.matches = {{false, ms(1000), ms(1000.25), ms(0.25)},
                        {true, ms(1100.5), std::nullopt, 0},
                        {false, ms(1200), ms(1201.5), ms(1.5)}};
    const QStringList rows = QString::fromUtf8(timingRowsCsv(analysis))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Times from the first command; a change not seen leaves its cells empty.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("Nr,Zustand,Befehl [s],Gesehen [s],Verzögerung [ms]"),
                          QStringLiteral("1,0,0.000000,0.000250,0.250"),
                          QStringLiteral("2,1,0.100500,,"),
                          QStringLiteral("3,0,0.200000,0.201500,1.500")}));
}

void TestTimingCheckCommand::summaryNamesAdapterAndFigures()
{
    TimingCertificate c;
    // Single-digit hour, minute and second and 12 ms show that the time is padded with zeros:
    // 09:05:07.012.
    c.checkedUtc = QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7, 12), Qt::UTC);
    // The quote inside the serial number has to come out doubled within the quoted cell, or the
    // CSV row would break there.
    c.adapterSerial = QStringLiteral("DX\"47");
    c.chipType = QStringLiteral("FT232R");
    c.inAdapter = true;
    c.rateHz = 10'000;
    c.resolutionNs = 100'300;
    c.commanded = 200;
    c.missed = 1;
    c.extra = 0;
    c.medianDelayNs = 312'345;
    c.p99SpreadNs = 120'000;
    // 150'500 ns lies half way between two thousandths of a millisecond; the row expected below is
    // 0.150.
    c.maxSpreadNs = 150'500;
    c.programVersion = QStringLiteral("1.0.0.1");
    TimingFigures figures;
    // The number seen comes from the figures, not from the certificate: 199 seen and 1 missed make
    // the 200 commanded.
    figures.seen = 199;
    const QStringList rows = QString::fromUtf8(timingSummaryCsv(c, figures))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Looked up one by one, so further rows or another order do not fail the test; the header
    // alone is tied to its place.
    for (const QString& row :
         {QStringLiteral("Geprüft (UTC),\"2026-12-18T09:05:07.012Z\""),
          QStringLiteral("Adapter (Seriennummer),\"DX\"\"47\""), QStringLiteral("Chip,\"FT232R\""),
          QStringLiteral("Lesart,\"im Adapter getaktet\""),
          QStringLiteral("Abtastrate [Hz],\"10000\""),
          QStringLiteral("Befohlene Änderungen,\"200\""), QStringLiteral("Gesehen,\"199\""),
          QStringLiteral("Nicht gesehen,\"1\""),
          QStringLiteral("Verzögerung Median [ms],\"0.312\""),
          QStringLiteral("Streuung 99 % [ms],\"0.120\""),
          QStringLiteral("Streuung größte [ms],\"0.150\""),
          QStringLiteral("Programmversion,\"1.0.0.1\"")})
        QVERIFY2(rows.contains(row), qPrintable(row));
    QCOMPARE(rows.front(), QStringLiteral("Kennzahl,Wert"));
}

void TestTimingCheckCommand::summaryBesideTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("summary");
    QTest::newRow("csv") << QStringLiteral("/tmp/a.csv")
                         << QStringLiteral("/tmp/a-zusammenfassung.csv");
    // The ending is recognised in capitals too, and the summary gets a lower-case one.
    QTest::newRow("CSV") << QStringLiteral("a.CSV") << QStringLiteral("a-zusammenfassung.csv");
    // Another ending stays in the name and the suffix follows it, so run.txt and run.csv do not
    // share a summary.
    QTest::newRow("other") << QStringLiteral("lab/run.txt")
                           << QStringLiteral("lab/run.txt-zusammenfassung.csv");
    // The .csv here belongs to the folder; a search for it anywhere in the path would cut the name
    // in the wrong place.
    QTest::newRow("dotted folder")
        << QStringLiteral("/x.csv/run") << QStringLiteral("/x.csv/run-zusammenfassung.csv");
}

void TestTimingCheckCommand::summaryBesideTheFile()
{
    QFETCH(QString, file);
    QFETCH(QString, summary);
    QCOMPARE(timingSummaryPath(file), summary);
}

void TestTimingCheckCommand::runOnTheSimulatedMat_data()
{
    QTest::addColumn<bool>("inAdapter");
    QTest::addColumn<bool>("bridged");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    // The cases share m_dir, so each has its own file name. A file left by an earlier case would
    // otherwise spoil the check that a failed run writes nothing.
    QTest::newRow("modem status") << false << true << QStringLiteral("modem.csv") << 0;
    QTest::newRow("in the adapter") << true << true << QStringLiteral("adapter.csv") << 0;
    QTest::newRow("nothing on the mat") << false << false << QStringLiteral("leer.csv") << 1;
    // The folder fehlt is not created in m_dir, so the run fails on writing although the wires are
    // bridged.
    QTest::newRow("folder missing") << false << true << QStringLiteral("fehlt/x.csv") << 1;
}

void TestTimingCheckCommand::runOnTheSimulatedMat()
{
    QFETCH(bool, inAdapter);
    QFETCH(bool, bridged);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    SimulatedMatBackend mat;
    RecordingReport report;
    TimingCheckCommand command;
    command.file = m_dir.filePath(file);
    command.sampling = MatSamplingChoice{inAdapter, 10'000};
    // 20 commanded changes, which give the 21 rows expected below with the header.
    command.run.offsetsNs = TimingPattern::offsetsNs(20);
    int bridges = 0;
    if (bridged)
        command.bridgeWires = [&](bool on) {
            mat.setWiresBridged(on);
            // Goes up on bridging and down on opening, so 0 at the end means the two calls were
            // balanced.
            bridges += on ? 1 : -1;
        };

    QCOMPARE(RunTimingCheckCommand(mat, command, report), exitCode);

    QCOMPARE(bridges, 0); // bridged for the check only
    // An adapter still open must be left with RTS raised; after closing, its state does not
    // matter.
    QVERIFY(mat.rtsRaised() || !mat.isOpen());
    const QStringList rows = linesOf(command.file);
    const QStringList summary = linesOf(timingSummaryPath(command.file));
    // A failed run leaves neither file behind, not even the rows without their summary, and
    // reports exactly one error.
    if (exitCode != 0) {
        QVERIFY(rows.isEmpty() && summary.isEmpty());
        QCOMPARE(report.errors.size(), 1);
        return;
    }
    QCOMPARE(report.errors, QStringList());
    QCOMPARE(rows.size(), 21);
    // The count of five holds for an unseen change as well, because its empty cells keep their
    // commas.
    for (const QString& row : rows.mid(1))
        QCOMPARE(row.split(QLatin1Char(',')).size(), 5);
    QVERIFY2(summary.contains(QStringLiteral("Chip,\"Simulation\"")),
             qPrintable(summary.join(QLatin1Char('\n'))));
    QVERIFY(summary.contains(QStringLiteral("Adapter (Seriennummer),\"SIMULATION\"")));
    QVERIFY(summary.contains(QStringLiteral("Nicht gesehen,\"0\"")));
    QVERIFY(summary.contains(inAdapter ? QStringLiteral("Lesart,\"im Adapter getaktet\"")
                                       : QStringLiteral("Lesart,\"Modemstatus\"")));
}

QTEST_GUILESS_MAIN(TestTimingCheckCommand)
#include "test_timingcheckcommand.moc"
