// The timing checks' certificates in the history, on a SQLite file and on
// the PostgreSQL test server: read back exactly, the newest per adapter, and
// a database of the schema before them gains their table on upgrade.
#include "historydatabase.h"
#include "historyschema.h"
#include "historytestsupport.h"
#include "timingcertificates.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

TimingCertificate certificate(const QString& serial, const QDateTime& at)
{
    TimingCertificate c;
    c.id = QUuid::createUuid();
    c.checkedUtc = at;
    c.adapterSerial = serial;
    c.chipType = QStringLiteral("FT232R");
    c.inAdapter = true;
    c.rateHz = 10'000;
    c.resolutionNs = 100'301;
    c.commanded = 200;
    c.missed = 1;
    c.extra = 2;
    // Above 32 bits and odd, so that a column too narrow or a double shows.
    c.medianDelayNs = 4'294'967'297;
    c.p99SpreadNs = 123'457;
    c.maxSpreadNs = 987'651;
    c.programVersion = QStringLiteral("1.0.0.1");
    return c;
}

} // namespace

class TestTimingCertificates : public QObject
{
    Q_OBJECT

private:
    DatabaseTarget fresh(const char* name)
    {
        QString error;
        DatabaseTarget target = freshTestDatabase(QString::fromLatin1(name), m_dir.path(), &error);
        if (!error.isEmpty())
            qFatal("test database: %s", qPrintable(error));
        return target;
    }
    QTemporaryDir m_dir;

private slots:
    void readBackExactly();
    void newestOfEachAdapter();
    void emptyAndOddTextsStayAsTheyWere();
    void olderDatabaseGainsTheTable();
};

void TestTimingCertificates::readBackExactly()
{
    HistoryDatabase db;
    QVERIFY2(db.open(fresh("timing_roundtrip")), qPrintable(db.lastError()));
    const TimingCertificate written = certificate(
        QStringLiteral("DX4711AB"), QDateTime(QDate(2026, 12, 18), QTime(9, 30, 1, 250), Qt::UTC));
    QString error;
    QVERIFY2(TimingCertificates::add(db.connection(), written, &error), qPrintable(error));

    // Read back on a connection of its own: nothing is cached.
    db.close();
    QVERIFY2(db.open(db.target()), qPrintable(db.lastError()));
    const std::optional<QList<TimingCertificate>> all =
        TimingCertificates::all(db.connection(), &error);
    QVERIFY2(all, qPrintable(error));
    QCOMPARE(all->size(), 1);
    QCOMPARE(all->front(), written);
    QCOMPARE(all->front().checkedUtc.timeSpec(), Qt::UTC);
    // The same id twice is refused, and the first stays.
    QVERIFY(!TimingCertificates::add(db.connection(), written, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(TimingCertificates::all(db.connection())->size(), 1);
}

void TestTimingCertificates::newestOfEachAdapter()
{
    HistoryDatabase db;
    QVERIFY2(db.open(fresh("timing_newest")), qPrintable(db.lastError()));
    const QDateTime day(QDate(2026, 3, 28), QTime(23, 59), Qt::UTC);
    const TimingCertificate older = certificate(QStringLiteral("A1"), day);
    TimingCertificate newer = certificate(QStringLiteral("A1"), day.addSecs(120));
    newer.p99SpreadNs = 80'000;
    const TimingCertificate other = certificate(QStringLiteral("B2"), day.addDays(3));
    // Written out of order: the newest is found by its time.
    for (const TimingCertificate& c : {newer, other, older})
        QVERIFY(TimingCertificates::add(db.connection(), c));

    QCOMPARE(TimingCertificates::latestFor(db.connection(), QStringLiteral("A1")), newer);
    QCOMPARE(TimingCertificates::latestFor(db.connection(), QStringLiteral("B2")), other);
    QString error;
    QVERIFY(!TimingCertificates::latestFor(db.connection(), QStringLiteral("C3"), &error));
    QVERIFY(error.isEmpty()); // none, not a failure
}

void TestTimingCertificates::emptyAndOddTextsStayAsTheyWere()
{
    HistoryDatabase db;
    QVERIFY2(db.open(fresh("timing_texts")), qPrintable(db.lastError()));
    TimingCertificate c =
        certificate(QString(), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    c.chipType = QStringLiteral("FT-X 'quoted' \"ü\"");
    c.programVersion = QStringLiteral("No Build");
    c.inAdapter = false;
    c.rateHz = 0;
    QVERIFY(TimingCertificates::add(db.connection(), c));
    const std::optional<TimingCertificate> back =
        TimingCertificates::latestFor(db.connection(), QString());
    QVERIFY(back);
    QCOMPARE(*back, c);
    QVERIFY(!back->adapterSerial.isNull());
}

void TestTimingCertificates::olderDatabaseGainsTheTable()
{
    const DatabaseTarget target = fresh("timing_upgrade");
    {
        HistoryDatabase db;
        QVERIFY2(db.open(target), qPrintable(db.lastError()));
        QSqlQuery query(db.connection());
        // As the program before the timing check left it.
        QVERIFY(query.exec(QStringLiteral("DROP TABLE timing_checks")));
        QVERIFY(query.exec(QStringLiteral("UPDATE schema_version SET version = 9")));
    }
    HistoryDatabase db;
    QVERIFY2(db.open(target), qPrintable(db.lastError()));
    QCOMPARE(ReadSchemaVersion(db.connection(), nullptr), HistorySchemaVersion);
    const TimingCertificate c = certificate(QStringLiteral("DX4711AB"),
                                            QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC));
    QVERIFY(TimingCertificates::add(db.connection(), c));
    QCOMPARE(TimingCertificates::latestFor(db.connection(), QStringLiteral("DX4711AB")), c);
}

QTEST_GUILESS_MAIN(TestTimingCertificates)
#include "test_timingcertificates.moc"
