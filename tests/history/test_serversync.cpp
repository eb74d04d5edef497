#include "historytestsupport.h"
#include "measurementrecorder.h"
#include "syncserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// Two laptops and one club server, as a club uses them: edits, deletions
// and merges made on either laptop, online or offline, end the same on the
// server and on both laptops.
namespace {

struct Laptop
{
    HistoryDatabase db;
    std::unique_ptr<MeasurementRecorder> recorder;
};

// What a database holds, in a form that compares: athletes by name (with
// birth year and note) and, per athlete name, the ids of its measurements.
struct Contents
{
    QStringList athletes;
    QMap<QString, QStringList> measurements;
    bool operator==(const Contents&) const = default;
};

QString describe(const Contents& contents)
{
    QString text = contents.athletes.join(QStringLiteral(", ")) + QStringLiteral(" | ");
    for (auto it = contents.measurements.begin(); it != contents.measurements.end(); ++it)
        text += QStringLiteral("%1: %2; ").arg(it.key()).arg(it.value().size());
    return text;
}

} // namespace

class TestServerSync : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DatabaseTarget m_server;
    Laptop m_a;
    Laptop m_b;
    int m_round = 0;

    void openLaptop(Laptop& laptop, const char* name)
    {
        laptop.recorder.reset();
        laptop.db.close();
        const QString file =
            m_dir.filePath(QStringLiteral("%1-%2.sqlite").arg(QLatin1String(name)).arg(m_round));
        QVERIFY2(laptop.db.open(DatabaseTarget::sqlite(file)), qPrintable(laptop.db.lastError()));
        laptop.recorder = std::make_unique<MeasurementRecorder>(laptop.db);
        laptop.recorder->setServer(m_server);
    }

    static bool sync(Laptop& laptop)
    {
        const bool done = laptop.recorder->upload();
        if (!done)
            qWarning("sync: %s", qPrintable(laptop.recorder->lastError()));
        return done;
    }

    static Athlete athlete(const char* name, std::optional<int> year = std::nullopt)
    {
        return {QUuid::createUuid(), QString::fromUtf8(name), year, QString()};
    }

    static MeasurementRecord jump(const QUuid& athlete)
    {
        MeasurementRecord record = NewMeasurementRecord(MeasurementKind::SingleJump);
        record.athleteId = athlete;
        record.flightTime = 0.5;
        record.height = 30.65625;
        return record;
    }

    static Contents contentsOf(HistoryDatabase& db)
    {
        Contents contents;
        const QList<Athlete> athletes = db.athletes().value_or(QList<Athlete>{});
        QList<QUuid> owners{QUuid()};
        QStringList names{QStringLiteral("(ohne)")};
        for (const Athlete& a : athletes) {
            contents.athletes.append(
                QStringLiteral("%1/%2/%3").arg(a.name).arg(a.birthYear.value_or(0)).arg(a.note));
            owners.append(a.id);
            names.append(a.name);
        }
        for (qsizetype i = 0; i < owners.size(); ++i) {
            QStringList ids;
            for (const MeasurementSummary& s :
                 db.summaries(owners[i]).value_or(QList<MeasurementSummary>{}))
                ids.append(s.id.toString());
            ids.sort();
            if (!ids.isEmpty())
                contents.measurements[names[i]] += ids;
        }
        return contents;
    }

    Contents serverContents()
    {
        HistoryDatabase server;
        if (!server.open(m_server))
            return {};
        return contentsOf(server);
    }

    // A copy of the server as a backup holds it, and putting it back.
    QString m_dump;
    bool dumpServer()
    {
        m_dump = m_dir.filePath(QStringLiteral("club-%1.dump").arg(m_round));
        if (!testingPostgres())
            return QFile::copy(m_server.sqliteFile, m_dump);
        return runPg(QStringLiteral("pg_dump"),
                     {QStringLiteral("-Fc"), QStringLiteral("-f"), m_dump, m_server.databaseName});
    }
    bool restoreServer()
    {
        // Every connection to the server is closed first, as the README says.
        m_a.recorder->setServer(m_server);
        m_b.recorder->setServer(m_server);
        if (!testingPostgres())
            return QFile::remove(m_server.sqliteFile) && QFile::copy(m_dump, m_server.sqliteFile);
        return runPg(QStringLiteral("dropdb"),
                     {QStringLiteral("--force"), m_server.databaseName}) &&
               runPg(QStringLiteral("createdb"), {m_server.databaseName}) &&
               runPg(QStringLiteral("pg_restore"),
                     {QStringLiteral("-d"), m_server.databaseName, m_dump});
    }
    bool runPg(const QString& program, QStringList arguments)
    {
        const QStringList folders = QDir(QStringLiteral("/usr/lib/postgresql"))
                                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (folders.isEmpty())
            return false;
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(folders.last());
        arguments.prepend(m_server.user);
        arguments.prepend(QStringLiteral("-U"));
        arguments.prepend(m_server.host);
        arguments.prepend(QStringLiteral("-h"));
        QProcess process;
        process.start(bin + program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
            return false;
        }
        return true;
    }

private slots:
    void init()
    {
        ++m_round;
        QString error;
        m_server = freshTestDatabase(QStringLiteral("club%1").arg(m_round), m_dir.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        openLaptop(m_a, "a");
        openLaptop(m_b, "b");
    }

    void cleanup()
    {
        for (Laptop* laptop : {&m_a, &m_b}) {
            laptop->recorder.reset();
            laptop->db.close();
        }
    }

    // The server applies an operation whole or not at all: one that fails
    // after it took its revision leaves neither the revision nor its id.
    void failedOperationLeavesNoRevision()
    {
        HistoryDatabase server;
        QVERIFY(server.open(m_server));
        const qint64 before = *SyncServer(server).revision();
        // Its athlete is neither on the server nor sent along: the insert fails.
        const MeasurementRecord orphan = jump(QUuid::createUuid());
        const SyncOperation operation = NewOperation(OperationKind::NewMeasurement, orphan.id);
        QVERIFY(!SyncServer(server).apply(operation, orphan, std::nullopt));
        QCOMPARE(*SyncServer(server).revision(), before);
        QCOMPARE(SyncServer(server).knows(operation.id.toString(QUuid::WithoutBraces), before + 1),
                 std::optional<bool>(false));
    }

    // A laptop whose network goes while it holds the revision counter (its
    // connection idle inside a transaction) holds the club only briefly: the
    // others are told it is busy, not unreachable, and the server ends the
    // idle connection by itself.
    void vanishedLaptopHoldsTheClubOnlyBriefly()
    {
        if (!testingPostgres())
            QSKIP("connections and locks of the club server");
        HistoryDatabase vanished;
        QVERIFY(vanished.open(m_server));
        QSqlQuery hold(vanished.connection());
        QVERIFY(vanished.connection().transaction());
        QVERIFY(hold.exec(QStringLiteral("UPDATE revision_counter SET revision = revision + 1")));

        QVERIFY(m_a.db.saveAthlete(athlete("Anna Berger"), true));
        QVERIFY(!m_a.recorder->upload());
        QCOMPARE(m_a.recorder->lastFailure(), ServerFailure::Busy);
        QCOMPARE(m_a.db.uploadQueueLength(), 1);
        // After the server's idle limit the change goes through.
        QTest::qWait((IdleInTransactionSeconds + 1) * 1000);
        QVERIFY2(m_a.recorder->upload(), qPrintable(m_a.recorder->lastError()));
        QCOMPARE(m_a.db.uploadQueueLength(), 0);
    }

    // Pulls take over only what is new, and never what this laptop deleted
    // or a merge names that it does not know.
    void pullsTakeOverWhatIsNew()
    {
        Athlete anna = athlete("Anna Berger");
        QVERIFY(m_a.db.saveAthlete(anna, true));
        const MeasurementRecord kept = jump(anna.id);
        const MeasurementRecord deleted = jump(anna.id);
        QVERIFY(m_a.recorder->record(kept) && m_a.recorder->record(deleted));
        QVERIFY(sync(m_a) && sync(m_b));
        QCOMPARE(m_b.recorder->lastPulled(), 3); // the athlete and her two measurements
        QVERIFY(sync(m_b));
        QCOMPARE(m_b.recorder->lastPulled(), 0);

        // B's deletion is refused by the server and set aside: the pull
        // must not bring the measurement back.
        QVERIFY(m_b.db.deleteMeasurement(deleted.id, true));
        const QList<SyncOperation> waiting = *m_b.db.pendingOperations();
        QCOMPARE(waiting.size(), 1);
        QVERIFY(m_b.db.setAside(waiting.first().id, QStringLiteral("abgelehnt")));
        QVERIFY(m_a.db.setInvalid(deleted.id, true, true));
        QVERIFY(sync(m_a) && sync(m_b));
        QVERIFY(!m_b.db.measurement(deleted.id));

        // A merge into an athlete this laptop has never seen: its
        // measurements stay here, without athlete, and the pull goes through.
        ServerChanges changes;
        changes.upTo = *m_b.db.syncedRevision(MeasurementRecorder::serverKey(m_server));
        changes.tombstones.append({anna.id, TombstoneKind::Athlete, QUuid::createUuid()});
        QVERIFY2(m_b.db.applyServerChanges(changes, QStringLiteral("elsewhere")),
                 qPrintable(m_b.db.lastError()));
        QCOMPARE(m_b.db.measurement(kept.id)->athleteId, QUuid());
    }

    // An edit of an athlete replaces its older save that still waits or was
    // set aside (the server needs only the newest row), but never one a
    // running send has picked up: the new save goes after that one. Steps:
    // "save NAME" (the athlete edited on A), "take" (a send picks up what
    // waits), "refuse" (that send has the oldest picked-up save refused).
    void editReplacesTheOlderSaveOfTheAthlete_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("waiting"); // the names A's waiting saves carry, in order

        QTest::newRow("set aside, then renamed")
            << QStringList{u"save Łucja"_s, u"take"_s, u"refuse"_s, u"save Lucja"_s}
            << QStringList{u"Lucja"_s};
        QTest::newRow("renamed twice before a send")
            << QStringList{u"save Anna"_s, u"save Anna B."_s, u"save Anna Berger"_s}
            << QStringList{u"Anna Berger"_s};
        QTest::newRow("picked up by a running send")
            << QStringList{u"save Anna"_s, u"take"_s, u"save Anna Berger"_s}
            << QStringList{u"Anna"_s, u"Anna Berger"_s};
        QTest::newRow("refused by the send that had it, renamed twice meanwhile")
            << QStringList{u"save Łucja"_s, u"take"_s, u"save Łucja N."_s, u"refuse"_s,
                           u"save Lucja N."_s}
            << QStringList{u"Lucja N."_s};
    }
    void editReplacesTheOlderSaveOfTheAthlete()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, waiting);

        Athlete athlete{QUuid::createUuid(), QString(), 2011, QString()};
        QList<QUuid> taken;
        for (const QString& step : steps) {
            if (step.startsWith(u"save "_s)) {
                athlete.name = step.mid(5);
                QVERIFY(m_a.db.saveAthlete(athlete, true));
            } else if (step == u"take"_s) {
                const std::optional<QList<SyncOperation>> picked = m_a.db.takeOperations();
                QVERIFY(picked);
                for (const SyncOperation& operation : *picked)
                    taken.append(operation.id);
            } else if (step == u"refuse"_s) {
                QVERIFY(m_a.db.setAside(taken.takeFirst(), u"invalid byte sequence (22021)"_s));
            }
        }
        QStringList names;
        const std::optional<QList<SyncOperation>> pending = m_a.db.pendingOperations();
        QVERIFY(pending);
        for (const SyncOperation& operation : *pending) {
            QCOMPARE(operation.kind, OperationKind::SaveAthlete);
            names.append(operation.athlete.name);
        }
        QCOMPARE(names, waiting);
        QCOMPARE(m_a.db.setAsideCount(), 0); // nothing left behind set aside for good

        // Sent in order: the server and the other laptop end with the newest row.
        QVERIFY(sync(m_a) && sync(m_b));
        QCOMPARE(serverContents().athletes, QStringList{athlete.name + u"/2011/"_s});
        QCOMPARE(contentsOf(m_b.db).athletes, QStringList{athlete.name + u"/2011/"_s});
        QCOMPARE(m_a.db.uploadQueueLength() + m_a.db.setAsideCount(), 0);
    }

    // The reason of an invalid measurement goes with the mark to the server
    // and on to the other laptop: given, changed there, and cleared by
    // making it valid. A re-evaluation on the other laptop, which has not
    // seen the new reason yet, leaves the reason as it is.
    void invalidReasonReachesTheOtherLaptop()
    {
        const Athlete anna = athlete("Anna Berger");
        QVERIFY(m_a.db.saveAthlete(anna, true));
        MeasurementRecord series = sampleSeries(QUuid::createUuid(), anna.id, 4);
        series.startedUtc = QDateTime::currentDateTimeUtc();
        QVERIFY(m_a.recorder->record(series));
        QVERIFY(sync(m_a) && sync(m_b));
        HistoryDatabase server;
        QVERIFY2(server.open(m_server), qPrintable(server.lastError()));
        auto state = [](HistoryDatabase& db, const QUuid& id) {
            const std::optional<MeasurementRecord> record = db.measurement(id);
            return record ? QStringLiteral("%1 %2")
                                .arg(record->invalid ? 1 : 0)
                                .arg(record->invalidReason)
                          : db.lastError();
        };

        const QString foot = QStringLiteral("Fuß übergetreten");
        QVERIFY(m_a.db.setInvalidReason(series.id, foot, true));
        QVERIFY(sync(m_a) && sync(m_b));
        QCOMPARE(state(server, series.id), QStringLiteral("1 ") + foot);
        QCOMPARE(state(m_b.db, series.id), QStringLiteral("1 ") + foot);
        // What "Verlauf" shows from the server.
        QCOMPARE(server.summaries(anna.id)->first().invalidReason, foot);

        // B changes it while A, not knowing that, evaluates the series again.
        QVERIFY(m_b.db.setInvalidReason(series.id, QStringLiteral("Zu früh gestartet"), true));
        MeasurementRecord again = *m_a.db.measurement(series.id);
        again.prellSerie += 20;
        again.jumps.removeLast();
        QVERIFY(m_a.db.replaceEvaluation(again, true));
        QVERIFY(sync(m_b) && sync(m_a) && sync(m_b));
        for (HistoryDatabase* db : {&server, &m_a.db, &m_b.db}) {
            QCOMPARE(state(*db, series.id), QStringLiteral("1 Zu früh gestartet"));
            QCOMPARE(db->measurement(series.id)->jumps.size(), 3);
        }

        // Valid again on A: the reason goes everywhere.
        QVERIFY(m_a.db.setInvalid(series.id, false, true));
        QVERIFY(sync(m_a) && sync(m_b));
        for (HistoryDatabase* db : {&server, &m_a.db, &m_b.db})
            QCOMPARE(state(*db, series.id), QStringLiteral("0 "));
    }

    // A doubtful try (its flight time 100,5 ms unsure) accepted on A while
    // B marks it invalid: both corrections count everywhere, and the
    // uncertainties arrive as measured.
    void acceptedDoubtfulTryReachesTheOtherLaptop()
    {
        MeasurementRecord jump = NewMeasurementRecord(MeasurementKind::SingleJump);
        jump.contactTime = 0.25;
        jump.flightTime = 0.5321;
        jump.height = 0.5321 * 0.5321 * 981.0 / 8.0;
        jump.contactUncertaintyNs = 48'211;
        jump.flightUncertaintyNs = 100'500'000;
        QVERIFY(m_a.recorder->record(jump));
        QVERIFY(sync(m_a) && sync(m_b));
        HistoryDatabase server;
        QVERIFY2(server.open(m_server), qPrintable(server.lastError()));
        QVERIFY(*server.measurement(jump.id) == jump);
        QVERIFY(*m_b.db.measurement(jump.id) == jump);

        QVERIFY(m_a.db.setDoubtAccepted(jump.id, true, true));
        QVERIFY(m_b.db.setInvalid(jump.id, true, true));
        QVERIFY(sync(m_b) && sync(m_a) && sync(m_b));
        for (HistoryDatabase* db : {&server, &m_a.db, &m_b.db}) {
            const std::optional<MeasurementRecord> back = db->measurement(jump.id);
            QVERIFY(back);
            QVERIFY(back->doubtAccepted);
            QVERIFY(back->invalid);
            QCOMPARE(back->flightUncertaintyNs, jump.flightUncertaintyNs);
            QCOMPARE(db->summaries(QUuid())->constFirst().worstUncertaintyNs, 100'500'000);
        }
    }

    // Each case works the two laptops, then both sync (A, B, A): the
    // server holds what the case expects, and both laptops show exactly
    // the server's rows.
    void laptopsEndWithTheServersRows_data()
    {
        QTest::addColumn<QString>("story");
        QTest::newRow("rename on A, then a measurement on B") << "rename";
        QTest::newRow("two edits: the last to arrive wins") << "last edit";
        QTest::newRow("deletion offline on A") << "offline deletion";
        QTest::newRow("server deletion, then A chooses the server again") << "chosen again";
        QTest::newRow("same name offline on both, merged") << "merge";
        QTest::newRow("merged into one without birth year and note") << "merge fills in";
        QTest::newRow("athlete deleted while B measured her") << "athlete deleted";
        QTest::newRow("server restored from a dump") << "restore";
        QTest::newRow("server restored, another laptop there first") << "restore, B first";
        QTest::newRow("an operation sent twice") << "twice";
        QTest::newRow("a measurement corrected on A and on B") << "corrected";
    }
    void laptopsEndWithTheServersRows()
    {
        QFETCH(QString, story);
        Athlete anna = athlete("Anna Berger", 2008);
        // What the server must hold in the end (names with their measurements).
        std::function<void(const Contents&)> expect;

        if (story == QLatin1String("rename")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            QVERIFY(sync(m_a) && sync(m_b));
            Athlete renamed = anna;
            renamed.name = QStringLiteral("Anna Berger-Schmidt");
            renamed.note = QStringLiteral("Knie links");
            QVERIFY(m_a.db.saveAthlete(renamed, true));
            QVERIFY(sync(m_a));
            // B still holds the old name when it measures her.
            const MeasurementRecord record = jump(anna.id);
            QVERIFY(m_b.recorder->record(record));
            QVERIFY(sync(m_b));
            QCOMPARE(m_b.db.athlete(anna.id)->name, renamed.name);
            expect = [=](const Contents& server) {
                QCOMPARE(server.athletes,
                         QStringList{QStringLiteral("Anna Berger-Schmidt/2008/Knie links")});
                QCOMPARE(server.measurements.value(renamed.name),
                         QStringList{record.id.toString()});
            };
        } else if (story == QLatin1String("last edit")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            QVERIFY(sync(m_a) && sync(m_b));
            Athlete onA = anna;
            onA.birthYear = 2007;
            Athlete onB = anna;
            onB.name = QStringLiteral("Anna Berg");
            QVERIFY(m_a.db.saveAthlete(onA, true) && m_b.db.saveAthlete(onB, true));
            QVERIFY(sync(m_a) && sync(m_b));
            expect = [=](const Contents& server) {
                QCOMPARE(server.athletes, QStringList{QStringLiteral("Anna Berg/2008/")});
            };
        } else if (story == QLatin1String("offline deletion")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            const MeasurementRecord gone = jump(anna.id);
            const MeasurementRecord kept = jump(anna.id);
            QVERIFY(m_a.recorder->record(gone) && m_a.recorder->record(kept));
            QVERIFY(sync(m_a) && sync(m_b));
            QCOMPARE(m_b.db.summaries(anna.id)->size(), 2);
            // Offline: the deletion waits in A's outbox.
            m_a.recorder->setServer(std::nullopt);
            QVERIFY(m_a.db.deleteMeasurement(gone.id, true));
            QCOMPARE(m_a.db.uploadQueueLength(), 1);
            m_a.recorder->setServer(m_server);
            expect = [=](const Contents& server) {
                QCOMPARE(server.measurements.value(anna.name), QStringList{kept.id.toString()});
            };
        } else if (story == QLatin1String("chosen again")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            const MeasurementRecord gone = jump(anna.id);
            QVERIFY(m_a.recorder->record(gone));
            QVERIFY(sync(m_a) && sync(m_b));
            QVERIFY(m_b.db.deleteMeasurement(gone.id, true));
            QVERIFY(sync(m_b));
            // A still holds it, and sends everything it holds to the server
            // chosen again: the tombstone keeps it deleted.
            QVERIFY(m_a.db.measurement(gone.id));
            QVERIFY(m_a.db.queueAllForUpload());
            expect = [=](const Contents& server) {
                QVERIFY(server.measurements.isEmpty());
                QCOMPARE(server.athletes.size(), 1);
            };
        } else if (story == QLatin1String("merge")) {
            // Both laptops offline create her, each with a measurement.
            const Athlete onB{QUuid::createUuid(), QStringLiteral("anna  berger"), std::nullopt,
                              QString()};
            QVERIFY(m_a.db.saveAthlete(anna, true) && m_b.db.saveAthlete(onB, true));
            const MeasurementRecord first = jump(anna.id);
            const MeasurementRecord second = jump(onB.id);
            QVERIFY(m_a.recorder->record(first) && m_b.recorder->record(second));
            QVERIFY(sync(m_a) && sync(m_b) && sync(m_a));
            QCOMPARE(m_a.db.athletes()->size(), 2);
            QVERIFY(m_a.db.mergeAthletes(onB.id, anna, true));
            QVERIFY(sync(m_a));
            // B, offline meanwhile, measures the merged-away athlete.
            const MeasurementRecord late = jump(onB.id);
            QVERIFY(m_b.recorder->record(late));
            expect = [=](const Contents& server) {
                QCOMPARE(server.athletes, QStringList{QStringLiteral("Anna Berger/2008/")});
                QStringList all{first.id.toString(), second.id.toString(), late.id.toString()};
                all.sort();
                QCOMPARE(server.measurements.value(anna.name), all);
            };
        } else if (story == QLatin1String("merge fills in")) {
            // A knows her by name only, B with birth year and note; A keeps
            // its own entry, which takes B's birth year and note.
            const Athlete onA = athlete("Dora Lind");
            Athlete onB = athlete("Dora Lind", 2007);
            onB.note = QStringLiteral("Linkes Knie");
            QVERIFY(m_a.db.saveAthlete(onA, true) && m_b.db.saveAthlete(onB, true));
            const MeasurementRecord first = jump(onA.id);
            const MeasurementRecord second = jump(onB.id);
            QVERIFY(m_a.recorder->record(first) && m_b.recorder->record(second));
            QVERIFY(sync(m_a) && sync(m_b) && sync(m_a));
            QVERIFY(m_a.db.mergeAthletes(onB.id, onA, true));
            QVERIFY(sync(m_a));
            expect = [=](const Contents& server) {
                QCOMPARE(server.athletes,
                         QStringList{QStringLiteral("Dora Lind/2007/Linkes Knie")});
                QStringList all{first.id.toString(), second.id.toString()};
                all.sort();
                QCOMPARE(server.measurements.value(onA.name), all);
            };
        } else if (story == QLatin1String("athlete deleted")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            QVERIFY(m_a.recorder->record(jump(anna.id)) && m_a.recorder->record(jump(anna.id)));
            QVERIFY(sync(m_a) && sync(m_b));
            QCOMPARE(m_a.db.measurementCount(anna.id), 2);
            QVERIFY(m_a.db.deleteAthlete(anna.id, true));
            // B measures her before it hears of the deletion: kept, without athlete.
            const MeasurementRecord late = jump(anna.id);
            QVERIFY(m_b.recorder->record(late));
            QVERIFY(sync(m_a));
            expect = [=](const Contents& server) {
                QVERIFY(server.athletes.isEmpty());
                QCOMPARE(server.measurements.value(QStringLiteral("(ohne)")),
                         QStringList{late.id.toString()});
            };
        } else if (story == QLatin1String("restore")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            const MeasurementRecord early = jump(anna.id);
            const MeasurementRecord deletedBefore = jump(anna.id);
            QVERIFY(m_a.recorder->record(early) && m_a.recorder->record(deletedBefore));
            QVERIFY(sync(m_a));
            QVERIFY(m_a.db.deleteMeasurement(deletedBefore.id, true));
            QVERIFY(sync(m_a));
            // B has been away since before that deletion: it still holds it.
            QVERIFY(m_b.db.saveAthlete(anna) && m_b.db.writeMeasurement(deletedBefore));
            QVERIFY(dumpServer());
            // After the dump: a new measurement, and a deletion.
            const MeasurementRecord later = jump(anna.id);
            QVERIFY(m_a.recorder->record(later));
            QVERIFY(m_a.db.deleteMeasurement(early.id, true));
            QVERIFY(sync(m_a));
            QVERIFY(restoreServer());
            QVERIFY(m_b.db.queueAllForUpload());
            QVERIFY(sync(m_a));
            QVERIFY(m_a.recorder->restoredServerNoticed());
            expect = [=](const Contents& server) {
                QCOMPARE(server.measurements.value(anna.name), QStringList{later.id.toString()});
            };
        } else if (story == QLatin1String("restore, B first")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            const MeasurementRecord early = jump(anna.id);
            QVERIFY(m_a.recorder->record(early));
            QVERIFY(sync(m_a) && sync(m_b));
            QVERIFY(dumpServer());
            const MeasurementRecord later = jump(anna.id);
            QVERIFY(m_a.recorder->record(later));
            QVERIFY(sync(m_a));
            QVERIFY(restoreServer());
            // B comes first and takes the restored server's counter past
            // what A has seen: A must notice all the same.
            const Athlete ben = athlete("Ben Graf");
            QVERIFY(m_b.db.saveAthlete(ben, true));
            QVERIFY(m_b.recorder->record(jump(ben.id)) && m_b.recorder->record(jump(ben.id)));
            QVERIFY(sync(m_b));
            QVERIFY(sync(m_a));
            QVERIFY(m_a.recorder->restoredServerNoticed());
            expect = [=](const Contents& server) {
                QStringList annas = server.measurements.value(anna.name);
                annas.sort();
                QStringList both{early.id.toString(), later.id.toString()};
                both.sort();
                QCOMPARE(annas, both);
                QCOMPARE(server.measurements.value(ben.name).size(), 2);
            };
        } else if (story == QLatin1String("twice")) {
            QVERIFY(m_a.db.saveAthlete(anna, true));
            QVERIFY(sync(m_a));
            const MeasurementRecord record = jump(anna.id);
            QVERIFY(m_a.recorder->record(record));
            QVERIFY(sync(m_a));
            // The server applied the deletion, but its answer was lost: the
            // operation is still in A's outbox. B meanwhile sends the
            // measurement again, which the tombstone refuses.
            QVERIFY(m_a.db.deleteMeasurement(record.id, true));
            const std::optional<QList<SyncOperation>> outbox = m_a.db.pendingOperations();
            QCOMPARE(outbox->size(), 1);
            HistoryDatabase server;
            QVERIFY(server.open(m_server));
            QVERIFY(SyncServer(server).apply(outbox->first(), std::nullopt, std::nullopt));
            const qint64 revision = *SyncServer(server).revision();
            QVERIFY(SyncServer(server).apply(outbox->first(), std::nullopt, std::nullopt));
            QCOMPARE(*SyncServer(server).revision(), revision);
            QVERIFY(m_b.db.saveAthlete(anna) && m_b.db.writeMeasurement(record, true));
            expect = [=](const Contents& server) { QVERIFY(server.measurements.isEmpty()); };

        } else if (story == QLatin1String("corrected")) {
            const Athlete ben = athlete("Ben Graf");
            QVERIFY(m_a.db.saveAthlete(anna, true) && m_a.db.saveAthlete(ben, true));
            const MeasurementRecord record = jump(anna.id);
            QVERIFY(m_a.recorder->record(record));
            QVERIFY(sync(m_a) && sync(m_b));
            // A moves it to Ben; B, not yet knowing that, moves it back
            // later: the correction that reaches the server last wins.
            auto move = [](HistoryDatabase& db, const QUuid& id, const QUuid& to) {
                QSqlQuery query(db.connection());
                return db.connection().transaction() &&
                       query.exec(QStringLiteral("UPDATE measurements SET athlete_id = '%1'"
                                                 " WHERE id = '%2'")
                                      .arg(to.toString(QUuid::WithoutBraces),
                                           id.toString(QUuid::WithoutBraces))) &&
                       db.queueMeasurementUpdate(id) && db.connection().commit();
            };
            QVERIFY(move(m_a.db, record.id, ben.id));
            QVERIFY(sync(m_a));
            QVERIFY(move(m_b.db, record.id, anna.id));
            QVERIFY(move(m_b.db, record.id, ben.id));
            QCOMPARE(m_b.db.uploadQueueLength(), 1);
            expect = [=](const Contents& server) {
                QCOMPARE(server.measurements.value(ben.name), QStringList{record.id.toString()});
                QVERIFY(!server.measurements.contains(anna.name));
            };
        }

        QVERIFY(sync(m_a));
        QVERIFY(sync(m_b));
        QVERIFY(sync(m_a));
        QCOMPARE(m_a.db.uploadQueueLength(), 0);
        QCOMPARE(m_b.db.uploadQueueLength(), 0);
        const Contents server = serverContents();
        expect(server);
        if (QTest::currentTestFailed())
            return;
        const Contents a = contentsOf(m_a.db);
        const Contents b = contentsOf(m_b.db);
        QVERIFY2(a == server, qPrintable(describe(a) + QStringLiteral(" ≠ ") + describe(server)));
        QVERIFY2(b == server, qPrintable(describe(b) + QStringLiteral(" ≠ ") + describe(server)));
    }
};

QTEST_GUILESS_MAIN(TestServerSync)
#include "test_serversync.moc"
