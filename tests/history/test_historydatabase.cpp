/*
 * Exercises HistoryDatabase from outside against whichever server the test run selects. A test
 * asks fresh() for a target, opens a HistoryDatabase on it, writes records through its methods and
 * then checks the result in two ways: through the reading methods and through count(), which sends
 * plain SQL over the same connection. Where the class itself would get in the way, as with an old
 * or too new schema or a second writer, rawConnection() reaches the same target without migrating
 * it. All targets share one temporary directory, so names and ids have to be kept apart between
 * tests. Tests that fit only one kind of server skip themselves according to testingPostgres().
 */
#include "historydatabase.h"
#include "historyschema.h"
#include "historytestsupport.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

// The history database on a real SQLite file or a real PostgreSQL server:
// schema creation and upgrade (also by two laptops at once), measurements
// read back exactly, the refusal of a database written by a newer program,
// and a backup of the laptop's file taken while it is in use.
class TestHistoryDatabase : public QObject
{
    Q_OBJECT

private:
    // Turns a short name into a target to open. A failure here ends the whole run through qFatal,
    // because QVERIFY returns from its function without a value and so cannot be used in one that
    // returns a target.
    DatabaseTarget fresh(const char* name)
    {
        QString error;
        DatabaseTarget target = freshTestDatabase(QString::fromLatin1(name), m_dir.path(), &error);
        if (!error.isEmpty())
            qFatal("test database: %s", qPrintable(error));
        return target;
    }
    // Runs a query that yields one number. A failed query or an empty result gives -1, which no
    // expected count equals, so an SQL error shows up as a failed comparison and is not mistaken
    // for zero rows.
    static int count(HistoryDatabase& db, const QString& sql)
    {
        QSqlQuery query(db.connection());
        if (!query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // A plain connection that does not touch the schema.
    static QSqlDatabase rawConnection(const DatabaseTarget& target, const char* name)
    {
        // The driver decides what the database name means: a file path for QSQLITE, a name on the
        // server for QPSQL. The connection is returned unopened and stays registered under `name`,
        // so the caller has to open it, close it, let go of every copy and then call
        // removeDatabase.
        const bool sqlite = target.kind == DatabaseTarget::Kind::SQLite;
        QSqlDatabase db = QSqlDatabase::addDatabase(
            sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), QLatin1String(name));
        db.setDatabaseName(sqlite ? target.sqliteFile : target.databaseName);
        db.setHostName(target.host);
        db.setUserName(target.user);
        return db;
    }

    // Lives as long as the test object, so SQLite files outlast the single test function and are
    // deleted only at the end of the run.
    QTemporaryDir m_dir;

private slots:
    void newDatabaseGetsNewestSchema()
    {
        HistoryDatabase db;
        QVERIFY2(db.open(fresh("schema_new")), qPrintable(db.lastError()));
        // The null pointer says that no error text is wanted; the comparison alone decides.
        QCOMPARE(ReadSchemaVersion(db.connection(), nullptr), HistorySchemaVersion);
        for (const char* table :
             {"athletes", "measurements", "jumps", "raw_changes", "outbox", "tombstones",
              "revision_counter", "applied_operations", "sync_state"})
            QVERIFY2(db.connection().tables().contains(QLatin1String(table)), table);
        // Opening again applies nothing twice.
        db.close();
        // The target survives close(), so it can be handed straight back to open(). A second
        // migration run would show as a further row in schema_version, which holds exactly one.
        QVERIFY2(db.open(db.target()), qPrintable(db.lastError()));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
    }

    void sqliteUsesWriteAheadLogAndForeignKeys()
    {
        if (testingPostgres())
            QSKIP("SQLite settings");
        HistoryDatabase db;
        QVERIFY(db.open(fresh("pragmas")));
        // foreign_keys is a setting of the connection and not of the file, so it has to be asked
        // over the connection that HistoryDatabase opened; a raw connection would report its own
        // default.
        QSqlQuery query(db.connection());
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

    void olderDatabaseIsUpgradedWithItsData()
    {
        const DatabaseTarget target = fresh("schema_old");
        // Chosen before the old row is written, so that the same id finds the row again after the
        // upgrade.
        const QUuid id = QUuid::createUuid();
        {
            // A database as the first version of the schema left it.
            HistoryDatabase raw;
            QVERIFY(raw.open(target));
            raw.close();
            QSqlDatabase db = rawConnection(target, "old");
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Tables go before those they may refer to: jumps and raw_changes before measurements,
            // measurements before athletes. PostgreSQL refuses to drop a table that another one
            // still references. A table added to the schema later has to be added here too, or it
            // would survive into the supposedly old database.
            for (const char* table :
                 {"timing_checks", "day_state", "outbox", "tombstones", "revision_counter",
                  "applied_operations", "sync_state", "raw_changes", "jumps", "measurements",
                  "athletes", "schema_version"})
                QVERIFY(query.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))));
            QString error;
            // The last argument is the version to stop at, so only the first step runs. The
            // missing raw_changes table below confirms that the later steps did not.
            QVERIFY2(MigrateSchema(db, &error, 1), qPrintable(error));
            QCOMPARE(ReadSchemaVersion(db, nullptr), 1);
            QVERIFY(!db.tables().contains(QStringLiteral("raw_changes")));
            // Without a column list the values go by position, so the statement fits only the
            // table as version 1 creates it. The 2 in third place reads back as
            // MeasurementKind::Contact, and the time keeps its milliseconds: .006 becomes the 6 in
            // QTime(3, 4, 5, 6).
            QVERIFY(query.exec(
                QStringLiteral(
                    "INSERT INTO measurements VALUES ('%1', NULL, 2, '2025-01-02T03:04:05.006Z',"
                    " 'alt', 100, 30, 0.25, 0, 0, 0, 0, 0, 0, 0.25)")
                    .arg(id.toString(QUuid::WithoutBraces))));
            // The query has to let go of its result before the connection closes. The block then
            // ends, destroying `db` and `query`, before removeDatabase runs; Qt warns and leaves
            // queries unusable if a connection is removed while something still holds it.
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        HistoryDatabase db;
        // This open does the upgrade from version 1 to HistorySchemaVersion, on a file or server
        // that already holds a row.
        QVERIFY2(db.open(target), qPrintable(db.lastError()));
        QCOMPARE(ReadSchemaVersion(db.connection(), nullptr), HistorySchemaVersion);
        const std::optional<MeasurementRecord> old = db.measurement(id);
        QVERIFY2(old, qPrintable(db.lastError()));
        QCOMPARE(old->kind, MeasurementKind::Contact);
        QCOMPARE(old->contactTime, 0.25);
        QCOMPARE(old->startedUtc, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
        // Rows from before kinds of jump and corrections read as free and valid.
        QCOMPARE(old->jumpKind, JumpKind::Free);
        QCOMPARE(old->fallHeightCm, 0);
        QVERIFY(!old->invalid);
        QVERIFY(old->invalidReason.isEmpty());
        // The upgraded database takes measurements with raw changes.
        QVERIFY2(db.writeMeasurement(sampleSeries(QUuid::createUuid(), QUuid(), 3)),
                 qPrintable(db.lastError()));
    }

    void newerDatabaseIsRefusedAndLeftAlone()
    {
        const DatabaseTarget target = fresh("schema_newer");
        {
            // The block closes this first connection before the database is opened again with the
            // raised version number.
            HistoryDatabase db;
            QVERIFY(db.open(target));
            QSqlQuery query(db.connection());
            QVERIFY(query.exec(QStringLiteral("UPDATE schema_version SET version = %1")
                                   .arg(HistorySchemaVersion + 1)));
        }
        HistoryDatabase db;
        QVERIFY(!db.open(target));
        QVERIFY2(db.lastError().contains(QStringLiteral("neueren Programmversion")),
                 qPrintable(db.lastError()));
        QVERIFY(!db.isOpen());
        // After a refused open the object stays closed, and writing through it has to fail as well
        // instead of reaching the newer database.
        QVERIFY(!db.writeMeasurement(sampleSeries(QUuid::createUuid(), QUuid(), 1)));

        // HistoryDatabase will not open this target any more, so the version is read over a raw
        // connection. Still finding HistorySchemaVersion + 1 shows that the refusal did not set
        // the number back.
        QSqlDatabase raw = rawConnection(target, "look");
        QVERIFY(raw.open());
        QCOMPARE(ReadSchemaVersion(raw, nullptr), HistorySchemaVersion + 1);
        raw.close();
        // Assigning an empty handle drops the last reference to the connection, which
        // removeDatabase needs; here the variable is still in scope.
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
    }

    void measurementReadsBackExactly_data()
    {
        QTest::addColumn<MeasurementRecord>("record");
        const QUuid athlete =
            QUuid::fromString(QStringLiteral("{0b7c1d6e-5f43-4a1e-9c1b-2d3e4f5a6b7c}"));

        MeasurementRecord single = NewMeasurementRecord(MeasurementKind::SingleJump);
        single.athleteId = athlete;
        single.prellSerie = 80;
        single.zeitSerie = 30;
        // Sixteen significant digits here and a third in the next line, which has no finite binary
        // form, would both come back altered if the values passed through shortened text on their
        // way to the database.
        single.contactTime = 0.2345678901234567;
        single.flightTime = 1.0 / 3.0;
        // For a flight time of 1/3 this gives 1/9 * 981 / 8 = 13.625, and the eka below about
        // 0.474.
        single.height = single.flightTime * single.flightTime * 981.0 / 8.0;
        single.eka = single.flightTime * single.flightTime / single.contactTime;
        // The middle numbers agree with the times above in billionths of a second: 234'567'890 for
        // the contact, and 567'901'234 - 234'567'890 = 333'333'344 for the flight, 11 more than a
        // third of a second.
        single.rawChanges = {{true, 0, 250}, {false, 234'567'890, 1'000}, {true, 567'901'234, 999}};
        QTest::newRow("single jump with raw changes") << single;
        MeasurementRecord drop = single;
        // The copy needs an id of its own. Writing an id that is already stored reports success
        // but changes nothing, so with the old id the read could return the previous row's jump.
        drop.id = QUuid::createUuid();
        drop.jumpKind = JumpKind::Drop;
        drop.fallHeightCm = 40;
        drop.invalid = true;
        // Umlauts and typographic quotes check that text passes through the driver unchanged; the
        // computer name below does the same for plain double quotes and a comma.
        drop.invalidReason = QStringLiteral("Fuß über der Kante, „zählt nicht“");
        QTest::newRow("invalid drop jump with its reason") << drop;

        MeasurementRecord contact = NewMeasurementRecord(MeasurementKind::Contact);
        contact.contactTime = 1e-9;
        contact.computer = QStringLiteral("Rechner \"A\", Halle 2");
        QTest::newRow("contact without athlete") << contact;

        QTest::newRow("series of 1000 jumps") << sampleSeries(QUuid::createUuid(), athlete, 1000);
        // No athlete and no jumps: the measurement row has to be readable without any row
        // belonging to it in jumps.
        QTest::newRow("series without jumps") << sampleSeries(QUuid::createUuid(), QUuid(), 0);
    }

    void measurementReadsBackExactly()
    {
        QFETCH(MeasurementRecord, record);
        HistoryDatabase db;
        QVERIFY(db.open(fresh("roundtrip")));
        // The athlete has to exist before the measurement is written. For an unknown one
        // writeMeasurement still succeeds but stores no athlete, and the comparison of the whole
        // record at the end would fail.
        if (!record.athleteId.isNull())
            QVERIFY(
                db.saveAthlete({record.athleteId, QStringLiteral("Jana Ölund"), 2009, QString()}));
        QVERIFY2(db.writeMeasurement(record), qPrintable(db.lastError()));
        db.close();

        // Closing and opening again makes the read start from what was really stored, not from
        // anything the first connection still held.
        QVERIFY(db.open(db.target()));
        const std::optional<MeasurementRecord> back = db.measurement(record.id);
        QVERIFY2(back, qPrintable(db.lastError()));
        // Comes first because the loop indexes both lists with the same i; a shorter list read
        // back would otherwise be accessed beyond its end.
        QCOMPARE(back->jumps.size(), record.jumps.size());
        for (qsizetype i = 0; i < record.jumps.size(); ++i) {
            // QCOMPARE treats doubles as equal within a small relative tolerance. These lines
            // therefore serve to name the jump and the value that went wrong, while the strict
            // comparison is left to the record's own operator== after the loop.
            QCOMPARE(back->jumps[i].contactTime, record.jumps[i].contactTime);
            QCOMPARE(back->jumps[i].flightTime, record.jumps[i].flightTime);
            QCOMPARE(back->jumps[i].height, record.jumps[i].height);
        }
        QCOMPARE(back->rawChanges, record.rawChanges);
        QCOMPARE(back->startedUtc, record.startedUtc);
        // Also covers the fields not compared one by one above, such as jumpKind, computer and
        // invalidReason.
        QVERIFY(*back == record);
    }

    void writingTheSameMeasurementTwiceChangesNothing()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("twice")));
        MeasurementRecord record = sampleSeries(QUuid::createUuid(), QUuid(), 12);
        // The second argument asks for the measurement to be put in the upload queue along with
        // the write.
        QVERIFY(db.writeMeasurement(record, true));
        MeasurementRecord changed = record;
        // Same id, but 11 jumps instead of 12. The second write has to succeed, since a repeated
        // delivery is no error, and yet leave the first version in place: 12 jumps, one
        // measurement and one queue entry.
        changed.jumps.removeLast();
        QVERIFY2(db.writeMeasurement(changed, true), qPrintable(db.lastError()));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM measurements")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM jumps")), 12);
        QCOMPARE(db.uploadQueueLength(), 1);
        QCOMPARE(db.measurement(record.id)->jumps, record.jumps);

        // A server chosen later gets the earlier measurements too, each once.
        QVERIFY(db.writeMeasurement(sampleSeries(QUuid::createUuid(), QUuid(), 2)));
        QCOMPARE(db.uploadQueueLength(), 1);
        QVERIFY2(db.queueAllForUpload(), qPrintable(db.lastError()));
        QVERIFY(db.queueAllForUpload());
        QCOMPARE(db.uploadQueueLength(), 2);
    }

    void failedWriteLeavesNothingBehind()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("atomic")));
        // An athlete the database does not know (deleted while the
        // measurement ran) costs no measurement: it is kept without athlete.
        MeasurementRecord record = sampleSeries(QUuid::createUuid(), QUuid::createUuid(), 5);
        QVERIFY2(db.writeMeasurement(record), qPrintable(db.lastError()));
        QCOMPARE(db.measurement(record.id)->athleteId, QUuid());
        // Clears the table, so that the counts at the end can be compared with zero.
        QVERIFY(db.deleteMeasurement(record.id));
        // A duplicate jump number fails half-way through the jumps.
        MeasurementRecord second = sampleSeries(QUuid::createUuid(), QUuid(), 5);
        {
            QSqlQuery query(db.connection());
            // Only SQLite accepts a trigger with its body in the statement. PostgreSQL rejects it,
            // which the `||` lets pass, and gets the same effect below from a function and a
            // trigger calling it. Either way, inserting the jump numbered 3 raises 'kaputt'.
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER no_third_jump BEFORE INSERT ON jumps"
                                              " FOR EACH ROW WHEN NEW.number = 3"
                                              " BEGIN SELECT RAISE(ABORT, 'kaputt'); END")) ||
                    testingPostgres());
            if (testingPostgres()) {
                QVERIFY(query.exec(QStringLiteral(
                    "CREATE FUNCTION no_third() RETURNS trigger LANGUAGE plpgsql AS"
                    " $$ BEGIN IF NEW.number = 3 THEN RAISE EXCEPTION 'kaputt'; END IF;"
                    " RETURN NEW; END $$")));
                QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER no_third_jump BEFORE INSERT"
                                                  " ON jumps FOR EACH ROW EXECUTE FUNCTION"
                                                  " no_third()")));
            }
        }
        // With five jumps the failure comes after part of the record may already have been
        // inserted. The zero counts show that measurement, jumps, raw changes and the requested
        // queue entry share one transaction and are undone together.
        QVERIFY(!db.writeMeasurement(second, true));
        // The text raised inside the trigger has to reach lastError(), which shows that the write
        // failed for the intended reason and not for another.
        QVERIFY2(db.lastError().contains(QStringLiteral("kaputt")), qPrintable(db.lastError()));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM measurements")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM jumps")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM raw_changes")), 0);
        QCOMPARE(db.uploadQueueLength(), 0);
    }

    void summariesOfOneAthlete()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("summaries")));
        const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
        const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), 1999,
                          QStringLiteral("links")};
        QVERIFY2(db.saveAthlete(anna) && db.saveAthlete(ben), qPrintable(db.lastError()));

        MeasurementRecord series = sampleSeries(QUuid::createUuid(), anna.id, 0);
        // Chosen for round results: best height 30, mean height (30 + 20 + 25) / 3 = 25, mean
        // contact (0.2 + 0.3 + 0.25) / 3 = 0.25.
        series.jumps = {{0.2, 0.5, 30.0}, {0.3, 0.4, 20.0}, {0.25, 0.45, 25.0}};
        MeasurementRecord single = NewMeasurementRecord(MeasurementKind::SingleJump);
        single.athleteId = anna.id;
        // The single jump is a day older than the series but is written after it, so the expected
        // order can come only from the start time and not from the order of writing.
        single.startedUtc = series.startedUtc.addDays(-1);
        single.contactTime = 0.2;
        single.height = 40.0;
        MeasurementRecord contact = NewMeasurementRecord(MeasurementKind::Contact);
        contact.athleteId = anna.id;
        contact.startedUtc = series.startedUtc.addDays(1);
        contact.contactTime = 0.3;
        MeasurementRecord other = NewMeasurementRecord(MeasurementKind::SingleJump);
        other.athleteId = ben.id;
        MeasurementRecord nobody = NewMeasurementRecord(MeasurementKind::Contact);
        for (const MeasurementRecord& record : {series, single, contact, other, nobody})
            QVERIFY2(db.writeMeasurement(record), qPrintable(db.lastError()));

        const QList<MeasurementSummary> list = *db.summaries(anna.id);
        QCOMPARE(list.size(), 3);
        // Oldest first.
        QCOMPARE(list[0].id, single.id);
        QCOMPARE(list[1].id, series.id);
        QCOMPARE(list[2].id, contact.id);
        QCOMPARE(list[1].jumpCount, 3);
        QCOMPARE(list[1].bestHeight, 30.0);
        QCOMPARE(list[1].meanHeight, 25.0);
        QCOMPARE(list[1].meanContactTime, 0.25);
        // Height in metres over contact time, with the means of a series: 0.25 / 0.25 = 1.0. The
        // best height would give 0.30 / 0.25 = 1.2 instead. The single jump gives 0.40 / 0.2 =
        // 2.0, and a mere contact has no jump and therefore no index.
        QCOMPARE(*list[1].reactiveStrengthIndex(), 1.0);
        QCOMPARE(*list[0].reactiveStrengthIndex(), 2.0);
        QCOMPARE(list[2].jumpCount, 0);
        QVERIFY(!list[2].reactiveStrengthIndex());

        // A null id selects the measurements without an athlete; it does not mean those of
        // everybody.
        const QList<MeasurementSummary> none = *db.summaries(QUuid());
        QCOMPARE(none.size(), 1);
        QCOMPARE(none[0].id, nobody.id);

        QCOMPARE(*db.athletes(), (QList<Athlete>{anna, ben}));
        Athlete renamed = ben;
        renamed.name = QStringLiteral("Ägidius");
        renamed.birthYear.reset();
        // Saving a known id updates that athlete. The cleared birth year has to come back as
        // absent, and not as the old 1999 or as 0.
        QVERIFY(db.saveAthlete(renamed));
        QCOMPARE(*db.athlete(ben.id), renamed);
        // The list is sorted by name as a reader of German expects, with Ä next to A: Ägidius
        // comes before Anna because g precedes n. Sorting by character code would put Ä after
        // every plain letter.
        QCOMPARE(*db.athletes(), (QList<Athlete>{renamed, anna}));
        // A measurement keeps its athlete through the rename.
        QCOMPARE(db.summaries(ben.id)->size(), 1);
    }

    void correctionsChangeOnlyWhatTheySay()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("corrections")));
        const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
        const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt, QString()};
        QVERIFY(db.saveAthlete(anna) && db.saveAthlete(ben));
        const MeasurementRecord series = sampleSeries(QUuid::createUuid(), anna.id, 5);
        QVERIFY2(db.writeMeasurement(series), qPrintable(db.lastError()));

        QVERIFY2(db.setInvalid(series.id, true), qPrintable(db.lastError()));
        QVERIFY(db.summaries(anna.id)->first().invalid);
        QVERIFY(db.measurement(series.id)->invalid);
        QVERIFY(db.setInvalid(series.id, false));
        QVERIFY(!db.summaries(anna.id)->first().invalid);

        // Moves the measurement itself: it vanishes from Anna's list and appears once in Ben's.
        QVERIFY2(db.moveToAthlete(series.id, ben.id), qPrintable(db.lastError()));
        QVERIFY(db.summaries(anna.id)->isEmpty());
        QCOMPARE(db.summaries(ben.id)->size(), 1);

        MeasurementRecord again = *db.measurement(series.id);
        again.prellSerie = series.prellSerie + 40;
        // Keeps the second and third of the five jumps, so the stored list has to shrink and its
        // rows be replaced, not merely updated in place.
        again.jumps = again.jumps.mid(1, 2);
        again.contactTime = 0.123;
        again.athleteId = anna.id; // not a field that re-evaluation changes
        QVERIFY2(db.replaceEvaluation(again), qPrintable(db.lastError()));
        const MeasurementRecord back = *db.measurement(series.id);
        QCOMPARE(back.jumps, again.jumps);
        QCOMPARE(back.prellSerie, again.prellSerie);
        QCOMPARE(back.contactTime, 0.123);
        // The raw changes are what an evaluation starts from, so replacing the evaluation has to
        // leave them whole, even though three jumps are gone.
        QCOMPARE(back.rawChanges, series.rawChanges);
        QCOMPARE(back.athleteId, ben.id);
        QCOMPARE(back.startedUtc, series.startedUtc);
        const MeasurementSummary summary = db.summaries(ben.id)->first();
        QCOMPARE(summary.jumpCount, 2);
        // The summary read from the database and the one computed from the record in memory have
        // to agree, otherwise lists and details would show different means.
        QCOMPARE(summary.meanHeight, SummaryOf(again).meanHeight);

        // A measurement that is not there: refused with a message, nothing written.
        const QUuid missing = QUuid::createUuid();
        QVERIFY(!db.setInvalid(missing, true));
        QVERIFY(!db.lastError().isEmpty());
        QVERIFY(!db.moveToAthlete(missing, anna.id));
        MeasurementRecord stray = again;
        stray.id = missing;
        QVERIFY(!db.replaceEvaluation(stray));
        // Still the two jumps of the replaced evaluation. Had the stray record's jumps been
        // written without their measurement, there would be four.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM jumps")), 2);
    }

    // The reason goes with the mark: kept by marking again, changed by a
    // new one, cleared by making the measurement valid (and not back when it
    // is marked once more). Read alike whole, per athlete and per day.
    void invalidReasonGoesWithTheMark_data()
    {
        QTest::addColumn<QStringList>("steps"); // "invalid", "valid" or "reason:<text>"
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<QString>("reason");
        const QString foot = u"reason:Fuß übergetreten"_qs;
        const QString mark = u"invalid"_qs;
        const QString valid = u"valid"_qs;
        // Drops the prefix "reason:", which is 7 characters long; the test cuts its steps at the
        // same place.
        const QString footText = foot.mid(7);
        // Giving a reason is enough to mark a measurement invalid; no separate "invalid" step is
        // needed before it.
        QTest::newRow("reason given") << QStringList{foot} << true << footText;
        QTest::newRow("given afterwards") << QStringList{mark, foot} << true << footText;
        QTest::newRow("marked again") << QStringList{foot, mark} << true << footText;
        QTest::newRow("changed") << QStringList{foot, u"reason:Zu früh"_qs} << true
                                 << u"Zu früh"_qs;
        // An empty reason takes back only the text. The measurement stays invalid until it is
        // explicitly made valid.
        QTest::newRow("taken back") << QStringList{foot, u"reason:"_qs} << true << QString();
        QTest::newRow("trimmed") << QStringList{u"reason:  Knie \t"_qs} << true << u"Knie"_qs;
        QTest::newRow("valid again") << QStringList{foot, valid} << false << QString();
        QTest::newRow("valid, then marked") << QStringList{foot, valid, mark} << true << QString();
    }
    void invalidReasonGoesWithTheMark()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, invalid);
        QFETCH(QString, reason);
        // A database of its own for each row (a SQLite file of one name stays).
        static int row = 0;
        HistoryDatabase db;
        // The counter lives across the calls for the data rows and yields reason1, reason2 and so
        // on. The pointer from constData() stays valid because the temporary byte array lives
        // until the whole expression, including fresh(), has finished.
        QVERIFY(db.open(fresh(QByteArray("reason" + QByteArray::number(++row)).constData())));
        const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
        QVERIFY(db.saveAthlete(anna));
        const MeasurementRecord series = sampleSeries(QUuid::createUuid(), anna.id, 3);
        // A second one that no step touches.
        const MeasurementRecord other = sampleSeries(QUuid::createUuid(), anna.id, 2);
        QVERIFY(db.writeMeasurement(series) && db.writeMeasurement(other));
        for (const QString& step : steps) {
            const bool done = step.startsWith(u"reason:")
                                  ? db.setInvalidReason(series.id, step.mid(7))
                                  : db.setInvalid(series.id, step == u"invalid");
            QVERIFY2(done, qPrintable(db.lastError()));
        }
        const MeasurementRecord back = *db.measurement(series.id);
        QCOMPARE(back.invalid, invalid);
        QCOMPARE(back.invalidReason, reason);
        QCOMPARE(back.jumps, series.jumps);
        const QList<MeasurementSummary> ofAnna = *db.summaries(anna.id);
        // Days are counted in local time, so the UTC start has to be converted before its date is
        // taken. Near midnight the UTC date could be the neighbouring day.
        const QList<MeasurementSummary> ofTheDay =
            *db.summariesOn(series.startedUtc.toLocalTime().date());
        for (const QList<MeasurementSummary>& list : {ofAnna, ofTheDay}) {
            QCOMPARE(list.size(), 2);
            for (const MeasurementSummary& summary : list) {
                // The untouched measurement is checked in both lists as well, which would expose a
                // correction that hits more than the one id.
                const bool touched = summary.id == series.id;
                QCOMPARE(summary.invalid, touched && invalid);
                QCOMPARE(summary.invalidReason, touched ? reason : QString());
            }
        }
        // One not there: refused with a message.
        QVERIFY(!db.setInvalidReason(QUuid::createUuid(), QStringLiteral("weg")));
        QVERIFY(!db.lastError().isEmpty());
    }

    void summariesOfOneDay()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("oneday")));
        const QUuid athlete = QUuid::createUuid();
        QVERIFY(db.saveAthlete({athlete, QStringLiteral("Anna"), std::nullopt, QString()}));
        // Berlin: 17 December runs from 16 December 23:00 to 17 December 23:00 UTC.
        const QList<QDateTime> times{QDateTime(QDate(2026, 12, 16), QTime(22, 59, 59, 999), Qt::UTC),
                                     QDateTime(QDate(2026, 12, 16), QTime(23, 0), Qt::UTC),
                                     QDateTime(QDate(2026, 12, 17), QTime(22, 59), Qt::UTC),
                                     QDateTime(QDate(2026, 12, 17), QTime(23, 0), Qt::UTC)};
        QList<QUuid> ids;
        for (const QDateTime& time : times) {
            MeasurementRecord jump = NewMeasurementRecord(MeasurementKind::SingleJump);
            jump.athleteId = athlete;
            jump.startedUtc = time;
            jump.jumpKind = JumpKind::Squat;
            jump.height = 25;
            QVERIFY(db.writeMeasurement(jump));
            ids << jump.id;
        }
        const std::optional<QList<MeasurementSummary>> day = db.summariesOn(QDate(2026, 12, 17));
        QVERIFY2(day, qPrintable(db.lastError()));
        QCOMPARE(day->size(), 2);
        QCOMPARE(day->at(0).id, ids[1]);
        QCOMPARE(day->at(1).id, ids[2]);
        QCOMPARE(day->at(0).athleteId, athlete);
        QCOMPARE(day->at(0).jumpKind, JumpKind::Squat);
    }

    void deletingRemovesJumpsAndRawChanges()
    {
        HistoryDatabase db;
        QVERIFY(db.open(fresh("deleting")));
        const MeasurementRecord kept = sampleSeries(QUuid::createUuid(), QUuid(), 4);
        const MeasurementRecord gone = sampleSeries(QUuid::createUuid(), QUuid(), 6);
        QVERIFY(db.writeMeasurement(kept, true) && db.writeMeasurement(gone, true));
        QVERIFY2(db.deleteMeasurement(gone.id), qPrintable(db.lastError()));
        QVERIFY(!db.measurement(gone.id));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM jumps")), 4);
        // sampleSeries gives two raw changes per jump, so the 4 jumps kept account for 8; the 12
        // of the deleted series have to be gone.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM raw_changes")), 8);
        // Deleting also takes the measurement out of the upload queue, so nothing is left there
        // that can no longer be read.
        QCOMPARE(*db.uploadQueue(), QList<QUuid>{kept.id});
        QCOMPARE(db.measurement(kept.id)->jumps, kept.jumps);
    }

    // Two laptops started on an empty server at the same moment: one
    // creates the tables, the other waits for it and finds them.
    void twoLaptopsCreateTheSchemaAtOnce()
    {
        if (!testingPostgres())
            QSKIP("one laptop per SQLite file");
        // Several rounds on a newly made database give the two threads more chances to overlap,
        // since a single start may happen to run one after the other.
        for (int round = 0; round < 4; ++round) {
            const DatabaseTarget target = fresh("schema_race");
            std::latch start(2);
            QString errors[2];
            auto laptop = [&](int index) {
                // Created inside the thread because a Qt database connection may be used only by
                // the thread that made it. The latch then releases both threads together, just
                // before open().
                HistoryDatabase db;
                start.arrive_and_wait();
                if (!db.open(target))
                    errors[index] = db.lastError();
            };
            std::thread first(laptop, 0);
            std::thread second(laptop, 1);
            first.join();
            second.join();
            QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
            QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
            HistoryDatabase db;
            QVERIFY2(db.open(target), qPrintable(db.lastError()));
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
            QCOMPARE(ReadSchemaVersion(db.connection(), nullptr), HistorySchemaVersion);
        }
    }

    // The copy holds every committed measurement (also those only in the
    // write-ahead log) and nothing uncommitted, replaces an older copy as a
    // whole, and a copy that cannot be written leaves nothing behind.
    void backupWhileInUse()
    {
        if (testingPostgres())
            QSKIP("the laptop's SQLite file only");
        HistoryDatabase db;
        QVERIFY(db.open(fresh("backup_source")));
        const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana Ölund"), 2009, QString()};
        const MeasurementRecord first = sampleSeries(QUuid::createUuid(), jana.id, 1000);
        QVERIFY(db.saveAthlete(jana) && db.writeMeasurement(first));
        // Another connection is in the middle of a write.
        QSqlDatabase other = rawConnection(db.target(), "backup_writer");
        QVERIFY(other.open());
        QSqlQuery pending(other);
        // Takes SQLite's write lock at once and holds it until the ROLLBACK below. The backup has
        // to succeed beside it, but an ordinary write through `db` would be blocked, which is why
        // the second measurement is written only after the rollback.
        QVERIFY(pending.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(pending.exec(QStringLiteral(
            "INSERT INTO athletes (id, name, note) VALUES ('x', 'Ungespeichert', '')")));

        const QString copyFile = m_dir.filePath(QStringLiteral("sicherung.sqlite"));
        QFile::remove(copyFile);
        QVERIFY2(db.backUpTo(copyFile), qPrintable(db.lastError()));
        {
            // The block closes the copy again before the next backup replaces the same file.
            HistoryDatabase copy;
            QVERIFY2(copy.open(DatabaseTarget::sqlite(copyFile)), qPrintable(copy.lastError()));
            const std::optional<MeasurementRecord> back = copy.measurement(first.id);
            QVERIFY2(back, qPrintable(copy.lastError()));
            QVERIFY(*back == first);
            // Only Jana: the row inserted by the pending transaction must not have reached the
            // copy.
            QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM athletes")), 1);
        }
        QVERIFY(pending.exec(QStringLiteral("ROLLBACK")));
        pending.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("backup_writer"));

        // Again over the older copy: now with the second measurement.
        const MeasurementRecord second = sampleSeries(QUuid::createUuid(), QUuid(), 3);
        QVERIFY(db.writeMeasurement(second));
        QVERIFY2(db.backUpTo(copyFile), qPrintable(db.lastError()));
        {
            HistoryDatabase copy;
            QVERIFY(copy.open(DatabaseTarget::sqlite(copyFile)));
            QVERIFY(copy.measurement(second.id).has_value());
            QVERIFY(copy.measurement(first.id).has_value());
        }

        // The directory "fehlt" is never created, so the copy has nowhere to go and backUpTo has
        // to fail with its own message.
        const QString missing = m_dir.filePath(QStringLiteral("fehlt/sicherung.sqlite"));
        QVERIFY(!db.backUpTo(missing));
        QVERIFY2(db.lastError().contains(QStringLiteral("Sicherung")), qPrintable(db.lastError()));
        QVERIFY(!QFileInfo::exists(missing));
        // Hidden files are included, so a temporary file left by any of the three backups in this
        // directory is found whatever its name begins with.
        const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")},
                                                              QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc file has
// to be included after the class because Q_OBJECT is used here in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestHistoryDatabase)
#include "test_historydatabase.moc"
