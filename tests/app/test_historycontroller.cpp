// The main window's side of the club server, against the throw-away
// PostgreSQL server and its user that needs a password: the password is
// asked once per run, a refused one is said once and asked again after the
// settings are confirmed, no question comes during a measurement, and the
// measurements wait on the laptop meanwhile and then arrive once. Then the
// server's troubles a club meets: a restart, a per-user schema, a database
// that cannot store a name, a newer program's tables, a mistyped database,
// a cancelled password question, missing rights, and a server that stops
// answering on an open connection.
#include "appsettings.h"
#include "athletedialog.h"
#include "historycontroller.h"
#include "historytestsupport.h"
#include "historywindow.h"
#include "leftbehindthreads.h"
#include "setasidedialog.h"
#include "simulatedtime.h"
#include "syncserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

enum class Trouble
{
    ServerRestart,
    PerUserSchema,
    Latin1Database,
    NewerSchema,
    MissingDatabase,
    NoPassword,
    NoRights,
};

QString serverFolder()
{
    QFile state(qEnvironmentVariable("PLENVIK_TEST_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(state.readLine()).trimmed();
}

// Runs statements on the test server as its superuser; the first error, or empty.
QString adminExec(const QString& database, const QStringList& statements,
                  QList<QVariant>* firstColumn = nullptr)
{
    QString error;
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("controller-admin"));
        admin.setHostName(serverFolder());
        admin.setDatabaseName(database);
        admin.setUserName(QStringLiteral("plenvik"));
        if (!admin.open()) {
            error = admin.lastError().text();
        } else {
            for (const QString& statement : statements) {
                QSqlQuery query(admin);
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
                while (firstColumn && query.isSelect() && query.next())
                    firstColumn->append(query.value(0));
            }
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("controller-admin"));
    return error;
}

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
        makeController();
    }
    ~Rig() { qunsetenv("PGPASSFILE"); }

    // The laptop's program, started afresh on the same file.
    void makeController()
    {
        controller.reset();
        controller = std::make_unique<HistoryController>(settings, report, &window);
        controller->databaseFile = dir.filePath(QStringLiteral("verlauf.sqlite"));
        controller->askPassword = [this](const DatabaseTarget&) -> std::optional<QString> {
            ++questions;
            return answer;
        };
        controller->busy = [this] { return measuring; };
        // Short, so that a test sees retries without waiting long.
        controller->firstRetryMs = 300;
        controller->longestRetryMs = 1200;
        finished =
            std::make_unique<QSignalSpy>(controller.get(), &HistoryController::uploadFinished);
    }

    // Waits until the sending thread has answered every request made so far.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !controller->uploading(); }, 30000);
    }
    // Keeps a measurement and waits for the sending that follows it.
    bool keepAndSettle()
    {
        const qsizetype before = finished->count();
        return controller->keep(single()) &&
               QTest::qWaitFor([&] { return finished->count() > before; }, 30000) && settled();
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

    // libpq's password file with one line for the server's database.
    bool passwordFile(const QString& user, const QString& password)
    {
        const QString path = dir.filePath(QStringLiteral("pgpass"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                       .arg(server.host)
                       .arg(server.port)
                       .arg(server.databaseName, user, password)
                       .toUtf8());
        file.close();
        qputenv("PGPASSFILE", QFile::encodeName(path));
        return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
    }

    // Measurements on the server (in `schema`); -1 when they cannot be counted.
    int onServer(const QString& schema = QStringLiteral("public"), QString database = QString())
    {
        QList<QVariant> count;
        const QString error =
            adminExec(database.isEmpty() ? server.databaseName : database,
                      {QStringLiteral("SELECT COUNT(*) FROM %1.measurements").arg(schema)}, &count);
        return error.isEmpty() && count.size() == 1 ? count[0].toInt() : -1;
    }
    // The server process of this laptop's connection (there is one while idle).
    int laptopBackend()
    {
        QList<QVariant> pids;
        const QString error =
            adminExec(QStringLiteral("plenvik"),
                      {QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '%1' AND "
                                      "application_name = 'Plenvik'")
                           .arg(server.databaseName)},
                      &pids);
        return error.isEmpty() && pids.size() == 1 ? pids[0].toInt() : -1;
    }

    QTemporaryDir dir;
    DatabaseTarget server;
    QString serverError;
    AppSettings settings;
    RecordingReport report;
    QWidget window;
    std::unique_ptr<HistoryController> controller;
    std::unique_ptr<QSignalSpy> finished;
    int questions = 0;
    std::optional<QString> answer;
    bool measuring = false;
};

// Another laptop of the club, on the rig's server.
struct OtherLaptop
{
    explicit OtherLaptop(const Rig& rig) : settings(rig.settings)
    {
        controller = std::make_unique<HistoryController>(settings, report, &window);
        controller->databaseFile = dir.filePath(QStringLiteral("verlauf.sqlite"));
        controller->busy = [] { return false; };
        controller->pollWithoutListeningMs = 600000; // only the server's announcements count
    }
    QTemporaryDir dir;
    AppSettings settings;
    RecordingReport report;
    QWidget window;
    std::unique_ptr<HistoryController> controller;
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
        rig.controller->startUp();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.report.errors.size(), 1);
        QVERIFY2(rig.report.errors[0].contains(QStringLiteral("hat das Passwort abgelehnt")),
                 qPrintable(rig.report.errors[0]));

        // Measurements wait on the laptop; nothing is asked or said again.
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(rig.keepAndSettle());
            QCOMPARE(rig.controller->waitingText(), QStringLiteral("Wartend: %1").arg(i));
        }
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.report.errors.size(), 1);

        // "Ok" in the settings asks once more; the right password sends both, once.
        rig.answer = QStringLiteral("Sprung-2026");
        rig.controller->applySettings();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 2);
        QCOMPARE(rig.controller->waitingText(), QStringLiteral("Wartend: 0"));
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
        rig.controller->startUp();
        QVERIFY(rig.settled());
        QCOMPARE(rig.questions, 0);

        // The measurement has ended and is kept: now the question comes.
        rig.measuring = false;
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.questions, 1);
        QCOMPARE(rig.controller->waitingText(), QStringLiteral("Wartend: 0"));
        QCOMPARE(rig.onServer(), 1);
        QVERIFY(rig.report.errors.isEmpty());
    }

    // Each case: the server prepared, the laptop started, three measurements
    // kept (Anna, Łukasz, Anna) with the case's disturbance after the first;
    // then what arrived, what was set aside, and the one message said.
    void serverTroubles_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("arrived"); // -1: the server's measurements cannot be counted
        QTest::addColumn<int>("setAside");
        QTest::addColumn<QString>("said"); // empty: nothing said

        QTest::newRow("server restarted: retried, and reconnected at once")
            << Trouble::ServerRestart << u"plenvik"_qs << 4 << 0 << QString();
        QTest::newRow("tables in a per-user schema, second start")
            << Trouble::PerUserSchema << u"verein"_qs << 3 << 0 << QString();
        QTest::newRow("LATIN1 database refuses one name")
            << Trouble::Latin1Database << u"plenvik"_qs << 2 << 1
            << u"hat eine Messung abgelehnt (Einzelsprung vom "_qs;
        QTest::newRow("server schema of a newer program")
            << Trouble::NewerSchema << u"plenvik"_qs << 0 << 0
            << u"Bitte das Programm aktualisieren"_qs;
        QTest::newRow("database missing") << Trouble::MissingDatabase << u"plenvik"_qs << -1 << 0
                                          << u"gibt es die Datenbank „fehlt_hier“ nicht"_qs;
        QTest::newRow("password question cancelled")
            << Trouble::NoPassword << u"plenvik_passwort"_qs << -1 << 0
            << u"Kein Passwort eingegeben"_qs;
        QTest::newRow("user without rights")
            << Trouble::NoRights << u"gast"_qs << -1 << 0 << u"nicht die nötigen Rechte"_qs;
    }

    void serverTroubles()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, user);
        QFETCH(int, arrived);
        QFETCH(int, setAside);
        QFETCH(QString, said);

        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        const QString db = rig.server.databaseName;
        rig.settings.Datenbank.user = user;
        QString schema = QStringLiteral("public");
        const QString role =
            QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object "
                           "THEN NULL; END $$")
                .arg(user);
        switch (trouble) {
        case Trouble::PerUserSchema:
            schema = user;
            QCOMPARE(adminExec(db, {role, QStringLiteral("CREATE SCHEMA verein AUTHORIZATION "
                                                         "verein")}),
                     QString());
            break;
        case Trouble::NoRights:
            QCOMPARE(adminExec(db, {role}), QString());
            break;
        case Trouble::Latin1Database:
            QCOMPARE(adminExec(QStringLiteral("plenvik"),
                               {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(db),
                                QStringLiteral("CREATE DATABASE %1 ENCODING 'LATIN1' "
                                               "LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                                    .arg(db)}),
                     QString());
            break;
        case Trouble::NewerSchema: {
            HistoryDatabase newer;
            QVERIFY2(newer.open(rig.server), qPrintable(newer.lastError()));
            newer.close();
            QCOMPARE(adminExec(db, {QStringLiteral("UPDATE schema_version SET version = 99")}),
                     QString());
            break;
        }
        case Trouble::MissingDatabase:
            rig.settings.Datenbank.name = QStringLiteral("fehlt_hier");
            break;
        case Trouble::NoPassword:
        case Trouble::ServerRestart:
            break;
        }

        HistoryDatabase& local = rig.controller->local();
        rig.controller->startUp();
        QVERIFY(rig.settled());
        const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna Berger"), 2009, QString()};
        const Athlete lukasz{QUuid::createUuid(), QStringLiteral("Łukasz Wójcik"), 2010, QString()};
        QVERIFY(local.saveAthlete(anna) && local.saveAthlete(lukasz));
        rig.controller->setAthlete(anna);
        QVERIFY(rig.keepAndSettle());

        if (trouble == Trouble::ServerRestart) {
            QCOMPARE(rig.onServer(), 1);
            // Down while a measurement is kept: it waits, and arrives once
            // the server is back, with no other action.
            QVERIFY(controlTestServer(QStringLiteral("stop")));
            QVERIFY(rig.keepAndSettle());
            QCOMPARE(rig.controller->waitingText(), QStringLiteral("Wartend: 1"));
            QVERIFY(controlTestServer(QStringLiteral("start")));
            QTRY_COMPARE_WITH_TIMEOUT(rig.onServer(), 2, 15000);
            QVERIFY(rig.settled());
            // Restarted between two measurements: the kept connection is
            // dead, and the next one is sent at its first attempt.
            QVERIFY(controlTestServer(QStringLiteral("stop")));
            QVERIFY(controlTestServer(QStringLiteral("start")));
        }
        if (trouble == Trouble::PerUserSchema) {
            rig.makeController();
            rig.controller->startUp();
            QVERIFY(rig.settled());
        }
        HistoryDatabase& laptop = rig.controller->local();
        rig.controller->setAthlete(lukasz);
        QVERIFY(rig.keepAndSettle());
        if (trouble == Trouble::ServerRestart)
            QCOMPARE(rig.controller->waitingText(), QStringLiteral("Wartend: 0"));
        rig.controller->setAthlete(anna);
        QVERIFY(rig.keepAndSettle());

        QCOMPARE(rig.onServer(schema), arrived);
        QCOMPARE(laptop.setAsideCount(), setAside);
        if (said.isEmpty()) {
            QVERIFY2(rig.report.errors.isEmpty(), qPrintable(rig.report.errors.join(u'\n')));
        } else {
            // Once per run, whatever the number of measurements.
            QCOMPARE(rig.report.errors.size(), 1);
            QVERIFY2(rig.report.errors[0].contains(said), qPrintable(rig.report.errors[0]));
            // The tooltip of "Wartend" names the cause while it lasts.
            const QString cause = setAside > 0 ? QStringLiteral("Zurückgestellte Messungen") : said;
            QVERIFY2(rig.controller->waitingToolTip().contains(cause),
                     qPrintable(rig.controller->waitingToolTip()));
        }
        if (setAside > 0) {
            // The refused one is listed with the server's reason; the rest went on.
            const std::optional<QList<SetAsideMeasurement>> items = laptop.setAsideMeasurements();
            QVERIFY(items && items->size() == 1);
            QCOMPARE(items->at(0).athleteName, lukasz.name);
            // The message names the measurement refused by its athlete too.
            QVERIFY2(rig.report.errors[0].contains(lukasz.name), qPrintable(rig.report.errors[0]));
            QVERIFY2(items->at(0).reason.contains(QStringLiteral("LATIN1")),
                     qPrintable(items->at(0).reason));
            QCOMPARE(rig.controller->waitingText(),
                     QStringLiteral("Wartend: 0, zurückgestellt: 1"));
            // Sent again: refused again, still set aside, and not said twice.
            QVERIFY(laptop.sendAgain({items->at(0).id}));
            rig.controller->upload();
            QVERIFY(QTest::qWaitFor([&] { return laptop.setAsideCount() == 1; }, 30000));
            QVERIFY(rig.settled());
            QCOMPARE(rig.onServer(schema), arrived);
            QCOMPARE(rig.report.errors.size(), 1);
        }
        if (trouble == Trouble::PerUserSchema) {
            QList<QVariant> schemas;
            QCOMPARE(adminExec(db,
                               {QStringLiteral("SELECT table_schema FROM "
                                               "information_schema.tables WHERE table_name = "
                                               "'measurements'")},
                               &schemas),
                     QString());
            QCOMPARE(schemas, QList<QVariant>{QStringLiteral("verein")});
        }
    }

    // libpq's password file, whose line names the database: a password
    // from it that the server refuses is said with the file's line before
    // the question; a mistyped database name, which the server checks only
    // after the password, is said as missing instead of asking.
    void passwordFileAndDatabaseName_data()
    {
        QTest::addColumn<QString>("fileUser");
        QTest::addColumn<QString>("filePassword");
        QTest::addColumn<QString>("database"); // in the settings; empty: the server's
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("saidBeforeQuestion");
        QTest::addColumn<QStringList>("said"); // a part of each message, in order
        QTest::addColumn<int>("arrived");      // -1: none (no tables there)

        const QString user = u"plenvik_passwort"_s;
        const QString right = u"Sprung-2026"_s;
        const QString wrong = u"Sprung-2025"_s;
        QTest::newRow("the file's password refused: said with the file, then asked")
            << user << wrong << QString() << 1 << 1
            << QStringList{u"hat das Passwort aus der Passwortdatei"_s} << 1;
        QTest::newRow("the file's line for another user: asked without a word")
            << u"gast"_s << right << QString() << 1 << 0 << QStringList{} << 1;
        QTest::newRow("database mistyped, the file right for the real one: said, not asked")
            << user << right << u"fehlt_hier"_s << 0 << 0
            << QStringList{u"gibt es die Datenbank „fehlt_hier“ nicht"_s} << -1;
        QTest::newRow("database mistyped, the file's password wrong as well: asked")
            << user << wrong << u"fehlt_hier"_s << 1 << 0
            << QStringList{u"gibt es die Datenbank „fehlt_hier“ nicht"_s} << -1;
    }

    void passwordFileAndDatabaseName()
    {
        QFETCH(QString, fileUser);
        QFETCH(QString, filePassword);
        QFETCH(QString, database);
        QFETCH(int, questions);
        QFETCH(int, saidBeforeQuestion);
        QFETCH(QStringList, said);
        QFETCH(int, arrived);

        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        QVERIFY(rig.passwordFile(fileUser, filePassword));
        if (!database.isEmpty())
            rig.settings.Datenbank.name = database;
        rig.answer = u"Sprung-2026"_s;
        int saidAtQuestion = -1;
        rig.controller->askPassword = [&](const DatabaseTarget&) -> std::optional<QString> {
            if (++rig.questions == 1)
                saidAtQuestion = int(rig.report.errors.size());
            return rig.answer;
        };
        rig.controller->startUp();
        QVERIFY(rig.settled());
        QVERIFY(rig.keepAndSettle());

        QCOMPARE(rig.questions, questions);
        if (questions > 0)
            QCOMPARE(saidAtQuestion, saidBeforeQuestion);
        QCOMPARE(rig.report.errors.size(), said.size());
        for (qsizetype i = 0; i < said.size(); ++i) {
            QVERIFY2(rig.report.errors[i].contains(said[i]), qPrintable(rig.report.errors[i]));
            QVERIFY2(!rig.report.errors[i].contains(filePassword),
                     qPrintable(rig.report.errors[i]));
        }
        if (saidBeforeQuestion > 0)
            QVERIFY2(rig.report.errors[0].contains(rig.dir.filePath(u"pgpass"_s)),
                     qPrintable(rig.report.errors[0]));
        QCOMPARE(rig.onServer(), arrived);

        // "Verlauf" reads the server on its own connection: no question there either.
        HistoryWindow* history = rig.controller->historyWindow();
        QTimer closer;
        connect(&closer, &QTimer::timeout, history, [history] {
            if (history->isVisible() && !history->BusyServer->isVisible())
                history->BtnSchliessen->click();
        });
        closer.start(50);
        rig.controller->showHistory();
        QCOMPARE(rig.questions, questions);
        QCOMPARE(rig.report.errors.size(), said.size());
    }

    // An athlete whose name a LATIN1 database cannot hold is refused and set
    // aside; renamed, the new row goes in its place and arrives. The list of
    // set-aside changes, open meanwhile, follows the sending thread.
    void refusedAthleteGivesWayToItsRename()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        const QString db = rig.server.databaseName;
        QCOMPARE(adminExec(QStringLiteral("plenvik"),
                           {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(db),
                            QStringLiteral("CREATE DATABASE %1 ENCODING 'LATIN1' LC_COLLATE 'C' "
                                           "LC_CTYPE 'C' TEMPLATE template0")
                                .arg(db)}),
                 QString());
        rig.controller->startUp();
        QVERIFY(rig.settled());
        HistoryDatabase& local = rig.controller->local();
        Athlete lucja{QUuid::createUuid(), u"Łucja Nowak"_s, 2011, QString()};
        const qsizetype before = rig.finished->count();
        QVERIFY(local.saveAthlete(lucja, true)); // as "Athlet wählen" saves her
        rig.controller->upload();
        QVERIFY(QTest::qWaitFor([&] { return rig.finished->count() > before; }, 30000));
        QVERIFY(rig.settled());
        QCOMPARE(rig.controller->waitingText(), u"Wartend: 0, zurückgestellt: 1"_s);
        QCOMPARE(rig.report.errors.size(), 1);
        QVERIFY2(rig.report.errors[0].contains(u"hat den Athleten „Łucja Nowak“ abgelehnt"_s),
                 qPrintable(rig.report.errors[0]));

        int listedAtFirst = -1;
        bool emptiedWhileOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = rig.window.findChild<SetAsideDialog*>();
            if (!dialog)
                return;
            listedAtFirst = dialog->TabelleZurueckgestellt->rowCount();
            lucja.name = u"Lucja Nowak"_s;
            local.saveAthlete(lucja, true);
            rig.controller->upload();
            emptiedWhileOpen = QTest::qWaitFor(
                [&] { return dialog->TabelleZurueckgestellt->rowCount() == 0; }, 30000);
            dialog->reject();
        });
        rig.controller->showSetAside();
        QCOMPARE(listedAtFirst, 1);
        QVERIFY(emptiedWhileOpen);
        QVERIFY(rig.settled());
        QCOMPARE(rig.controller->waitingText(), u"Wartend: 0"_s);
        QList<QVariant> names;
        QCOMPARE(adminExec(db, {QStringLiteral("SELECT name FROM athletes")}, &names), QString());
        QCOMPARE(names, QList<QVariant>{u"Lucja Nowak"_s});
        QCOMPARE(rig.report.errors.size(), 1);
    }

    // A server whose backends are stopped (SIGSTOP) stands in for a network
    // that drops on an open connection: nothing answers and nothing fails.
    // "Verlauf" still opens and closes at once, and so does the program.
    void stalledServerHoldsNeitherVerlaufNorClosing()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        // Longer than the bounds below: only not waiting passes them.
        rig.controller->connectTimeoutSeconds = 30;
        rig.controller->startUp();
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.onServer(), 1);

        QList<QVariant> backends;
        QCOMPARE(adminExec(QStringLiteral("plenvik"),
                           {QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                           "'%1' AND application_name = 'Plenvik'")
                                .arg(rig.server.databaseName)},
                           &backends),
                 QString());
        QVERIFY(!backends.isEmpty());
        QFile pidFile(serverFolder() + QStringLiteral("/data/postmaster.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QList<int> stopped{pidFile.readLine().trimmed().toInt()};
        for (const QVariant& pid : backends)
            stopped.append(pid.toInt());
        for (int pid : stopped)
            QCOMPARE(::kill(pid, SIGSTOP), 0);
        const auto resume = qScopeGuard([&] {
            for (int pid : stopped)
                ::kill(pid, SIGCONT);
        });

        // The sending thread now waits on the stopped backend.
        rig.controller->keep(rig.single());
        QVERIFY(QTest::qWaitFor([&] { return rig.controller->uploading(); }, 5000));
        QTest::qWait(300);

        HistoryWindow* window = rig.controller->historyWindow();
        bool busyShown = false;
        QTimer::singleShot(500, window, [&] {
            busyShown = window->isVisible() && window->BusyServer->isVisible() &&
                        window->BtnSchliessen->isEnabled();
            window->BtnSchliessen->click();
        });
        QElapsedTimer clock;
        clock.start();
        rig.controller->showHistory();
        // A hang detector, not a speed goal.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(busyShown);
        QVERIFY(!window->isVisible());

        clock.restart();
        rig.controller.reset();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(LeftBehindThreads::running() > 0);

        // The server answers again: the threads given up on end by
        // themselves, before this test's process tears anything down.
        for (int pid : stopped)
            ::kill(pid, SIGCONT);
        QTRY_COMPARE_WITH_TIMEOUT(LeftBehindThreads::running(), 0, 40000);
    }

    // "Athlet wählen" fetches the server's changes when it opens: an athlete
    // renamed on another laptop shows renamed in the list and in the status
    // bar, and a merge made elsewhere moves the chosen athlete along.
    // Another laptop's connection holds the server: said once as busy, with no
    // raw server text, and sent again while the message is still open.
    void busyServerIsSaidAndRetriedWhileTheMessageIsOpen()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.answer = QStringLiteral("Sprung-2026");
        rig.controller->startUp();
        QVERIFY(rig.settled());
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.onServer(), 1);

        HistoryDatabase holder;
        QVERIFY(holder.open(rig.server));
        QVERIFY(holder.connection().transaction());
        QSqlQuery hold(holder.connection());
        QVERIFY(hold.exec(QStringLiteral("UPDATE revision_counter SET revision = revision + 1")));
        // The other laptop lets go a while after this one has given up waiting.
        QTimer::singleShot((LockTimeoutSeconds + 2) * 1000,
                           [&] { holder.connection().rollback(); });
        bool arrivedWhileShown = false;
        rig.report.whileErrorShown = [&](const QString&) {
            arrivedWhileShown = QTest::qWaitFor([&] { return rig.onServer() == 2; }, 30000);
        };
        QVERIFY(rig.controller->keep(rig.single()));
        QVERIFY(QTest::qWaitFor([&] { return !rig.report.errors.isEmpty(); }, 30000));
        QCOMPARE(rig.report.errors.size(), 1);
        QVERIFY2(rig.report.errors.first().startsWith(u"Ein anderer Rechner hält"_s),
                 qPrintable(rig.report.errors.first()));
        QVERIFY2(!rig.report.errors.first().contains(u"55P03"_s),
                 qPrintable(rig.report.errors.first()));
        QVERIFY(arrivedWhileShown);
    }

    // A laptop that does nothing takes over what another laptop keeps,
    // renames or deletes, as the server announces it: no send, no window
    // opened, no timer of its own.
    void changesMadeElsewhereArriveWithoutAnyAction()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        rig.controller->pollWithoutListeningMs = 600000;
        rig.controller->startUp();
        QVERIFY(rig.settled());
        OtherLaptop other(rig);
        HistoryController& idle = *other.controller;
        QSignalSpy taken(&idle, &HistoryController::serverChangesTaken);
        idle.startUp();
        QVERIFY(QTest::qWaitFor([&] { return !idle.uploading(); }, 30000));

        Athlete anna{QUuid::createUuid(), u"Anna Berger"_s, 2008, QString()};
        QVERIFY(rig.controller->local().saveAthlete(anna, true));
        rig.controller->setAthlete(anna);
        QVERIFY(rig.keepAndSettle());
        // Told to its windows once it is in its database.
        QTRY_VERIFY_WITH_TIMEOUT(!taken.isEmpty(), 20000);
        QCOMPARE(idle.local().measurementCount(anna.id), 1);

        idle.setAthlete(*idle.local().athlete(anna.id));
        anna.name = u"Anna Lind"_s;
        QVERIFY(rig.controller->local().saveAthlete(anna, true));
        rig.controller->upload();
        QTRY_COMPARE_WITH_TIMEOUT(idle.athleteText(), u"Athlet: Anna Lind"_s, 20000);

        const QUuid gone = rig.controller->local().summaries(anna.id)->first().id;
        QVERIFY(rig.controller->local().deleteMeasurement(gone, true));
        rig.controller->upload();
        QTRY_COMPARE_WITH_TIMEOUT(idle.local().measurementCount(anna.id), 0, 20000);
        QVERIFY(other.report.errors.isEmpty());
    }

    // The server process of this laptop's connection stops while its
    // machine answers: the send is given up after the deadline, said in the
    // tooltip (no box), and the next try gets through on a new connection.
    void stalledServerProcessIsGivenUpAndSaidInTheToolTip()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        rig.controller->answerDeadlineSeconds = 2;
        rig.controller->firstRetryMs = 5000; // the stall is seen before the retry
        rig.controller->startUp();
        QVERIFY(rig.keepAndSettle());
        const int backend = rig.laptopBackend();
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
        const auto resume = qScopeGuard([&] { ::kill(backend, SIGCONT); });

        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.controller->waitingText(), u"Wartend: 1"_s);
        QVERIFY2(rig.controller->waitingToolTip().contains(u"antwortet nicht"_s),
                 qPrintable(rig.controller->waitingToolTip()));
        QVERIFY(rig.report.errors.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig.onServer(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller->waitingText(), u"Wartend: 0"_s, 30000);
    }

    // A laptop of club A used with the database of club B and back: B gets
    // none of A's rows unless asked to copy them, A none of B's, no false
    // "restored" message; measured alone meanwhile and then started with a
    // server written into the settings by hand, A gets that too.
    void switchingServersKeepsEachOnesRows()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        QString error;
        const DatabaseTarget other =
            freshTestDatabase(QStringLiteral("club_zwei"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const DatabaseTarget third =
            freshTestDatabase(QStringLiteral("club_drei"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int copyQuestions = 0;
        bool copy = false;
        auto answerCopy = [&](HistoryController& controller) {
            controller.askCopyRows = [&](const DatabaseTarget&, const QString& from) {
                ++copyQuestions;
                return from.contains(u"club_controller"_s) && copy;
            };
        };
        answerCopy(*rig.controller);
        rig.controller->startUp();
        const Athlete anna{QUuid::createUuid(), u"Anna Berger"_s, 2008, QString()};
        QVERIFY(rig.controller->local().saveAthlete(anna, true));
        rig.controller->setAthlete(anna);
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.onServer(), 1);

        auto choose = [&](const QString& database, bool server = true) {
            rig.settings.Datenbank.server = server;
            rig.settings.Datenbank.name = database;
            rig.controller->applySettings();
            return rig.settled();
        };
        QVERIFY(choose(other.databaseName));
        QCOMPARE(copyQuestions, 1);
        QVERIFY(!rig.controller->athlete());
        QCOMPARE(rig.controller->local().athletes()->size(), 0);
        QVERIFY(rig.keepAndSettle());
        QCOMPARE(rig.onServer(u"public"_s, other.databaseName), 1);

        QVERIFY(choose(rig.server.databaseName));
        QCOMPARE(copyQuestions, 1);
        QCOMPARE(rig.onServer(), 1);
        QCOMPARE(rig.controller->local().measurementCount(anna.id), 1);
        QCOMPARE(rig.controller->waitingText(), u"Wartend: 0"_s);

        // Copied when asked: the third server gets A's athlete and measurement.
        copy = true;
        QVERIFY(choose(third.databaseName));
        QCOMPARE(copyQuestions, 2);
        QCOMPARE(rig.onServer(u"public"_s, third.databaseName), 1);
        QCOMPARE(rig.controller->local().measurementCount(anna.id), 1);

        // Back to A, alone for a while, then A written into the settings.
        QVERIFY(choose(rig.server.databaseName));
        QVERIFY(choose(rig.server.databaseName, false));
        QVERIFY(rig.controller->keep(rig.single()));
        rig.settings.Datenbank.server = true;
        rig.makeController();
        answerCopy(*rig.controller);
        rig.controller->startUp();
        QVERIFY(rig.settled());
        QTRY_COMPARE_WITH_TIMEOUT(rig.onServer(), 2, 20000);
        QCOMPARE(rig.onServer(u"public"_s, other.databaseName), 1);
        QCOMPARE(copyQuestions, 2);
        QVERIFY2(rig.report.errors.isEmpty(), qPrintable(rig.report.errors.join(u'\n')));
        for (const QString& message : rig.report.messages)
            QVERIFY2(!message.contains(u"Sicherung zurückgespielt"_s), qPrintable(message));
    }

    void athleteDialogTakesOverChangesMadeElsewhere()
    {
        Rig rig;
        QVERIFY2(rig.serverError.isEmpty(), qPrintable(rig.serverError));
        rig.settings.Datenbank.user = QStringLiteral("plenvik");
        rig.controller->startUp();
        QVERIFY(rig.settled());
        const Athlete anna{QUuid::createUuid(), u"Anna Berger"_s, 2008, QString()};
        const Athlete kept{QUuid::createUuid(), u"Anna Berger-Schmidt"_s, 2008, QString()};
        QVERIFY(rig.controller->local().saveAthlete(anna, true));
        rig.controller->setAthlete(anna);
        QVERIFY(rig.keepAndSettle());

        // Another laptop: Anna is joined into an athlete entered there.
        {
            DatabaseTarget elsewhere = rig.server;
            elsewhere.user = QStringLiteral("plenvik");
            HistoryDatabase server;
            QVERIFY2(server.open(elsewhere), qPrintable(server.lastError()));
            SyncServer sync(server);
            QVERIFY(sync.apply(NewOperation(OperationKind::AddAthlete, kept.id, kept), std::nullopt,
                               std::nullopt));
            QVERIFY(sync.apply(NewOperation(OperationKind::MergeAthletes, anna.id, kept),
                               std::nullopt, std::nullopt));
        }

        AthleteDialog* dialog = rig.controller->athleteDialog();
        QStringList shown;
        bool uploadEnded = false;
        QTimer::singleShot(0, dialog, [&] {
            uploadEnded = QTest::qWaitFor([&] { return !rig.controller->uploading(); }, 20000);
            QTest::qWait(50);
            for (int row = 0; row < dialog->ListAthleten->count(); ++row)
                shown << dialog->ListAthleten->item(row)->text();
            dialog->reject();
        });
        rig.controller->chooseAthlete();
        QVERIFY(uploadEnded);
        QCOMPARE(shown, QStringList{u"Anna Berger-Schmidt (2008)"_s});
        QVERIFY(rig.controller->athlete());
        QCOMPARE(rig.controller->athlete()->id, kept.id);
        QCOMPARE(rig.controller->athleteText(), u"Athlet: Anna Berger-Schmidt"_s);
        QCOMPARE(rig.controller->local().measurementCount(kept.id), 1);
    }
};

QTEST_MAIN(TestHistoryController)
#include "test_historycontroller.moc"
