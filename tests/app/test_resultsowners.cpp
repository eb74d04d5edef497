// The results shown when the chosen athlete is merged or deleted on another
// laptop and the pull brings that a moment later, against the throw-away
// PostgreSQL server: the results stay, under the athlete kept after a
// merge, or without athlete after a deletion, which is said once (never
// while a measurement runs).
#include "appsettings.h"
#include "athletedisplaycontroller.h"
#include "historycontroller.h"
#include "historytestsupport.h"
#include "mataccess.h"
#include "scriptedftbackend.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedtime.h"
#include "singlejumppage.h"
#include "syncserver.h"
#include "tformmain.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the other laptop does to Lena, and when it reaches the server:
// before this laptop's measurement arrives there, after it, or while this
// laptop measures.
enum class Elsewhere
{
    MergeBefore,
    MergeAfter,
    DeleteBefore,
    DeleteAfter,
    DeleteWhileMeasuring,
};

// What this laptop measures in a row of the table. It also decides which page is checked
// afterwards; Nothing is checked on the single jump page, which must still show its placeholder.
enum class Measured
{
    Nothing,
    SingleJump,
    Series,
};

// The main window over a scripted adapter and simulated time, its history
// synced with the test server.
struct Rig
{
    // The INI file goes into the current directory, which init() has set to a fresh folder. The
    // inner block closes the file, and so flushes it, before the main window is built. The
    // history's file name and retry times are set before show().
    explicit Rig(const DatabaseTarget& server)
    {
        backend.devices = {ScriptedFtBackend::device("FT1", "DAXO - USB <-> Matte", 0x11)};
        mat.setClock(counter);
        {
            QFile ini(QStringLiteral("Plenvik.INI"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(QStringLiteral("[Datenbank]\r\nModus=Server\r\nHost=%1\r\nPort=%2\r\n"
                                         "Name=%3\r\nBenutzer=%4\r\n")
                              .arg(server.host)
                              .arg(server.port)
                              .arg(server.databaseName, server.user)
                              .toUtf8());
        }
        window =
            std::make_unique<TFormMain>(settings, mat, stopwatch, wait, store, statistics, report);
        window->history()->databaseFile = QDir::current().filePath(QStringLiteral("v.sqlite"));
        window->history()->firstRetryMs = 300;
        window->history()->longestRetryMs = 1200;
        finished =
            std::make_unique<QSignalSpy>(window->history(), &HistoryController::uploadFinished);
        window->show();
    }

    HistoryController& history() { return *window->history(); }
    // Asks for a send and pull, and waits until it has answered.
    bool synced()
    {
        // Counting from here leaves out the signals of earlier uploads. The signal alone is not
        // enough, as uploading() may still be true when it comes, hence the second wait. The
        // result is false if either wait takes longer than 30 s.
        const qsizetype before = finished->count();
        history().upload();
        return QTest::qWaitFor([&] { return finished->count() > before; }, 30000) &&
               QTest::qWaitFor([&] { return !history().uploading(); }, 30000);
    }
    // A single jump measured on the page: 300 ms contact, 500 ms flight.
    void jump()
    {
        // The contacts are planned from 10 ms after the present simulated time, so they still lie
        // ahead when the measurement starts. With the clock at 2000 ms the mat is pressed at 2010,
        // left at 2310 and pressed again at 2810. All of this has to be planned before the click,
        // because the caller reads the result as soon as jump() returns.
        const double t = time.nowNs() / 1e6 + 10;
        matAt(t, true);
        matAt(t + 300, false);
        matAt(t + 800, true);
        window->TabSheetEinzel->BitBtnStartEinzel->click();
    }
    // A series of two jumps, stopped in the air after the third contact;
    // `meanwhile` runs while it measures.
    void series(const std::function<void()>& meanwhile = {})
    {
        // Contacts last from 100 to 300, 700 to 950 and 1350 to 1550 ms after t. The two gaps
        // between them are flights of 400 ms each, which make the two jumps the test expects in
        // SeriesCount.
        const double t = time.nowNs() / 1e6 + 10;
        matAt(t + 100, true);
        matAt(t + 300, false);
        matAt(t + 700, true);
        matAt(t + 950, false);
        matAt(t + 1350, true);
        matAt(t + 1550, false);
        // At 1000 ms the second flight has begun (950 to 1350 ms), so the callback falls in the
        // middle of the series.
        if (meanwhile)
            time.at(msToNs(t + 1000), meanwhile);
        SeriesPage* page = window->TabSheetSerie;
        auto* stop = page->findChild<QPushButton*>(QStringLiteral("BitBtnStopSerie"));
        // Stop is planned before Start is clicked, since the test reads the finished series right
        // after this method returns. At 2000 ms the mat has been free since 1550 ms, so the series
        // ends in the air.
        time.at(msToNs(t + 2000), [stop] { stop->click(); });
        page->findChild<QPushButton*>(QStringLiteral("BitBtnStartSerie"))->click();
    }
    void matAt(double ms, bool pressed)
    {
        // The change is only queued here and takes effect when simulated time reaches it. The time
        // is absolute, not counted from now, so callers add their own start t.
        time.at(msToNs(ms), [this, pressed] { backend.modemStatus = pressed ? 0x10 : 0; });
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top. The counter and the wait refer to time, the mat to backend and report, and
    // the window is given most of them, so it has to go before they do.
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait{time};
    ScriptedFtBackend backend;
    RecordingReport report;
    MatAccess mat{backend, report};
    AppSettings settings;
    SeriesStore store;
    SeriesStatistics statistics;
    std::unique_ptr<TFormMain> window;
    std::unique_ptr<QSignalSpy> finished;
};

// The other laptop's operations, applied on the server as it sends them.
QString applyElsewhere(const DatabaseTarget& server, const QList<SyncOperation>& operations)
{
    // Works over a connection of its own, so the change reaches the server without passing through
    // this laptop's history, which learns of it only by a pull. An empty string means success;
    // otherwise the work stops at the first operation that fails and its error is returned.
    HistoryDatabase club;
    if (!club.open(server))
        return club.lastError();
    SyncServer sync(club);
    for (const SyncOperation& operation : operations)
        if (!sync.apply(operation, std::nullopt, std::nullopt))
            return sync.lastError();
    return QString();
}

} // namespace

// QTest::addColumn and QFETCH need both enums as metatypes. The macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Elsewhere)
Q_DECLARE_METATYPE(Measured)

class TestResultsOwners : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    // Goes up with each table row, because QtTest calls init() before every one. Each row thus
    // gets a folder of its own, with its own Plenvik.INI and v.sqlite, and finds nothing left by
    // the row before.
    int m_round = 0;

private slots:
    void initTestCase()
    {
        // Test mode turns QStandardPaths to separate test locations, away from the user's own
        // files. PGPASSFILE names a file that is not there, so libpq does not pick up passwords
        // from the user's password file.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("PGPASSFILE", QFile::encodeName(m_dir.filePath(QStringLiteral("no-pgpass"))));
    }
    void init()
    {
        if (!testingPostgres())
            QSKIP("needs the PostgreSQL test server");
        m_oldDir = QDir::currentPath();
        const QString folder = m_dir.filePath(QString::number(++m_round));
        QVERIFY(QDir().mkpath(folder) && QDir::setCurrent(folder));
    }
    void cleanup() { QDir::setCurrent(m_oldDir); }

    void resultsStayWhenTheAthleteGoesElsewhere_data()
    {
        QTest::addColumn<Elsewhere>("elsewhere");
        QTest::addColumn<Measured>("measured");
        QTest::addColumn<QString>("owner"); // the results' owner shown ("Ergebnisse: …")
        // Name of the athlete still chosen after the pull; empty when the deletion leaves none.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("said"); // empty: nothing

        const QString kept = u"Lena Vogt-Hahn"_s;
        QTest::newRow("merged before the jump arrived: it follows to the athlete kept")
            << Elsewhere::MergeBefore << Measured::SingleJump << u"Ergebnisse: "_s + kept << kept
            << QString();
        QTest::newRow("merged after the series arrived: it follows to the athlete kept")
            << Elsewhere::MergeAfter << Measured::Series << u"Ergebnisse: "_s + kept << kept
            << QString();
        QTest::newRow("deleted before the jump arrived: kept without athlete")
            << Elsewhere::DeleteBefore << Measured::SingleJump << u"Ergebnisse"_s << QString()
            << u"„Lena Vogt“ wurde an einem anderen Rechner gelöscht; die Messung ist ohne "
               u"Athlet gespeichert."_s;
        // Differs from the row above in what the deletion lists: here the jump was synced first,
        // so its id is in the operation and it goes with the athlete. There the list is empty, and
        // the jump stays without athlete.
        QTest::newRow("deleted with the jump the other laptop had")
            << Elsewhere::DeleteAfter << Measured::SingleJump << u"Ergebnisse"_s << QString()
            << u"„Lena Vogt“ wurde an einem anderen Rechner mit seinen Messungen gelöscht; die "
               u"angezeigten Ergebnisse sind nicht mehr gespeichert."_s;
        QTest::newRow("deleted, nothing of hers shown")
            << Elsewhere::DeleteAfter << Measured::Nothing << u"Ergebnisse"_s << QString()
            << u"„Lena Vogt“ wurde an einem anderen Rechner gelöscht."_s;
        // The owner is empty because the label on the series page shows nothing without an
        // athlete, while the group box on the single jump page falls back to "Ergebnisse".
        QTest::newRow("deleted while her series runs: said once it has ended")
            << Elsewhere::DeleteWhileMeasuring << Measured::Series << QString() << QString()
            << u"„Lena Vogt“ wurde an einem anderen Rechner gelöscht; die Messung ist ohne "
               u"Athlet gespeichert."_s;
    }

    void resultsStayWhenTheAthleteGoesElsewhere()
    {
        QFETCH(Elsewhere, elsewhere);
        QFETCH(Measured, measured);
        QFETCH(QString, owner);
        QFETCH(QString, chosen);
        QFETCH(QString, said);

        QString error;
        const DatabaseTarget server =
            freshTestDatabase(QStringLiteral("club_results"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Rig rig(server);
        QTRY_VERIFY(rig.history().local().isOpen());
        const Athlete lena{QUuid::createUuid(), u"Lena Vogt"_s, 2010, QString()};
        const Athlete keptAthlete{QUuid::createUuid(), u"Lena Vogt-Hahn"_s, 2010, QString()};
        // Lena has to be on the server before anything is done to her there, so she is saved and
        // synced first and only then chosen.
        QVERIFY(rig.history().local().saveAthlete(lena, true));
        QVERIFY(rig.synced());
        rig.history().setAthlete(lena);

        const SyncOperation merge =
            NewOperation(OperationKind::MergeAthletes, lena.id, keptAthlete);
        // The athlete to be kept comes first, because the merge after it refers to her.
        const QList<SyncOperation> merging{
            NewOperation(OperationKind::AddAthlete, keptAthlete.id, keptAthlete), merge};
        // Not const, since the cases where the other laptop acts after the measurement add the
        // measurement ids below.
        SyncOperation deletion = NewOperation(OperationKind::DeleteAthlete, lena.id);
        const bool merges =
            elsewhere == Elsewhere::MergeBefore || elsewhere == Elsewhere::MergeAfter;
        // In the Before cases the server changes now, with no sync asked for until the measurement
        // is over, so this laptop measures with Lena still chosen.
        if (elsewhere == Elsewhere::MergeBefore || elsewhere == Elsewhere::DeleteBefore)
            QCOMPARE(applyElsewhere(server, merges ? merging : QList<SyncOperation>{deletion}),
                     QString());

        // Stays -1 if the callback did not run, or if the deletion or the sync in it failed. The
        // later comparison with 0 therefore also proves that the pull came during the series.
        int saidWhileMeasuring = -1;
        QString shownBefore;
        switch (measured) {
        case Measured::Nothing:
            break;
        case Measured::SingleJump:
            rig.jump();
            shownBefore = rig.window->TabSheetEinzel->LblHoeheEinzel->text();
            // Shows that the jump was really measured; otherwise comparing the label with
            // shownBefore at the end would prove nothing.
            QVERIFY(shownBefore != u"---- [cm]"_s);
            break;
        case Measured::Series:
            if (elsewhere == Elsewhere::DeleteWhileMeasuring) {
                rig.series([&] {
                    if (applyElsewhere(server, {deletion}).isEmpty() && rig.synced())
                        saidWhileMeasuring = int(rig.report.messages.size());
                });
            } else {
                rig.series();
            }
            QCOMPARE(rig.store.SeriesCount, 2);
            break;
        }
        // Lets an upload that is still under way end before the other laptop acts or the next sync
        // is asked for.
        QVERIFY(QTest::qWaitFor([&] { return !rig.history().uploading(); }, 30000));
        if (elsewhere == Elsewhere::MergeAfter || elsewhere == Elsewhere::DeleteAfter) {
            // The other laptop saw what this one measured before it acted.
            QVERIFY(rig.synced());
            const std::optional<QList<MeasurementSummary>> hers =
                rig.history().local().summaries(lena.id);
            // A missing value fails the test, while an empty list is fine: it is what the row
            // without a measurement gets. In the merge row the ids are collected too but not sent.
            QVERIFY(hers);
            for (const MeasurementSummary& summary : *hers)
                deletion.measurements.append(summary.id);
            QCOMPARE(applyElsewhere(server, merges ? merging : QList<SyncOperation>{deletion}),
                     QString());
        }
        // This pull brings the other laptop's change here in all rows but the one that already
        // pulled it during the series.
        QVERIFY(rig.synced());

        QCOMPARE(rig.history().athlete() ? rig.history().athlete()->name : QString(), chosen);
        QCOMPARE(rig.history().athleteText(), u"Athlet: "_s + (chosen.isEmpty() ? u"–"_s : chosen));
        // The results shown stay, named after their athlete now.
        if (measured == Measured::Series) {
            QCOMPARE(rig.store.SeriesCount, 2);
            auto* seriesOwner =
                rig.window->TabSheetSerie->findChild<QLabel*>(QStringLiteral("LblSerieAthlet"));
            QCOMPARE(seriesOwner->text(), owner);
        } else {
            // An empty shownBefore means that nothing was measured, so the placeholder has to be
            // there still.
            QCOMPARE(rig.window->TabSheetEinzel->LblHoeheEinzel->text(),
                     shownBefore.isEmpty() ? u"---- [cm]"_s : shownBefore);
            QCOMPARE(rig.window->TabSheetEinzel->GroupBox1->title(), owner);
        }
        const DisplayReading& reading = rig.window->athleteDisplay()->reading();
        // The athlete display must keep its result as well; it is waiting only in the row where
        // nothing was measured.
        QCOMPARE(reading.mode, measured == Measured::SingleJump ? DisplayReading::Mode::SingleJump
                               : measured == Measured::Series   ? DisplayReading::Mode::SeriesDone
                                                                : DisplayReading::Mode::Waiting);
        QCOMPARE(reading.athlete, chosen);

        // Said once, and not while the series ran.
        if (elsewhere == Elsewhere::DeleteWhileMeasuring)
            QCOMPARE(saidWhileMeasuring, 0);
        const QStringList expected = said.isEmpty() ? QStringList{} : QStringList{said};
        // The message may come a little after the sync, so this waits for it. The comparison after
        // one more sync shows that it is not repeated. In the merge rows the expected list is
        // empty and this line can pass at once, so there the later comparison carries the weight.
        QTRY_COMPARE(rig.report.messages, expected);
        QVERIFY(rig.synced());
        QCOMPARE(rig.report.messages, expected);
        QVERIFY2(rig.report.errors.isEmpty(), qPrintable(rig.report.errors.join(u'\n')));
    }
};

QTEST_MAIN(TestResultsOwners)
#include "test_resultsowners.moc"
