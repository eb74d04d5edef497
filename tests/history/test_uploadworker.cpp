// The sending thread: measurements written on the test's (window) thread
// reach the server from the worker's own thread, each once; a server that
// does not answer leaves the window's thread free; libpq's password rules.
#include "historytestsupport.h"
#include "measurementrecorder.h"
#include "uploadworker.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

// A worker on its own thread, stopped and gone at the end of the test.
class WorkerRig
{
public:
    explicit WorkerRig(const QString& localFile)
        : worker(new UploadWorker(localFile)), uploaded(worker, &UploadWorker::uploaded)
    {
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
    }
    ~WorkerRig()
    {
        thread.quit();
        thread.wait();
    }

    void setServer(const std::optional<DatabaseTarget>& server)
    {
        QMetaObject::invokeMethod(
            worker, [w = worker, server] { w->setServer(server); }, Qt::QueuedConnection);
    }
    void requestUpload()
    {
        QMetaObject::invokeMethod(worker, &UploadWorker::upload, Qt::QueuedConnection);
    }
    // Requests an upload and waits for its answer: complete, and the error.
    std::pair<bool, QString> upload()
    {
        const qsizetype before = uploaded.count();
        requestUpload();
        if (!QTest::qWaitFor([&] { return uploaded.count() > before; }, 30000))
            return {false, QStringLiteral("no answer from the worker")};
        const UploadResult answer = uploaded.last().at(0).value<UploadResult>();
        return {answer.complete, answer.error};
    }

    QThread thread;
    UploadWorker* worker;
    QSignalSpy uploaded;
};

int rowCount(HistoryDatabase& database, const QString& table)
{
    QSqlQuery query(database.connection());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// A TCP port on 127.0.0.1 that takes connections and never answers: a
// server that hangs, or one behind a network that swallows the packets.
class SilentServer
{
public:
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    int port = 0;

private:
    int m_socket = -1;
};

} // namespace

class TestUploadWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString localFile(const QString& name) const
    {
        return m_dir.filePath(name + QStringLiteral(".sqlite"));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sendsFromItsOwnThreadEachMeasurementOnce()
    {
        QString error;
        const DatabaseTarget server =
            freshTestDatabase(QStringLiteral("worker"), m_dir.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // The window's side: its own connection, measurements queued for the server.
        const QString file = localFile(QStringLiteral("worker-laptop"));
        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(file)));
        const Athlete athlete{QUuid::createUuid(), QStringLiteral("Lea Groß"), 2008, QString()};
        QVERIFY(local.saveAthlete(athlete));
        MeasurementRecorder recorder(local);
        recorder.setServer(server);
        QList<MeasurementRecord> records;
        for (int i = 0; i < 3; ++i) {
            records.append(sampleSeries(QUuid::createUuid(), athlete.id, 5 + i));
            QVERIFY(recorder.record(records.last()));
        }
        QCOMPARE(recorder.waitingForServer(), 3);

        WorkerRig rig(file);
        // Without a server there is nothing to send, and nothing fails.
        auto [complete, uploadError] = rig.upload();
        QVERIFY2(complete, qPrintable(uploadError));
        rig.setServer(server);
        std::tie(complete, uploadError) = rig.upload();
        QVERIFY2(complete, qPrintable(uploadError));
        // The window's connection sees the queue the worker emptied.
        QCOMPARE(recorder.waitingForServer(), 0);

        // One more, sent with a request already waiting: still each once.
        records.append(sampleSeries(QUuid::createUuid(), athlete.id, 9));
        QVERIFY(recorder.record(records.last()));
        rig.requestUpload();
        std::tie(complete, uploadError) = rig.upload();
        QVERIFY2(complete, qPrintable(uploadError));
        QCOMPARE(recorder.waitingForServer(), 0);

        HistoryDatabase check;
        QVERIFY2(check.open(server), qPrintable(check.lastError()));
        QCOMPARE(rowCount(check, QStringLiteral("measurements")), 4);
        QCOMPARE(rowCount(check, QStringLiteral("jumps")), 5 + 6 + 7 + 9);
        for (const MeasurementRecord& record : records)
            QVERIFY(*check.measurement(record.id) == record);
    }

    void serverThatDoesNotAnswerLeavesTheWindowThreadFree()
    {
        SilentServer silent;
        QVERIFY(silent.port > 0);
        DatabaseTarget server;
        server.kind = DatabaseTarget::Kind::PostgreSQL;
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port;
        server.databaseName = QStringLiteral("plenvik");
        server.user = QStringLiteral("plenvik");
        // Long enough that the checks below on this thread come first, even on a busy machine.
        server.connectTimeoutSeconds = 5;

        const QString file = localFile(QStringLiteral("silent-laptop"));
        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(file)));
        MeasurementRecorder recorder(local);
        recorder.setServer(server);
        QVERIFY(recorder.record(sampleSeries(QUuid::createUuid(), QUuid(), 3)));

        WorkerRig rig(file);
        rig.setServer(server);
        rig.requestUpload();
        // While the worker waits for the server, this thread goes on
        // measuring and keeping measurements.
        QVERIFY(recorder.record(sampleSeries(QUuid::createUuid(), QUuid(), 4)));
        QCoreApplication::processEvents();
        QCOMPARE(rig.uploaded.count(), 0);
        QCOMPARE(recorder.waitingForServer(), 2);

        QVERIFY(QTest::qWaitFor([&] { return rig.uploaded.count() == 1; }, 30000));
        const UploadResult result = rig.uploaded[0][0].value<UploadResult>();
        QCOMPARE(result.complete, false);
        QCOMPARE(result.failure, ServerFailure::Unreachable);
        const QString error = result.error;
        QVERIFY2(error.contains(QStringLiteral("plenvik@127.0.0.1")), qPrintable(error));
        QVERIFY2(!ServerWantsPassword(error), qPrintable(error));
        QCOMPARE(recorder.waitingForServer(), 2);
    }

    void passwordFromTheFileOrGiven_data()
    {
        QTest::addColumn<QString>("passwordFile"); // its password line, empty: no file
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("errorPart");

        const QString right = QStringLiteral("Sprung-2026");
        QTest::newRow("none") << QString() << 0600 << QString() << false
                              << QStringLiteral("no password supplied");
        QTest::newRow("file") << right << 0600 << QString() << true << QString();
        // libpq ignores a password file that others can read.
        QTest::newRow("file readable by others")
            << right << 0644 << QString() << false << QStringLiteral("no password supplied");
        QTest::newRow("wrong in file") << QStringLiteral("falsch") << 0600 << QString() << false
                                       << QStringLiteral("password authentication failed");
        QTest::newRow("given") << QString() << 0600 << right << true << QString();
        QTest::newRow("given wrong") << QString() << 0600 << QStringLiteral("falsch") << false
                                     << QStringLiteral("password authentication failed");
        QTest::newRow("given beats file")
            << QStringLiteral("falsch") << 0600 << right << true << QString();
    }

    void passwordFromTheFileOrGiven()
    {
        if (!testingPostgres())
            QSKIP("needs the PostgreSQL test server");
        QFETCH(QString, passwordFile);
        QFETCH(int, fileMode);
        QFETCH(QString, given);
        QFETCH(bool, complete);
        QFETCH(QString, errorPart);

        QString error;
        DatabaseTarget server =
            freshTestDatabase(QStringLiteral("club_password"), QString(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        server.user = QStringLiteral("plenvik_passwort");
        server.password = given;

        // libpq's password file, where PGPASSFILE points (~/.pgpass otherwise).
        const QString pgpass = m_dir.filePath(QStringLiteral("pgpass"));
        QFile::remove(pgpass);
        if (!passwordFile.isEmpty()) {
            QFile file(pgpass);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("*:*:%1:%2:%3\n")
                           .arg(server.databaseName, server.user, passwordFile)
                           .toUtf8());
            file.close();
            QVERIFY(::chmod(QFile::encodeName(pgpass).constData(), mode_t(fileMode)) == 0);
        }
        qputenv("PGPASSFILE", QFile::encodeName(pgpass));

        const QString file = localFile(QStringLiteral("password-laptop-") +
                                       QString::fromLatin1(QTest::currentDataTag()));
        HistoryDatabase local;
        QVERIFY(local.open(DatabaseTarget::sqlite(file)));
        MeasurementRecorder recorder(local);
        recorder.setServer(server);
        QVERIFY(recorder.record(sampleSeries(QUuid::createUuid(), QUuid(), 2)));

        WorkerRig rig(file);
        rig.setServer(server);
        const auto [sent, uploadError] = rig.upload();
        qunsetenv("PGPASSFILE");
        QCOMPARE(sent, complete);
        QCOMPARE(recorder.waitingForServer(), complete ? 0 : 1);
        if (!complete) {
            QVERIFY2(uploadError.contains(errorPart), qPrintable(uploadError));
            QVERIFY2(ServerWantsPassword(uploadError), qPrintable(uploadError));
            QVERIFY2(!uploadError.contains(QStringLiteral("Sprung-2026")), qPrintable(uploadError));
        }
    }

    void germanServerRefusingThePassword()
    {
        // A server set up in German refuses in German, before it knows the
        // client's encoding, so the umlaut and quotation marks are replaced
        // (as a Debian server with German messages sent it).
        QVERIFY(ServerWantsPassword(QStringLiteral(
            "connection to server at \"localhost\" (127.0.0.1), port 54329 failed: FATAL:  "
            "Passwort-Authentifizierung f?r Benutzer >>plenvik<< fehlgeschlagen")));
    }
};

QTEST_GUILESS_MAIN(TestUploadWorker)
#include "test_uploadworker.moc"
