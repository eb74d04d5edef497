/*
 * Checks IniFile, which keeps an INI file as lines that can be read, changed, written back and
 * saved. The first three tests work in memory: bytes go in through the constructor and come out
 * through content(), value() or setValue(). The last two use real files. They check that a failed
 * save leaves the old file in place and that load() refuses what is not a regular file of limited
 * size. The POSIX calls for limits, signals and FIFOs tie the test to Unix-like systems.
 */
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void lineEnds_data();
    void lineEnds();
    void value_data();
    void value();
    void setValue_data();
    void setValue();
    void failedSaveKeepsOldFile();
    void onlyRegularFilesUpToTheLimitAreRead_data();
    void onlyRegularFilesUpToTheLimitAreRead();
};

void TestIniFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("CR LF") << "[a]\r\nk=1\r\n"_ba
                           << "[a]\r\nk=1\r\n"_ba;
    // Line ends are unified to CR LF on output, whichever kind was read.
    QTest::newRow("LF only") << "[a]\nk=1\n\n[b]\n"_ba
                             << "[a]\r\nk=1\r\n\r\n[b]\r\n"_ba;
    QTest::newRow("no end on last line") << "[a]\r\nk=1"_ba
                                         << "[a]\r\nk=1\r\n"_ba;
    QTest::newRow("byte-order mark dropped") << "\xEF\xBB\xBF[a]\r\n"_ba
                                             << "[a]\r\n"_ba;
    QTest::newRow("empty lines at the end kept") << "[a]\r\n\r\n\r\n"_ba
                                                 << "[a]\r\n\r\n\r\n"_ba;
    // These bytes are not valid UTF-8. A round trip through QString would replace them, so the
    // lines must be kept as bytes.
    QTest::newRow("bytes that are no UTF-8 kept") << "; \xE4\xF6\xFC\r\n"_ba
                                                  << "; \xE4\xF6\xFC\r\n"_ba;
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestIniFile::lineEnds()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    QCOMPARE(IniFile(input).content(), written);
}

void TestIniFile::value_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // One file for all rows, with the awkward cases in it: a repeated key, a repeated section,
    // comments, blanks and a key above the first header.
    const QByteArray file = "top=0\r\n"
                            "[Messung]\r\n"
                            "PrellSerie=120\r\n"
                            "  ZeitSerie  =  45  \r\n"
                            ";Leer=1\r\n"
                            "  ; Kommentar=2\r\n"
                            "Leer=\r\n"
                            "a=b=c\r\n"
                            "PrellSerie=999\r\n"
                            "\r\n"
                            "  [ grafik ]  \r\n"
                            "SerieZeigeMW=1\r\n"
                            "[Messung]\r\n"
                            "Zweite=1\r\n"_ba;
    // PrellSerie occurs twice in the section, as 120 and 999; the first one counts.
    QTest::newRow("plain") << file << u"Messung"_s << u"PrellSerie"_s << true << u"120"_s;
    QTest::newRow("names in other case")
        << file << u"MESSUNG"_s << u"prellserie"_s << true << u"120"_s;
    QTest::newRow("blanks around key and value")
        << file << u"Messung"_s << u"ZeitSerie"_s << true << u"45"_s;
    QTest::newRow("comment is no key") << file << u"Messung"_s << u";Leer"_s << false << QString();
    QTest::newRow("indented comment is no key")
        << file << u"Messung"_s << u"; Kommentar"_s << false << QString();
    QTest::newRow("empty value") << file << u"Messung"_s << u"Leer"_s << true << QString();
    // Only the first equals sign separates key and value, so "a=b=c" gives "b=c".
    QTest::newRow("value up to the line end") << file << u"Messung"_s << u"a"_s << true << u"b=c"_s;
    QTest::newRow("blanks inside the brackets")
        << file << u"Grafik"_s << u"SerieZeigeMW"_s << true << u"1"_s;
    QTest::newRow("key of another section")
        << file << u"Grafik"_s << u"PrellSerie"_s << false << QString();
    // An empty section name does not reach the keys above the first header.
    QTest::newRow("key before any section") << file << QString() << u"top"_s << false << QString();
    QTest::newRow("second section of a name is not read")
        << file << u"Messung"_s << u"Zweite"_s << false << QString();
    QTest::newRow("missing section") << file << u"Fenster"_s << u"MainLeft"_s << false << QString();
}

void TestIniFile::value()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // The optional keeps apart a key with an empty value, which is found, and a key that does not
    // exist. Callers can use a default for the second case only.
    const std::optional<QString> read = IniFile(content).value(section, key);
    QCOMPARE(read.has_value(), found);
    if (found)
        QCOMPARE(*read, value);
}

void TestIniFile::setValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty file gets the section")
        << QByteArray() << u"Messung"_s << u"ZeitSerie"_s << "[Messung]\r\nZeitSerie=7\r\n"_ba;
    // The section is found without regard to case. The line is written anew without its blanks,
    // but the key stays "zeitserie" as in the file.
    QTest::newRow("value replaced in place, file's spelling kept")
        << "[a]\r\n  zeitserie = 30 \r\nx=1\r\n"_ba << u"A"_s << u"ZeitSerie"_s
        << "[a]\r\nzeitserie=7\r\nx=1\r\n"_ba;
    // A new key goes after the last key of its section and not directly before the next header, so
    // the empty line still separates the two sections.
    QTest::newRow("key added before the empty line to the next section")
        << "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"_ba << u"a"_s << u"ZeitSerie"_s
        << "[a]\r\nx=1\r\nZeitSerie=7\r\n\r\n[b]\r\ny=2\r\n"_ba;
    QTest::newRow("key added before the comment heading the next section")
        << "[a]\r\nx=1\r\n\r\n; zu b\r\n[b]\r\n"_ba << u"a"_s << u"ZeitSerie"_s
        << "[a]\r\nx=1\r\nZeitSerie=7\r\n\r\n; zu b\r\n[b]\r\n"_ba;
    QTest::newRow("key added to the last section at the end")
        << "[a]\r\nx=1\r\n"_ba << u"a"_s << u"ZeitSerie"_s << "[a]\r\nx=1\r\nZeitSerie=7\r\n"_ba;
    // With no key to follow, the new line goes directly under the header, ahead of the empty line.
    QTest::newRow("key added right under a header without keys")
        << "[a]\r\n\r\n[b]\r\n"_ba << u"a"_s << u"ZeitSerie"_s
        << "[a]\r\nZeitSerie=7\r\n\r\n[b]\r\n"_ba;
    QTest::newRow("section added after one empty line")
        << "[a]\r\nx=1\r\n"_ba << u"Fenster"_s << u"MainTop"_s
        << "[a]\r\nx=1\r\n\r\n[Fenster]\r\nMainTop=7\r\n"_ba;
    // The file already ends with an empty line, which serves as the separator; adding another one
    // would widen the gap.
    QTest::newRow("no second empty line before an added section")
        << "; nur Kommentar\r\n\r\n"_ba << u"Fenster"_s << u"MainTop"_s
        << "; nur Kommentar\r\n\r\n[Fenster]\r\nMainTop=7\r\n"_ba;
    // A commented line does not count as a key: it is neither replaced nor used as the place to
    // insert after, so the new key lands above it.
    QTest::newRow("commented-out key is not the key")
        << "[a]\r\n;ZeitSerie=1\r\n"_ba << u"a"_s << u"ZeitSerie"_s
        << "[a]\r\nZeitSerie=7\r\n;ZeitSerie=1\r\n"_ba;
}

void TestIniFile::setValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    IniFile file(before);
    file.setValue(section, key, u"7");
    QCOMPARE(file.content(), after);
}

// A write that fails half-way (here: the file-size limit, which stops root as
// well, standing in for a full disk) leaves the previous file whole and no
// temporary file behind.
void TestIniFile::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Plenvik.INI"_s);
    const QByteArray old = "[a]\r\nx=1\r\n"_ba;
    QVERIFY(IniFile(old).save(path, nullptr));

    IniFile bigger(old);
    // The new value alone is 20000 characters, far beyond the limit of 4096 bytes set below, so
    // the write is bound to break off part of the way.
    bigger.setValue(u"a", u"lang", QString(20000, u'x'));

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file-size limit raises SIGXFSZ, which would end the test program by default.
    // With the signal ignored, the write call returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, which allows the old value to be
    // restored without special rights.
    limited.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool written = bigger.save(path, &error);
    // Limit and handler are put back before the first check, because a failing QVERIFY leaves the
    // function at once and would leave the limit in force for everything after it.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QVERIFY2(error.contains(u"kann nicht geschrieben werden"), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden files are listed too, since a leftover temporary file may have a name that starts
    // with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Plenvik.INI"_s});
}

void TestIniFile::onlyRegularFilesUpToTheLimitAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("FIFO") << u"fifo"_s << false;
    QTest::newRow("directory") << u"directory"_s << false;
    QTest::newRow("link to a device") << u"device"_s << false;
    // Together with the next row this fixes the border: a file of exactly MaxFileSize bytes is
    // read, one byte more is refused.
    QTest::newRow("one byte over 1 MB") << u"large"_s << false;
    QTest::newRow("exactly 1 MB") << u"limit"_s << true;
}

// A FIFO must not hang the start (it would wait for a writer), a device
// such as /dev/zero must not be read without end, and the file is read up
// to 1 MB; anything else gets the read error and the object stays as it was.
void TestIniFile::onlyRegularFilesUpToTheLimitAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Plenvik.INI"_s);
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"directory")
        QVERIFY(QDir().mkdir(path));
    else if (kind == u"device")
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The closing semicolon turns the filler that follows into one long comment line, so the
        // large content stays a valid INI file and MainTop remains readable.
        QByteArray content = "[Fenster]\r\nMainTop=5\r\n;";
        // The comparison counts as 0 or 1, so the total is MaxFileSize for "limit" and one byte
        // more for "large".
        content += QByteArray(IniFile::MaxFileSize - content.size() + (kind == u"large"), 'x');
        QCOMPARE(file.write(content), IniFile::MaxFileSize + (kind == u"large"));
    }

    // The object starts with MainTop at 1 while the regular file says 5, so the value afterwards
    // tells whether the load replaced the contents.
    IniFile ini("[Fenster]\r\nMainTop=1\r\n");
    QString error;
    QCOMPARE(ini.load(path, &error), read);
    if (read) {
        QCOMPARE(ini.value(u"Fenster", u"MainTop"), std::optional<QString>(u"5"_s));
    } else {
        QVERIFY2(error.contains(u"kann nicht gelesen werden"), qPrintable(error));
        // After a refused load the old value is still there, so settings held before the attempt
        // are not lost.
        QCOMPARE(ini.value(u"Fenster", u"MainTop"), std::optional<QString>(u"1"_s));
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
