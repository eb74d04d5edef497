/*
 * Checks ReadSettings and WriteSettings against a real INI file in a temporary folder, comparing
 * whole files byte for byte where the layout matters. init() gives each run a fresh folder and
 * sets m_path to a file that does not exist until the test or WriteSettings creates it. Prepared
 * files go in through writeFile() and results come back through readFile(), both without line end
 * translation, so CR LF is part of the expectations. Several tests start from nonDefaultSettings()
 * so that a default assigned by the read can be told from a field left untouched. The tests for
 * failing files need POSIX user ids, signals and resource limits.
 */
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets SoundSettings be a column type in a QTest data table, as soundSectionOnlyOnceChanged_data()
// uses it.
Q_DECLARE_METATYPE(SoundSettings)

namespace {

// The exact text written for default settings when there is no file yet. The optional [Datenbank]
// and [Klang] sections and the Abtastung key are absent, and the tests for those add to this text
// or alter a copy of it. A change to a default, to the key order or to the spelling has to be made
// here too.
const QByteArray kFirstFile = "[Messung]\r\n"
                              "PrellSerie=100\r\n"
                              "ZeitSerie=30\r\n"
                              "\r\n"
                              "[Grafik]\r\n"
                              "SerieZeigeMW=0\r\n"
                              "SerieZeigeYGitter=0\r\n"
                              "SerieZeigeXGitter=0\r\n"
                              "SerieZeigeCursor=0\r\n"
                              "\r\n"
                              "[Fenster]\r\n"
                              "MainLeft=10\r\n"
                              "MainTop=10\r\n"_ba;

// Settings with no field at its default, so a test sees each field being set.
AppSettings nonDefaultSettings()
{
    // The eight values set here belong to the eight keys of kFirstFile. Datenbank, Klang and
    // Abtastung keep their defaults, so a file written from these settings has the same lines as
    // kFirstFile, with other values.
    AppSettings s;
    s.PrellSerie = 80;
    s.ZeitSerie = 12;
    s.SerieZeigeMW = true;
    s.SerieZeigeYGitter = true;
    s.SerieZeigeXGitter = true;
    s.SerieZeigeCursor = true;
    s.MainLeft = -3;
    s.MainTop = 777;
    return s;
}

// Writes the bytes as given and replaces earlier content, since WriteOnly alone truncates. The
// file is closed by the destructor on return, so the content is there for the next read. A failing
// QVERIFY or QCOMPARE returns from this helper only: the test is marked as failed, but its caller
// runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// An open that fails gives a marker text instead of an empty array, so a missing file cannot pass
// for an empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Permission bits do not stop root, so the tests that take permissions away ask this first and
// skip.
bool runningAsRoot()
{
    return geteuid() == 0;
}

} // namespace

// Qt Test runs the private slots in the order declared, takes the rows for a test from the slot
// with the same name plus _data, and calls init() before each test and each row.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFileGivesDefaults();
    void firstFileIsThirteenLines();
    void workingDirectoryHoldsTheFile();
    void integerValues_data();
    void integerValues();
    void booleanValues_data();
    void booleanValues();
    void namesInAnyCaseAndLfOnlyFile();
    void roundTripKeepsNegativeAndUncheckedValues();
    void foreignContentStaysInPlace();
    void databaseSectionOnlyOnceAServerIsChosen();
    void soundSectionOnlyOnceChanged_data();
    void soundSectionOnlyOnceChanged();
    void soundValuesFromAHandEditedFile();
    void samplingKeyOnlyWhileNotTheDefault();
    void samplingValues_data();
    void samplingValues();
    void unreadableFile_data();
    void unreadableFile();
    void unwritableFile_data();
    void unwritableFile();

private:
    // Owns the folder of the current run. Replacing it in init() deletes the previous folder
    // together with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The file name has to be the one used when no path is passed, because
    // workingDirectoryHoldsTheFile() looks for the default file under this path.
    QString m_path;
};

// If a check fails in here, Qt Test does not run the test function that follows, so the tests can
// rely on a valid folder and path.
void TestSettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"Plenvik.INI"_s);
}

// A missing file is not an error: the read succeeds, sets the fields to their defaults and creates
// nothing. Starting from other values shows that the defaults are really assigned; PrellSerie, for
// example, has to go from 80 to 100.
void TestSettingsFile::missingFileGivesDefaults()
{
    AppSettings settings = nonDefaultSettings();
    QString error;
    QVERIFY(ReadSettings(settings, &error, m_path));
    QCOMPARE(settings, AppSettings{});
    QVERIFY(!QFile::exists(m_path));
}

void TestSettingsFile::firstFileIsThirteenLines()
{
    QString error;
    QVERIFY2(WriteSettings(AppSettings{}, &error, m_path), qPrintable(error));
    QCOMPARE(readFile(m_path), kFirstFile);
    // Writing the same values again changes nothing.
    QVERIFY(WriteSettings(AppSettings{}, &error, m_path));
    // The second write finds an existing file and takes its lines over. Equal bytes show that no
    // key, section or blank line is added twice.
    QCOMPARE(readFile(m_path), kFirstFile);
}

// Leaves out the path argument, so the file name is resolved against the current directory. That
// directory belongs to the whole process and has to be put back before the test ends.
void TestSettingsFile::workingDirectoryHoldsTheFile()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    AppSettings written = nonDefaultSettings();
    AppSettings read;
    // Both results go into a variable and are checked later. A QVERIFY here would return at once
    // on failure and leave the process inside a folder that is about to be deleted.
    const bool ok = WriteSettings(written, nullptr) && ReadSettings(read, nullptr);
    QDir::setCurrent(previous);
    QVERIFY(ok);
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(read, written);
}

// The rule behind the rows: a decimal number that fits 32 bits, with an optional sign and blanks
// around it, is taken as it stands. A value that breaks the rule gives the default as a whole and
// not the part that could be read, so "12abc" is 100 and not 12. Reading does not check the range,
// which is why 0 and 1000 come through.
void TestSettingsFile::integerValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("number") << "250"_ba << 250;
    QTest::newRow("blanks around") << "  42 "_ba << 42;
    QTest::newRow("zero kept, no range check") << "0"_ba << 0;
    QTest::newRow("above the dialog's range kept") << "1000"_ba << 1000;
    QTest::newRow("negative") << "-15"_ba << -15;
    QTest::newRow("plus sign") << "+15"_ba << 15;
    // C++ reads -2147483648 as a minus applied to 2147483648, which does not fit an int, so the
    // smallest value is built by subtraction.
    QTest::newRow("smallest 32-bit") << "-2147483648"_ba << qint32(-2147483647 - 1);
    QTest::newRow("trailing text") << "12abc"_ba << 100;
    QTest::newRow("hexadecimal") << "0x10"_ba << 100;
    QTest::newRow("decimal point") << "12.5"_ba << 100;
    QTest::newRow("blank inside") << "1 2"_ba << 100;
    QTest::newRow("sign only") << "-"_ba << 100;
    QTest::newRow("empty") << ""_ba << 100;
    // One more than 2147483647, the largest qint32. The value must neither wrap to a negative
    // number nor stop at the limit.
    QTest::newRow("above 32 bits") << "2147483648"_ba << 100;
    QTest::newRow("far above 32 bits") << "99999999999999999999"_ba << 100;
}

// PrellSerie stands for all integer keys; the default is 100.
void TestSettingsFile::integerValues()
{
    QFETCH(QByteArray, value);
    QFETCH(qint32, expected);
    writeFile(m_path, "[Messung]\r\nPrellSerie=" + value + "\r\nZeitSerie=1000\r\n");
    // PrellSerie starts at 80, so the rows expecting 100 pass only if the default is really
    // assigned.
    AppSettings settings = nonDefaultSettings();
    QVERIFY(ReadSettings(settings, nullptr, m_path));
    QCOMPARE(settings.PrellSerie, expected);
    // A refused PrellSerie must not end the reading: the key on the next line still counts.
    QCOMPARE(settings.ZeitSerie, 1000);
}

// 1 and 10 count as true. The word "true", an empty value and a missing key count as false, so
// these keys have no default of their own beside false.
void TestSettingsFile::booleanValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "SerieZeigeCursor=1"_ba << true;
    QTest::newRow("10") << "SerieZeigeCursor=10"_ba << true;
    QTest::newRow("blank before 1") << "SerieZeigeCursor=  1"_ba << true;
    QTest::newRow("0") << "SerieZeigeCursor=0"_ba << false;
    QTest::newRow("true") << "SerieZeigeCursor=true"_ba << false;
    QTest::newRow("empty") << "SerieZeigeCursor="_ba << false;
    // The section is there but holds a different key, so SerieZeigeCursor has to become false
    // without a line of its own.
    QTest::newRow("missing") << "Anderer=1"_ba << false;
}

void TestSettingsFile::booleanValues()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, expected);
    writeFile(m_path, "[Grafik]\r\n" + line + "\r\n");
    // Both checked fields start as true, so a false result shows that the read assigned it.
    AppSettings settings = nonDefaultSettings();
    QVERIFY(ReadSettings(settings, nullptr, m_path));
    QCOMPARE(settings.SerieZeigeCursor, expected);
    QCOMPARE(settings.SerieZeigeMW, false); // missing
}

// Section and key names match in whatever case they are written, blanks before the key and around
// "=" are ignored, and the sections may come in another order than in kFirstFile.
void TestSettingsFile::namesInAnyCaseAndLfOnlyFile()
{
    writeFile(m_path, "[MESSUNG]\n prellserie = 250\nZEITSERIE=60\n\n[fenster]\nmainleft=-20\n"
                      "MainTop=5\n[grafik]\nseriezeigemw=1\n"_ba);
    AppSettings settings;
    QVERIFY(ReadSettings(settings, nullptr, m_path));
    QCOMPARE(settings.PrellSerie, 250);
    QCOMPARE(settings.ZeitSerie, 60);
    QCOMPARE(settings.MainLeft, -20);
    QCOMPARE(settings.MainTop, 5);
    QCOMPARE(settings.SerieZeigeMW, true);

    // Writing keeps the file's spelling and gives every line CR LF.
    settings.PrellSerie = 300;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    // The line " prellserie = 250" comes back as "prellserie=300": the key keeps its spelling, the
    // blanks go. The three missing keys are added at the end of the existing [grafik] section in
    // the program's own spelling, and no second [Grafik] section appears.
    QCOMPARE(readFile(m_path), "[MESSUNG]\r\nprellserie=300\r\nZEITSERIE=60\r\n\r\n[fenster]\r\n"
                               "mainleft=-20\r\nMainTop=5\r\n[grafik]\r\nseriezeigemw=1\r\n"
                               "SerieZeigeYGitter=0\r\nSerieZeigeXGitter=0\r\n"
                               "SerieZeigeCursor=0\r\n"_ba);
}

void TestSettingsFile::roundTripKeepsNegativeAndUncheckedValues()
{
    AppSettings written = nonDefaultSettings();
    // Neither 0 nor 1000 is changed on the way out or back; the file functions leave limits to the
    // dialog.
    written.PrellSerie = 0;
    written.ZeitSerie = 1000;
    written.MainLeft = -1280;
    written.MainTop = -2147483647 - 1;
    written.SerieZeigeYGitter = false;
    QVERIFY(WriteSettings(written, nullptr, m_path));
    // Looks at the text as well, because a mistake made alike in writing and reading would cancel
    // out in the comparison below.
    QVERIFY(readFile(m_path).contains("\r\nMainLeft=-1280\r\nMainTop=-2147483648\r\n"));
    AppSettings read;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read, written);
}

// Comment lines, the unknown key Sprache and the unknown section [Drucker] have to survive a save
// at their old places, including the non-ASCII byte sequence in the printer's name.
void TestSettingsFile::foreignContentStaysInPlace()
{
    writeFile(m_path, "; Einstellungen des Messprogramms\r\n"
                      "[Messung]\r\n"
                      "PrellSerie=100\r\n"
                      "; Sekunden\r\n"
                      "ZeitSerie=30\r\n"
                      "Sprache=de\r\n"
                      "\r\n"
                      "[Drucker]\r\n"
                      "Name=Büro\r\n"
                      "\r\n"
                      "; Fensterlage\r\n"
                      "[Fenster]\r\n"
                      "MainLeft=10\r\n"_ba);
    AppSettings settings;
    // MainTop and the whole [Grafik] section are missing from the file, so the read gives them
    // defaults. The changes below then touch one key that is present and two that are not.
    QVERIFY(ReadSettings(settings, nullptr, m_path));
    settings.ZeitSerie = 60;
    settings.SerieZeigeXGitter = true;
    settings.MainTop = -5;
    QString error;
    QVERIFY2(WriteSettings(settings, &error, m_path), qPrintable(error));
    // Three ways of updating meet here. ZeitSerie is replaced on its own line, MainTop is added
    // after the last key of [Fenster], and the missing [Grafik] section goes to the end after a
    // blank line with its four keys, not just the changed one.
    QCOMPARE(readFile(m_path), "; Einstellungen des Messprogramms\r\n"
                               "[Messung]\r\n"
                               "PrellSerie=100\r\n"
                               "; Sekunden\r\n"
                               "ZeitSerie=60\r\n"
                               "Sprache=de\r\n"
                               "\r\n"
                               "[Drucker]\r\n"
                               "Name=Büro\r\n"
                               "\r\n"
                               "; Fensterlage\r\n"
                               "[Fenster]\r\n"
                               "MainLeft=10\r\n"
                               "MainTop=-5\r\n"
                               "\r\n"
                               "[Grafik]\r\n"
                               "SerieZeigeMW=0\r\n"
                               "SerieZeigeYGitter=0\r\n"
                               "SerieZeigeXGitter=1\r\n"
                               "SerieZeigeCursor=0\r\n"_ba);
}

void TestSettingsFile::databaseSectionOnlyOnceAServerIsChosen()
{
    AppSettings settings;
    settings.Datenbank.host = u"verein.example"_s; // typed, but no server chosen
    // The server flag alone decides whether the section is created; a host that is filled in does
    // not bring it about.
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    QCOMPARE(readFile(m_path), kFirstFile);

    settings.Datenbank.server = true;
    settings.Datenbank.port = 5433;
    settings.Datenbank.name = u"sprungdaten"_s;
    settings.Datenbank.user = u"trainer"_s;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    // The new section follows the old content after one blank line, and the host typed earlier is
    // now written with the rest.
    QCOMPARE(readFile(m_path), kFirstFile + "\r\n"
                                            "[Datenbank]\r\n"
                                            "Modus=Server\r\n"
                                            "Host=verein.example\r\n"
                                            "Port=5433\r\n"
                                            "Name=sprungdaten\r\n"
                                            "Benutzer=trainer\r\n"_ba);
    AppSettings read;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read, settings);

    // Back to the laptop alone: the section stays and says so.
    settings.Datenbank.server = false;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    QVERIFY(readFile(m_path).contains("[Datenbank]\r\nModus=Lokal\r\n"));
    QVERIFY(ReadSettings(read, nullptr, m_path));
    // The comparison covers host, port, name and user too, so these survive the change to
    // Modus=Lokal and are there if the server is chosen again.
    QCOMPARE(read, settings);
}

// Each row changes one field, so each of the three is shown to be enough to create the section.
// All three keys are written then, the unchanged ones with their defaults: Ein=1, Lautstaerke=70,
// Landung=0.
void TestSettingsFile::soundSectionOnlyOnceChanged_data()
{
    QTest::addColumn<SoundSettings>("changed");
    QTest::addColumn<QByteArray>("section");
    SoundSettings off;
    off.enabled = false;
    QTest::newRow("off") << off << "[Klang]\r\nEin=0\r\nLautstaerke=70\r\nLandung=0\r\n"_ba;
    SoundSettings quiet;
    quiet.volume = 25;
    QTest::newRow("volume") << quiet << "[Klang]\r\nEin=1\r\nLautstaerke=25\r\nLandung=0\r\n"_ba;
    SoundSettings click;
    click.landingClick = true;
    QTest::newRow("click") << click << "[Klang]\r\nEin=1\r\nLautstaerke=70\r\nLandung=1\r\n"_ba;
}

void TestSettingsFile::soundSectionOnlyOnceChanged()
{
    QFETCH(SoundSettings, changed);
    QFETCH(QByteArray, section);
    AppSettings settings;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    QCOMPARE(readFile(m_path), kFirstFile);

    settings.Klang = changed;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    // Compares the whole file, so the section must come last, after a blank line, with nothing
    // before it changed.
    QCOMPARE(readFile(m_path), kFirstFile + "\r\n" + section);
    AppSettings read;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read, settings);

    // Back to the defaults: the section stays and says so.
    settings.Klang = SoundSettings{};
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    // If the section were left as it was, the earlier change would come back at the next read.
    QVERIFY(readFile(m_path).endsWith("[Klang]\r\nEin=1\r\nLautstaerke=70\r\nLandung=0\r\n"));
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read, settings);
}

// Landung follows the rule of the other yes/no keys, so the word "true" gives false.
void TestSettingsFile::soundValuesFromAHandEditedFile()
{
    // Only "Ein" missing keeps the tones on; the other rules are the file's own.
    writeFile(m_path, "[klang]\r\nLautstaerke = 140\r\nLandung=true\r\n");
    AppSettings read;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read.Klang.enabled, true);
    QCOMPARE(read.Klang.volume, 140); // used as it stands; the dialog shows 100
    QCOMPARE(read.Klang.landingClick, false);
    // Replaces the first file. "x" is no number, so the volume falls back to its default of 70,
    // while the valid Ein=0 beside it still counts.
    writeFile(m_path, "[Klang]\r\nEin=0\r\nLautstaerke=x\r\n");
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read.Klang.enabled, false);
    QCOMPARE(read.Klang.volume, SoundSettings{}.volume);
}

void TestSettingsFile::samplingKeyOnlyWhileNotTheDefault()
{
    AppSettings settings;
    settings.Abtastung = 20'000;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    QByteArray withKey = kFirstFile;
    // The key belongs to [Messung] and goes right after ZeitSerie, before the blank line that ends
    // the section.
    withKey.replace("ZeitSerie=30\r\n", "ZeitSerie=30\r\nAbtastung=20000\r\n");
    QCOMPARE(readFile(m_path), withKey);
    AppSettings read;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read, settings);

    // The modem status again: the key goes, the file is as without it.
    settings.Abtastung = 0;
    QVERIFY(WriteSettings(settings, nullptr, m_path));
    // Unlike the [Datenbank] and [Klang] sections, which stay once written, this key is taken out
    // again when the value is back at 0, and no blank line remains in its place.
    QCOMPARE(readFile(m_path), kFirstFile);
}

// Abtastung is stricter than the other integer keys: a well-formed number is not enough, it must
// also be one of the offered rates. 12000 is therefore read as 0, just like text or an empty
// value.
void TestSettingsFile::samplingValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("1 kHz") << "1000"_ba << 1'000;
    QTest::newRow("10 kHz") << " 10000 "_ba << 10'000;
    QTest::newRow("a rate not offered") << "12000"_ba << 0;
    QTest::newRow("text") << "Adapter"_ba << 0;
    QTest::newRow("empty") << ""_ba << 0;
}

void TestSettingsFile::samplingValues()
{
    QFETCH(QByteArray, value);
    QFETCH(qint32, expected);
    writeFile(m_path, "[Messung]\r\nAbtastung=" + value + "\r\n");
    AppSettings read;
    // Starts at a value that is neither the default nor expected in a row, so a 0 afterwards comes
    // from the read.
    read.Abtastung = 5'000;
    QVERIFY(ReadSettings(read, nullptr, m_path));
    QCOMPARE(read.Abtastung, expected);
}

// Two ways to have a path that exists but cannot be read. The folder works for root as well, while
// the missing permission has to be skipped there.
void TestSettingsFile::unreadableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder with the file's name") << u"folder"_s;
    QTest::newRow("no read permission") << u"mode000"_s;
}

void TestSettingsFile::unreadableFile()
{
    QFETCH(QString, kind);
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(m_path));
    } else {
        if (runningAsRoot())
            QSKIP("root reads a file without read permission");
        writeFile(m_path, "[Messung]\r\nPrellSerie=250\r\n"_ba);
        // Write permission stays, so when WriteSettings fails further down, the cause is the
        // content it cannot read and not a file closed to writing.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    }
    AppSettings settings = nonDefaultSettings();
    QString error;
    QVERIFY(!ReadSettings(settings, &error, m_path));
    QVERIFY2(error.contains(u"nicht gelesen werden"), qPrintable(error));
    QVERIFY(error.contains(m_path));
    // A failed read leaves the caller's values alone, in contrast to a missing file, which resets
    // them to the defaults.
    QCOMPARE(settings, nonDefaultSettings());

    // A file that cannot be read is not replaced by a write either.
    error.clear();
    QVERIFY(!WriteSettings(AppSettings{}, &error, m_path));
    QVERIFY2(error.contains(u"nicht gespeichert werden"), qPrintable(error));
    if (kind != u"folder") {
        // Read permission has to come back first, or readFile() would return its marker instead of
        // the content.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(m_path), "[Messung]\r\nPrellSerie=250\r\n"_ba);
    }
}

// The rows fail at different points: there is no folder to write to, no new file can be made in
// the folder, or the writing breaks off partway.
void TestSettingsFile::unwritableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << u"missing"_s;
    QTest::newRow("read-only folder") << u"readonly"_s;
    QTest::newRow("disk full during the write") << u"full"_s;
}

void TestSettingsFile::unwritableFile()
{
    QFETCH(QString, kind);
    QString path = m_path;
    if (kind == u"missing") {
        // The folder "fehlt" is never created, and WriteSettings must not create it either.
        path = m_dir->filePath(u"fehlt/Plenvik.INI"_s);
    } else if (kind == u"readonly") {
        if (runningAsRoot())
            QSKIP("root writes into a read-only folder");
        writeFile(m_path, kFirstFile);
        // Takes write permission from the folder and not from the file. Entries can then be
        // neither added nor replaced, though the file itself would still accept a write.
        QVERIFY(
            QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        writeFile(m_path, kFirstFile);
    }
    AppSettings settings = nonDefaultSettings();
    QString error;
    // The file-size limit stops root too; it stands in for a full disk.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, and WriteSettings has to report that.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (kind == u"full") {
        rlimit limited = saved;
        // The text to be written passes 64 bytes in its SerieZeigeMW line: the lines before it
        // take 11 + 15 + 14 + 2 + 10 = 52 bytes and this one 16. The soft limit alone is lowered,
        // so it can be raised again without special rights.
        limited.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const bool written = WriteSettings(settings, &error, path);
    // Limit, signal handler and folder permissions go back before the first check on the result,
    // because a failing check returns at once. A limit left in place would also hit files written
    // later by this process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // Without write permission on the folder, QTemporaryDir could not delete the file in it.
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!written);
    QVERIFY2(error.contains(u"nicht gespeichert werden"), qPrintable(error));
    QVERIFY(error.contains(path));
    if (kind == u"missing")
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(readFile(m_path), kFirstFile);
    // Hidden files are counted so that a temporary file left behind shows up. The old file alone
    // makes 1; in the "missing" row nothing was ever put into the folder, so it is 0.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             kind == u"missing" ? 0 : 1);
}

// Uses QCoreApplication, so the test runs without a display. The .moc include after it is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
