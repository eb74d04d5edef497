// libpq's password file read as libpq reads it: which line gives the
// password for a server, and when libpq takes none from the file at all.
#include "passwordfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Leaves the password unset, since a target that has one is not looked up in the file. Host and
// database vary by row; port 5432 and user trainer stay fixed, so lines for port 5433 or user gast
// must not match.
DatabaseTarget club(const QString& host, const QString& database = u"plenvik"_s)
{
    DatabaseTarget target;
    target.kind = DatabaseTarget::Kind::PostgreSQL;
    target.host = host;
    target.port = 5432;
    target.databaseName = database;
    target.user = u"trainer"_s;
    return target;
}

} // namespace

class TestPasswordFile : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so no row sees the file of the
    // one before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Settings of libpq in the caller's environment could change which values are looked up,
        // or with PGPASSWORD suppress the file.
        for (const char* variable : {"PGPASSWORD", "PGHOST", "PGUSER", "PGDATABASE", "PGPORT"})
            qunsetenv(variable);
        m_file = m_dir.filePath(u"pgpass"_s);
        qputenv("PGPASSFILE", QFile::encodeName(m_file));
    }
    void cleanup()
    {
        // Also tidies up after a check that failed halfway, where a test may have left PGPASSWORD
        // set for the next one.
        QFile::remove(m_file);
        qunsetenv("PGPASSFILE");
        qunsetenv("PGPASSWORD");
    }

    void lineTakenForTheServer_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("anyDatabase");
        QTest::addColumn<int>("line"); // 0: none
        QTest::addColumn<QString>("password");

        const QString server = u"vereinsserver"_s;
        QTest::newRow("every field as given")
            << QByteArray("vereinsserver:5432:plenvik:trainer:geheim\n") << server << u"plenvik"_s
            << false << 1 << u"geheim"_s;
        QTest::newRow("asterisks for any value") << QByteArray("*:*:*:*:geheim\n") << server
                                                 << u"plenvik"_s << false << 1 << u"geheim"_s;
        QTest::newRow("the first matching line, comments and blanks counted")
            << QByteArray("# Verein\n\nvereinsserver:5432:plenvik:gast:nein\n"
                          "vereinsserver:*:plenvik:trainer:ja\nvereinsserver:5432:*:*:spaeter\n")
            << server << u"plenvik"_s << false << 4 << u"ja"_s;
        QTest::newRow("another port") << QByteArray("vereinsserver:5433:plenvik:trainer:geheim\n")
                                      << server << u"plenvik"_s << false << 0 << QString();
        QTest::newRow("an asterisk inside a value is plain")
            << QByteArray("verein*:5432:plenvik:trainer:geheim\n") << server << u"plenvik"_s
            << false << 0 << QString();
        // The file holds ge\:h\\eim:rest. Each backslash escapes the character after it, giving
        // ge:h\eim, and the first bare colon ends the password.
        QTest::newRow("escaped colon and backslash in the password")
            << QByteArray("vereinsserver:5432:plenvik:trainer:ge\\:h\\\\eim:rest\n") << server
            << u"plenvik"_s << false << 1 << u"ge:h\\eim"_s;
        QTest::newRow("escaped colons in an address")
            << QByteArray("\\:\\:1:5432:plenvik:trainer:geheim\n") << u"::1"_s << u"plenvik"_s
            << false << 1 << u"geheim"_s;
        // The CR must not become the last character of the password.
        QTest::newRow("line ending CR LF") << QByteArray("*:5432:plenvik:trainer:geheim\r\n")
                                           << server << u"plenvik"_s << false << 1 << u"geheim"_s;
        QTest::newRow("no host: localhost")
            << QByteArray("vereinsserver:5432:plenvik:trainer:nein\nlocalhost:5432:plenvik:"
                          "trainer:ja\n")
            << QString() << u"plenvik"_s << false << 2 << u"ja"_s;
        // A host that is a folder means a Unix socket there; for the default folder the line for
        // localhost is taken, for another the one with the path itself.
        QTest::newRow("socket in the default folder: localhost")
            << QByteArray("localhost:5432:plenvik:trainer:ja\n") << u"/var/run/postgresql"_s
            << u"plenvik"_s << false << 1 << u"ja"_s;
        QTest::newRow("socket in another folder: that folder")
            << QByteArray("localhost:5432:plenvik:trainer:nein\n/tmp/pg:5432:plenvik:trainer:ja\n")
            << u"/tmp/pg"_s << u"plenvik"_s << false << 2 << u"ja"_s;
        QTest::newRow("mistyped database: no line")
            << QByteArray("vereinsserver:5432:plenvik:trainer:geheim\n") << server << u"plenvk"_s
            << false << 0 << QString();
        QTest::newRow("mistyped database: the line of another one, when asked")
            << QByteArray("vereinsserver:5432:plenvik:gast:nein\n"
                          "vereinsserver:5432:plenvik:trainer:geheim\n")
            << server << u"plenvk"_s << true << 2 << u"geheim"_s;
    }

    void lineTakenForTheServer()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(bool, anyDatabase);
        QFETCH(int, line);
        QFETCH(QString, password);

        write(content, 0600);
        const std::optional<PasswordFileLine> found =
            PasswordFileLineFor(club(host, database), anyDatabase);
        // Lines count from 1, so 0 is free to mean that none was found.
        QCOMPARE(found ? found->number : 0, line);
        if (found) {
            QCOMPARE(found->password, password);
            QCOMPARE(found->file, m_file);
        }
    }

    // libpq reads the file only when it has no password otherwise, and
    // ignores one that others may read.
    void noLineWhenLibpqReadsNoFile()
    {
        // Matches any server, so each refusal below comes from its own cause and not from a field
        // that differs.
        const QByteArray line("*:*:*:*:geheim\n");
        write(line, 0600);
        QVERIFY(PasswordFileLineFor(club(u"vereinsserver"_s)));

        DatabaseTarget withPassword = club(u"vereinsserver"_s);
        withPassword.password = u"eigenes"_s;
        QVERIFY(!PasswordFileLineFor(withPassword));

        qputenv("PGPASSWORD", "aus-der-umgebung");
        QVERIFY(!PasswordFileLineFor(club(u"vereinsserver"_s)));
        // Must go before the next check, or the variable would hide whether the file's mode was
        // the cause.
        qunsetenv("PGPASSWORD");

        // Mode 0644 lets group and others read, while the content still matches.
        write(line, 0644);
        QVERIFY(!PasswordFileLineFor(club(u"vereinsserver"_s)));
        QFile::remove(m_file);
        QVERIFY(!PasswordFileLineFor(club(u"vereinsserver"_s)));
    }

    // The message names the file and the line, never the password.
    void refusalNamesTheLineWithoutThePassword()
    {
        write("# Verein\nvereinsserver:5432:plenvik:trainer:Sprung-Geheim\n", 0600);
        const DatabaseTarget target = club(u"vereinsserver"_s);
        const std::optional<PasswordFileLine> line = PasswordFileLineFor(target);
        QVERIFY(line);
        const QString message = PasswordFileRefusedMessage(target, *line);
        QVERIFY2(message.contains(m_file), qPrintable(message));
        QVERIFY2(message.contains(u"vereinsserver:5432:plenvik:trainer"_s), qPrintable(message));
        QVERIFY2(message.contains(u"Zeile 2"_s), qPrintable(message));
        QVERIFY2(!message.contains(u"Sprung-Geheim"_s), qPrintable(message));
    }

private:
    void write(const QByteArray& content, int mode)
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
        file.close();
        // Set after creation because the mode of a new file depends on the umask, and truncating
        // an existing file keeps its old mode.
        QCOMPARE(::chmod(QFile::encodeName(m_file).constData(), mode_t(mode)), 0);
    }

    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestPasswordFile)
#include "test_passwordfile.moc"
