// The main window's side of the club server, against the throw-away
// PostgreSQL server and its user that needs a password: the password is
// asked once per run, a refused one is said once and asked again after the
// settings are confirmed, no question comes during a measurement, and the
// measurements wait on the laptop meanwhile and then arrive once.
#include "appsettings.h"
#include "historycontroller.h"
#include "historytestsupport.h"
#include "simulatedtime.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

class Rig
{
public:
    Rig()
    {
        // Only what the test gives: no password file of the user running it.
        qputenv("PGPASSFILE", QFile::encodeName(dir.filePath(QStringLiteral("no-pgpass"))));
        QString error;
        server = freshTestDatabase(QStringLiteral("club_controller"), QString(), &error);
        serverError = error;
        settings.Datenbank.server = true;
        settings.Datenbank.host = server.host;
        settings.Datenbank.port = server.port;
        settings.Datenbank.name = server.databaseName;
        settings.Datenbank.user = QStringLiteral("plenvik_passwort");
        controller.databaseFile = dir.filePath(QStringLiteral("verlauf.sqlite"));
        controller.askPassword = [this](const DatabaseTarget&) -> std::optional<QString> {
            ++questions;
            return answer;
        };
        controller.busy = [this] { return measuring; };
    }
    ~Rig() { qunsetenv("PGPASSFILE"); }

    // Waits until the sending thread has answered every request made so far.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !controller.uploading(); }, 30000);
    }
    // Keeps a measurement and waits for the sending that follows it.
    bool keepAndSettle()
    {
        const qsizetype before = finished.count();
        return controller.keep(single()) &&
               QTest::qWaitFor([&] { return finished.count() > before; }, 30000) && settled();
    }

    MeasurementRecord single()
    {
        MeasurementRecord record;
        record.id = QUuid::createUuid();
        record.kind = MeasurementKind::SingleJump;
        record.startedUtc = QDateTime::currentDateTimeUtc();
        record.computer = QStringLiteral("Halle");
        record.contactTime = 0.2;
        record.flightTime = 0.5;
        record.height = 30.65625;
        return record;
    }

    int onServer()
    {
        DatabaseTarget check = server;
        check.user = QStringLiteral("plenvik");
        HistoryDatabase database;
        if (!database.open(check))
            return -1;
        QSqlQuery query(database.connection());
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM measurements")) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    QTemporaryDir dir;
    DatabaseTarget server;
    QString serverError;
    AppSettings settings;
    RecordingReport report;
    QWidget window;
    HistoryController controller{settings, report, &window};
    QSignalSpy finished{&controller, &HistoryController::uploadFinished};
    int questions = 0;
    std::optional<QString> answer;
    bool measuring = false;
};

} // namespace

class TestHistoryController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!testingPostgres())
            QSKIP("needs the PostgreSQL test server");
    }

    void refusedPasswordIsSaidOnceAndAskedAgainAfterTheSettings()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.answer = QStringLiteral("falsch");
        rig.controller.startUp();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.report.errors.size(), 1);
        QVERIFY2(rig.report.errors[0].contains(QStringLiteral("hat das Passwort abgelehnt")),
                 qPrintable(rig.report.errors[0]));

        // Measurements wait on the laptop; nothing is asked or said again.
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(rig.keepAndSettle());
            QCOMPARE(rig.controller.waitingText(), QStringLiteral("Wartend: %1").arg(i));
        }
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.report.errors.size(), 1);

        // "Ok" in the settings asks once more; the right password sends both, once.
        rig.answer = QStringLiteral("Sprung-2026");
        rig.controller.applySettings();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 2);
        QCOMPARE(rig.controller.waitingText(), QStringLiteral("Wartend: 0"));
        QCOMPARE(rig.onServer(), 2);
        QCOMPARE(rig.report.errors.size(), 1);

        // Kept in memory for the rest of the run: not asked again.
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.questions, 2);
        QCOMPARE(rig.onServer(), 3);
    }

    void noQuestionWhileAMeasurementRuns()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.answer = QStringLiteral("Sprung-2026");
        rig.measuring = true;
        rig.controller.startUp();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 0);

        // The measurement has ended and is kept: now the question comes.
        rig.measuring = false;
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.controller.waitingText(), QStringLiteral("Wartend: 0"));
        QCOMPARE(rig.onServer(), 1);
        QVERIFY(rig.report.errors.isEmpty());
    }
};

QTEST_MAIN(TestHistoryController)
#include "test_historycontroller.moc"
