/*
 * Puts a recorder through failures and then reads the databases directly to see what arrived. A
 * measurement goes into the local database first, or is held in memory while that is locked, and a
 * separate upload call sends the waiting ones to the server set with setServer. The tests with a
 * server therefore open the local database, set the server, record, upload and compare, in that
 * order. The tests share only a temporary folder, in which each names its own files. Two run only
 * with SQLite and two only with the PostgreSQL test server, while the change of server runs with
 * either.
 */
#include "historytestsupport.h"
#include "measurementrecorder.h"
#include "syncserver.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Keeping measurements through failures: a locked local database, a killed
// program, a club server that stops and starts again, and a server process
// that stops answering while its machine still does.
class TestMeasurementRecorder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString localFile(const char* name) const
    {
        return m_dir.filePath(QLatin1String(name) + QStringLiteral(".sqlite"));
    }
    // Returns -1 when the query fails, a count no test expects, so a failure cannot pass as an
    // empty table. The table name is joined into the text because SQL cannot bind an identifier.
    static int serverCount(HistoryDatabase& server, const QString& table)
    {
        QSqlQuery query(server.connection());
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private slots:
    void measurementHeldWhileLocalDatabaseIsLocked()
    {
        if (testingPostgres())
            QSKIP("the local database is SQLite");
        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(localFile("locked"))));
        MeasurementRecorder recorder(local);
        const MeasurementRecord first = sampleSeries(QUuid::createUuid(), QUuid(), 20);
        const MeasurementRecord second = sampleSeries(QUuid::createUuid(), QUuid(), 30);

        {
            // Another program holds the write lock.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            // A second connection to the same file, under its own name, competes with the recorder
            // for the lock as another program would.
            other.setDatabaseName(localFile("locked"));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

            QVERIFY(!recorder.record(first));
            QVERIFY2(recorder.lastError().contains(QStringLiteral("bleibt im Speicher")),
                     qPrintable(recorder.lastError()));
            QCOMPARE(recorder.heldCount(), 1);
            QVERIFY(!recorder.flush());
            QCOMPARE(recorder.heldCount(), 1);

            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            lock.finish();
            other.close();
        }
        // Qt wants a connection removed only after the QSqlDatabase and QSqlQuery objects using it
        // are gone, hence the block that ends just above.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        // The next measurement writes the held one first.
        QVERIFY2(recorder.record(second), qPrintable(recorder.lastError()));
        QCOMPARE(recorder.heldCount(), 0);
        QCOMPARE(*local.measurement(first.id), first);
        QCOMPARE(*local.measurement(second.id), second);
    }

    void killedRightAfterAMeasurementLosesNothing()
    {
        if (testingPostgres())
            QSKIP("the local database is SQLite");
        const QString file = localFile("killed");
        const QUuid id = QUuid::createUuid();
        QProcess writer;
        writer.start(qEnvironmentVariable("PLENVIK_CRASH_WRITER"),
                     {file, id.toString(QUuid::WithoutBraces)});
        QVERIFY(writer.waitForStarted());
        // The helper's first output is the signal that it may be killed, so the kill falls after
        // that line and not at some random moment before it.
        QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
        QCOMPARE(writer.readLine(), QByteArray("written\n"));
        writer.kill(); // SIGKILL: no destructor, no close of the database
        QVERIFY(writer.waitForFinished());
        // Had the helper ended by itself, its database could have been closed properly and the
        // test would show nothing.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        HistoryDatabase local;
        QVERIFY2(local.open(DatabaseTarget::sqlite(file)), qPrintable(local.lastError()));
        const std::optional<MeasurementRecord> back = local.measurement(id);
        QVERIFY2(back, qPrintable(local.lastError()));
        // The helper builds its record in a process of its own, so this holds only while
        // sampleSeries gives equal records for equal arguments and both sides use 1000.
        QVERIFY(*back == sampleSeries(id, QUuid(), 1000));
    }

    void changedServerGetsTheNextUploads()
    {
        // The club's server changes in the settings while the program runs:
        // the connection to the old one must not carry on.
        QString error;
        const DatabaseTarget first =
            freshTestDatabase(QStringLiteral("club_a"), m_dir.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const DatabaseTarget second =
            freshTestDatabase(QStringLiteral("club_b"), m_dir.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(localFile("moving-laptop"))));
        MeasurementRecorder recorder(local);
        const MeasurementRecord before = sampleSeries(QUuid::createUuid(), QUuid(), 3);
        const MeasurementRecord after = sampleSeries(QUuid::createUuid(), QUuid(), 4);

        recorder.setServer(first);
        QVERIFY(recorder.record(before));
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));
        // The upload before this has already connected to the first server, so the switch must
        // make the recorder leave that connection.
        recorder.setServer(second);
        QVERIFY(recorder.record(after));
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));
        QCOMPARE(recorder.waitingForServer(), 0);

        HistoryDatabase a;
        QVERIFY2(a.open(first), qPrintable(a.lastError()));
        // An empty queue does not tell where the measurements went, so both servers are read: one
        // row here means that the second did not land in the old database.
        QCOMPARE(serverCount(a, QStringLiteral("measurements")), 1);
        QVERIFY(*a.measurement(before.id) == before);
        a.close();
        HistoryDatabase b;
        QVERIFY2(b.open(second), qPrintable(b.lastError()));
        QCOMPARE(serverCount(b, QStringLiteral("measurements")), 1);
        const std::optional<MeasurementRecord> arrived = b.measurement(after.id);
        QVERIFY2(arrived, "the measurement went to the old server");
        QVERIFY(*arrived == after);
    }

    void serverStoppedAndStartedAgainGetsEveryMeasurementOnce()
    {
        if (!testingPostgres())
            QSKIP("needs the PostgreSQL test server");
        QString error;
        const DatabaseTarget serverTarget =
            freshTestDatabase(QStringLiteral("club"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(localFile("club-laptop"))));
        const Athlete athlete{QUuid::createUuid(), QStringLiteral("Lea Groß"), 2008, QString()};
        // The records below carry this athlete's id, and the upload has to bring the athlete to
        // the server as well, which is compared further down.
        QVERIFY(local.saveAthlete(athlete));
        MeasurementRecorder recorder(local);
        recorder.setServer(serverTarget);

        QList<MeasurementRecord> records;
        for (int i = 0; i < 4; ++i)
            records.append(sampleSeries(QUuid::createUuid(), athlete.id, 10 + i));

        QVERIFY(recorder.record(records[0]));
        // Uploading once before the stop makes the recorder meet the failure after a working
        // connection, not on its first attempt.
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));
        QCOMPARE(recorder.waitingForServer(), 0);

        QVERIFY(controlTestServer(QStringLiteral("stop")));
        for (int i = 1; i < 4; ++i) {
            // The local write never depends on the server.
            QVERIFY2(recorder.record(records[i]), qPrintable(recorder.lastError()));
            QVERIFY(!recorder.upload());
            QVERIFY(!recorder.lastError().isEmpty());
            // Each failed upload leaves its measurement queued, so the count grows 1, 2, 3 and one
            // upload after the restart clears it.
            QCOMPARE(recorder.waitingForServer(), i);
        }
        QVERIFY(controlTestServer(QStringLiteral("start")));
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));
        QCOMPARE(recorder.waitingForServer(), 0);
        // A second round sends nothing twice.
        QVERIFY(recorder.upload());

        HistoryDatabase server;
        QVERIFY2(server.open(serverTarget), qPrintable(server.lastError()));
        QCOMPARE(serverCount(server, QStringLiteral("measurements")), 4);
        // The jumps are counted too, 46 in all: a repeated send could keep four measurements and
        // still double their jumps.
        QCOMPARE(serverCount(server, QStringLiteral("jumps")), 10 + 11 + 12 + 13);
        for (const MeasurementRecord& record : records)
            QVERIFY(*server.measurement(record.id) == record);
        QCOMPARE(*server.athletes(), QList<Athlete>{athlete});

        // Sending a measurement that the server has already changes nothing.
        QVERIFY(server.writeMeasurement(records[2]));
        QCOMPARE(serverCount(server, QStringLiteral("measurements")), 4);

        // Athletes entered on another laptop come to this one.
        const Athlete elsewhere{QUuid::createUuid(), QStringLiteral("Mo"), std::nullopt, QString()};
        QVERIFY(SyncServer(server).apply(
            NewOperation(OperationKind::SaveAthlete, elsewhere.id, elsewhere), std::nullopt,
            std::nullopt));
        // Nothing waits to be sent here, yet the upload also fetches: the local list grows from
        // one athlete to two.
        QVERIFY(recorder.upload());
        QCOMPARE(local.athletes()->size(), 2);
    }

    void stalledServerProcessIsGivenUpAndSentToLater()
    {
        if (!testingPostgres())
            QSKIP("needs the PostgreSQL test server");
        QString error;
        DatabaseTarget serverTarget =
            freshTestDatabase(QStringLiteral("stalled"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Short enough for a test; the same 2 appears in the error text checked below.
        serverTarget.answerDeadlineSeconds = 2;
        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(localFile("stalled-laptop"))));
        MeasurementRecorder recorder(local);
        recorder.setServer(serverTarget);
        const MeasurementRecord first = sampleSeries(QUuid::createUuid(), QUuid(), 5);
        const MeasurementRecord second = sampleSeries(QUuid::createUuid(), QUuid(), 6);
        QVERIFY(recorder.record(first));
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));

        // The server process of this laptop's connection stops: the kernel
        // still acknowledges, so neither keepalives nor the server's own
        // statement timeout end the wait.
        QSqlQuery backend(recorder.openServer()->connection());
        QVERIFY(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next());
        // The id is that of the process serving the recorder's own connection, since the query
        // went through it. The signal reaches that process only if the server runs on this
        // machine.
        const pid_t process = pid_t(backend.value(0).toLongLong());
        backend.finish();
        QCOMPARE(::kill(process, SIGSTOP), 0);
        // A failing check returns from the function early; the guard still wakes the process,
        // which would otherwise stay stopped.
        auto resume = qScopeGuard([process] { ::kill(process, SIGCONT); });

        QVERIFY(recorder.record(second));
        QVERIFY(!recorder.upload());
        QCOMPARE(recorder.lastFailure(), ServerFailure::Stalled);
        QVERIFY2(recorder.lastError().contains(QStringLiteral("2 s lang nicht geantwortet")),
                 qPrintable(recorder.lastError()));
        QCOMPARE(recorder.waitingForServer(), 1);

        // The next attempt takes a new connection, served by another process.
        QVERIFY2(recorder.upload(), qPrintable(recorder.lastError()));
        // The first process is still stopped at this point, since the guard runs at the end of the
        // function, so the upload cannot have been served by it.
        QCOMPARE(recorder.waitingForServer(), 0);
        HistoryDatabase server;
        QVERIFY2(server.open(serverTarget), qPrintable(server.lastError()));
        QVERIFY(*server.measurement(second.id) == second);
    }
};

QTEST_GUILESS_MAIN(TestMeasurementRecorder)
#include "test_measurementrecorder.moc"
