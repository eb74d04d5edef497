#include "databasefiles.h"
#include "historytestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Which of the laptop's files serves which club server, and what a file
// sends when it takes up work with a server: rows of one server never go
// to another, and a server chosen anew gets what was measured meanwhile.
class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    const QString A = QStringLiteral("plenvik@halle.local:5432/verein");
    const QString B = QStringLiteral("gast@192.168.1.5:5432/andere verein");

    QString home(const char* name) const
    {
        return m_dir.filePath(QLatin1String(name) + QStringLiteral("/verlauf.sqlite"));
    }
    static int outbox(HistoryDatabase& database)
    {
        const std::optional<QList<SyncOperation>> waiting = database.pendingOperations();
        return waiting ? int(waiting->size()) : -1;
    }
    // A database holding an athlete and two measurements of her.
    static bool fill(HistoryDatabase& database, Athlete* athlete = nullptr)
    {
        const Athlete lea{QUuid::createUuid(), QStringLiteral("Lea Groß"), 2008, QString()};
        if (athlete)
            *athlete = lea;
        return database.saveAthlete(lea) &&
               database.writeMeasurement(sampleSeries(QUuid::createUuid(), lea.id, 3)) &&
               database.writeMeasurement(sampleSeries(QUuid::createUuid(), lea.id, 4));
    }

private slots:
    void init()
    {
        if (testingPostgres())
            QSKIP("the laptop's files are SQLite");
    }

    void eachServerHasAFileOfItsOwn()
    {
        const DatabaseFiles files(home("own"));
        QString error;
        // A laptop that never had a server: the first server gets its file.
        QCOMPARE(files.fileFor(A, &error).value_or(error), files.home());
        QCOMPARE(files.fileWithoutServer(QString()), files.home());
        {
            HistoryDatabase first;
            QVERIFY(first.open(DatabaseTarget::sqlite(files.home())));
            bool queued = false;
            QVERIFY2(DatabaseFiles::takeUp(first, A, &queued, &error), qPrintable(error));
        }
        QCOMPARE(files.fileFor(A, &error).value_or(error), files.home());
        const std::optional<QString> ofB = files.fileFor(B, &error);
        QVERIFY2(ofB, qPrintable(error));
        QCOMPARE(*ofB, files.ownFileOf(B));
        QVERIFY(*ofB != files.home());
        QCOMPARE(QFileInfo(*ofB).absolutePath(), QFileInfo(files.home()).absolutePath());
        QVERIFY2(QFileInfo(*ofB).fileName().startsWith(QStringLiteral("verlauf-gast_192.168.1.5_")),
                 qPrintable(*ofB));
        QVERIFY(files.ownFileOf(A) != files.ownFileOf(B));
        // Working alone, the file of the server the settings still name.
        QCOMPARE(files.fileWithoutServer(B), files.home()); // B has no file yet
        {
            HistoryDatabase second;
            QVERIFY(second.open(DatabaseTarget::sqlite(*ofB)));
            bool queued = false;
            QVERIFY2(DatabaseFiles::takeUp(second, B, &queued, &error), qPrintable(error));
        }
        QCOMPARE(files.fileFor(B, &error).value_or(error), *ofB);
        QCOMPARE(files.fileWithoutServer(B), *ofB);
        QCOMPARE(files.fileWithoutServer(A), files.home());
    }

    // Each row: what the file last worked with, then the server taken up;
    // whether everything is queued for it.
    void takingUpQueuesWhatTheServerMayLack_data()
    {
        QTest::addColumn<QStringList>("before"); // servers taken up before, in order ("" alone)
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("queued");

        QTest::newRow("first server of a laptop that measured alone") << QStringList{} << A << true;
        QTest::newRow("the same server again") << QStringList{A} << A << false;
        QTest::newRow("back from working alone") << QStringList{A, QString()} << A << true;
        QTest::newRow("working alone queues nothing") << QStringList{A} << QString() << false;
    }

    void takingUpQueuesWhatTheServerMayLack()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, server);
        QFETCH(bool, queued);
        HistoryDatabase database;
        QVERIFY(database.open(DatabaseTarget::sqlite(home(QTest::currentDataTag()))));
        QVERIFY(fill(database));
        QString error;
        bool ignored = false;
        for (const QString& earlier : before) {
            QVERIFY2(DatabaseFiles::takeUp(database, earlier, &ignored, &error), qPrintable(error));
            // As if sent: the server has them.
            const std::optional<QList<SyncOperation>> sent = database.pendingOperations();
            QVERIFY(sent);
            QList<QUuid> ids;
            for (const SyncOperation& operation : *sent)
                ids.append(operation.id);
            QVERIFY(database.removeOperations(ids));
        }
        bool queuedNow = !queued;
        QVERIFY2(DatabaseFiles::takeUp(database, server, &queuedNow, &error), qPrintable(error));
        QCOMPARE(queuedNow, queued);
        QCOMPARE(outbox(database), queued ? 3 : 0); // the athlete and both measurements
    }

    void fileOfAnOlderVersionStaysWithItsServer()
    {
        HistoryDatabase database;
        QVERIFY(database.open(DatabaseTarget::sqlite(home("older"))));
        QVERIFY(fill(database));
        // Synced with A by a version that did not note the server in use.
        QVERIFY(database.setSyncedRevision(A, 17));
        QString error;
        bool queued = true;
        QVERIFY2(DatabaseFiles::takeUp(database, A, &queued, &error), qPrintable(error));
        QVERIFY(!queued);
        QCOMPARE(outbox(database), 0);
        QCOMPARE(DatabaseFiles(home("older")).fileFor(B, &error).value_or(error),
                 DatabaseFiles(home("older")).ownFileOf(B));
    }

    void aCopyForAnotherServerLeavesTheOldServerBehind()
    {
        HistoryDatabase database;
        QVERIFY(database.open(DatabaseTarget::sqlite(home("copy"))));
        Athlete lea;
        QVERIFY(fill(database, &lea));
        QString error;
        bool queued = false;
        QVERIFY2(DatabaseFiles::takeUp(database, A, &queued, &error), qPrintable(error));
        QVERIFY(database.setSyncedRevision(A, 40, QStringLiteral("op")));
        const Athlete gone{QUuid::createUuid(), QStringLiteral("Mo"), std::nullopt, QString()};
        QVERIFY(database.saveAthlete(gone));
        QVERIFY(database.deleteAthlete(gone.id, true));

        const QString copyFile = DatabaseFiles(home("copy")).ownFileOf(B);
        QVERIFY2(DatabaseFiles::copyRowsTo(database, copyFile, &error), qPrintable(error));
        HistoryDatabase copy;
        QVERIFY(copy.open(DatabaseTarget::sqlite(copyFile)));
        QCOMPARE(*copy.athletes(), QList<Athlete>{lea});
        QCOMPARE(copy.summaries(lea.id)->size(), 2);
        QCOMPARE(*DatabaseFiles::serversOf(copy), QStringList{});
        QCOMPARE(outbox(copy), 0);
        QVERIFY(!copy.mergedInto(gone.id)); // A's deletion stays with A
        // The new server gets every row, as new.
        QVERIFY2(DatabaseFiles::takeUp(copy, B, &queued, &error), qPrintable(error));
        QVERIFY(queued);
        QCOMPARE(outbox(copy), 3);
        const std::optional<QList<SyncOperation>> queuedForB = copy.pendingOperations();
        QVERIFY(queuedForB);
        for (const SyncOperation& operation : *queuedForB)
            QVERIFY(operation.kind == OperationKind::AddAthlete ||
                    operation.kind == OperationKind::NewMeasurement);
        // The original keeps what it knows of A.
        QCOMPARE(*DatabaseFiles::serversOf(database), QStringList{A});
        QCOMPARE(*database.syncedRevision(A), 40);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "test_databasefiles.moc"
