// The simulated mat: its device listing through the device layer, the manual
// state, the script format and the replay on a clock the test moves.
#include "mataccess.h"
#include "pinsampling.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Phases as "on:215 off:450" (milliseconds, fractions kept), "loop" at the end.
QString describe(const MatScript& script)
{
    QStringList parts;
    // arg(double) prints six significant digits at most, so 3600 s come out as 3.6e+06 and one
    // nanosecond as 1e-06. Expected texts in the data tables have to be written in that form.
    for (const MatScript::Phase& p : script.phases())
        parts << QStringLiteral("%1:%2")
                     .arg(p.pressed ? QStringLiteral("on") : QStringLiteral("off"))
                     .arg(double(p.durationNs) / 1e6);
    if (script.loops)
        parts << QStringLiteral("loop");
    return parts.join(QLatin1Char(' '));
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // The helper has no result by which to report a failure, so qFatal ends the whole run instead
    // of letting a test go on with a short file. The QFile closes as it leaves scope, so the
    // content is on disk before the caller loads it.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Counts 10 per microsecond, to show the replay does not assume nanoseconds.
class TenMhzCounter : public TickCounter
{
public:
    // Keeps a reference only: the SimulatedTime has to outlive the counter, and advancing it is
    // seen at the next reading.
    explicit TenMhzCounter(const SimulatedTime& time) : m_time(time) {}
    qint64 frequency() const override { return 10'000'000; }
    // One tick is 100 ns, so 150 ms read as 1 500 000 ticks. The division drops what is below a
    // tick, which does not matter for the whole milliseconds used here.
    qint64 counter() const override { return m_time.nowNs() / 100; }

private:
    const SimulatedTime& m_time;
};

} // namespace

class TestSimulatedMatBackend : public QObject
{
    Q_OBJECT

private slots:
    void listsAsTheMat();
    void manualStateThroughTheDeviceLayer();
    void handleAndOpenRules();

    void parseAccepts_data();
    void parseAccepts();
    void parseRejects_data();
    void parseRejects();

    void loadScriptFaultsChangeNothing();
    void phaseLimit();
    void sizeLimit_data();
    void sizeLimit();
    void exampleSeriesIsPlausible();
    void exampleSingleJumpLoads();

    void replayFollowsTheScriptFromItsStart_data();
    void replayFollowsTheScriptFromItsStart();
    void scriptWaitsForItsStartAndRestarts();
    void streamSampledInTheAdapterFollowsTheScript();
    void streamLosesSamplesInALongStall();
};

void TestSimulatedMatBackend::listsAsTheMat()
{
    SimulatedMatBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.ScanUsbDevices();
    const UsbDeviceList& list = mat.usbDeviceList();
    QCOMPARE(list.countText, QStringLiteral("1"));
    QCOMPARE(list.libraryVersion, QStringLiteral("SIM 1.0"));
    QCOMPARE(list.rows[0].serial, QStringLiteral("SIMULATION"));
    QCOMPARE(list.rows[0].description, QStringLiteral("DAXO - USB <-> Matte"));
    QCOMPARE(list.rows[0].location, QStringLiteral("00000101"));
    QCOMPARE(list.rows[0].chipId, QStringLiteral("0000D1A0"));
    // With a count of 1, the rows behind the first have to stay blank.
    QVERIFY(list.rows[1].serial.isEmpty());
    QVERIFY(mat.MatFound());
    QVERIFY(report.errors.isEmpty());
}

void TestSimulatedMatBackend::manualStateThroughTheDeviceLayer()
{
    SimulatedMatBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QVERIFY(backend.isOpen());
    QVERIFY(backend.rtsRaised());
    QVERIFY(!backend.scripted());
    QVERIFY(!mat.ReadContact());
    backend.setManualPressed(true);
    QVERIFY(backend.manualPressed());
    QVERIFY(mat.ReadContact());
    // Standing on the mat changes bit 0x10 alone, which is CTS in the FTDI modem status; 0x01 is
    // set in both states. The status word is looked at after ReadContact() each time.
    QCOMPARE(mat.modemStatus(), 0x11u);
    backend.setManualPressed(false);
    QVERIFY(!mat.ReadContact());
    QCOMPARE(mat.modemStatus(), 0x01u);
    mat.CloseMatDevice();
    QVERIFY(!backend.isOpen());
    QVERIFY(report.errors.isEmpty());
}

void TestSimulatedMatBackend::handleAndOpenRules()
{
    SimulatedMatBackend backend;
    // A value no call here would give, so that the comparison after the refused read shows the
    // output was left alone.
    quint32 word = 0xAA;
    FT_HANDLE handle = 0;
    QCOMPARE(backend.getModemStatus(SimulatedMatBackend::Handle, word),
             FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(word, 0xAAu);
    // One trailing blank is enough to miss the device: the description has to match exactly.
    QCOMPARE(backend.openByDescription("DAXO - USB <-> Matte ", handle),
             FT_STATUS(FT_DEVICE_NOT_FOUND));
    QCOMPARE(backend.openByDescription("DAXO - USB <-> Matte", handle), FT_STATUS(FT_OK));
    QCOMPARE(handle, SimulatedMatBackend::Handle);
    // A second open is refused while the first is in force. The first handle has to survive that,
    // since the close further down still uses it.
    QCOMPARE(backend.openByDescription("DAXO - USB <-> Matte", handle),
             FT_STATUS(FT_DEVICE_NOT_OPENED));
    // The device is open at this point, so the refusal is due to the handle 0 and not to a closed
    // mat.
    QCOMPARE(backend.setRts(0), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(backend.close(handle), FT_STATUS(FT_OK));
    // A handle is good for one close; closing again reports an invalid handle rather than
    // succeeding quietly.
    QCOMPARE(backend.close(handle), FT_STATUS(FT_INVALID_HANDLE));
    char buffer[FtBackend::SerialBufferSize];
    // Index 1 is already past the end, as the simulation lists a single device at index 0.
    QCOMPARE(backend.listSerialNumber(1, buffer), FT_STATUS(FT_DEVICE_NOT_FOUND));
    quint32 chipId = 0;
    QCOMPARE(backend.deviceChipId(1, chipId), FT_STATUS(FT_DEVICE_NOT_FOUND));
}

void TestSimulatedMatBackend::parseAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phases");
    QTest::newRow("one per line") << QStringLiteral("on 0.215\noff 0.450\n")
                                  << QStringLiteral("on:215 off:450");
    // The comma is read as a decimal mark, and the fourth decimal is kept: 0,2155 s are 215.5 ms.
    QTest::newRow("decimal comma") << QStringLiteral("on 0,2155") << QStringLiteral("on:215.5");
    // The commented-out "off 9" must leave no phase behind, and the carriage return must not stick
    // to the number before it.
    QTest::newRow("comments, blanks, CR LF, tabs")
        << QStringLiteral("# Serie\r\n\r\n  on\t1   # stehen\r\n#off 9\r\noff 0.001\r\n")
        << QStringLiteral("on:1000 off:1");
    // The semicolon separates statements with or without blanks around it, and the empty statement
    // after the last one is ignored.
    QTest::newRow("several per line")
        << QStringLiteral("on 0.002; off 0.001;on 0.2 ;") << QStringLiteral("on:2 off:1 on:200");
    QTest::newRow("upper case, loop") << QStringLiteral("ON 0.5\nOff 0.5\nloop # immer wieder\n\n")
                                      << QStringLiteral("on:500 off:500 loop");
    // The byte order mark must not become part of the first word. The duration is also the longest
    // one allowed, so 3600 itself still passes.
    QTest::newRow("byte order mark")
        << QStringLiteral("\uFEFFoff 3600") << QStringLiteral("off:3.6e+06");
    // The shortest duration that passes, one unit of the nanosecond count; a tenth of it is among
    // the rejected rows.
    QTest::newRow("nanosecond") << QStringLiteral("on 0.000000001") << QStringLiteral("on:1e-06");
}

void TestSimulatedMatBackend::parseAccepts()
{
    QFETCH(QString, text);
    QFETCH(QString, phases);
    MatScript script;
    QString error;
    QVERIFY2(MatScript::parse(text, script, &error), qPrintable(error));
    QCOMPARE(describe(script), phases);
}

void TestSimulatedMatBackend::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Blank lines count towards the line number, so the fault is reported where an editor shows
    // it.
    QTest::newRow("unknown word") << QStringLiteral("on 1\n\njump 0.4")
                                  << QStringLiteral(
                                         "Zeile 3: „jump“ ist keine Anweisung. Erlaubt sind „on "
                                         "Sekunden“, „off Sekunden“ und „loop“.");
    QTest::newRow("missing duration")
        << QStringLiteral("# a\noff")
        << QStringLiteral("Zeile 2: Nach „off“ fehlt die Dauer in Sekunden.");
    // The number given is that of the line and not of the statement: the second statement of the
    // first line is still "Zeile 1".
    QTest::newRow("missing duration before ;")
        << QStringLiteral("on 1; off; on 1")
        << QStringLiteral("Zeile 1: Nach „off“ fehlt die Dauer in Sekunden.");
    QTest::newRow("extra word") << QStringLiteral("on 1 s")
                                << QStringLiteral("Zeile 1: Nach der Dauer steht zu viel: „s“.");
    // Common ending of the duration messages. Each row puts its line number and the offending
    // word, exactly as written, in front.
    const QString bad = QStringLiteral("ist keine gültige Dauer: erwartet wird eine Zahl von "
                                       "Sekunden über 0 und höchstens 3600, z. B. 0,215.");
    QTest::newRow("zero") << QStringLiteral("on 0") << QStringLiteral("Zeile 1: „0“ ") + bad;
    QTest::newRow("negative") << QStringLiteral("on -0.2")
                              << QStringLiteral("Zeile 1: „-0.2“ ") + bad;
    QTest::newRow("too long") << QStringLiteral("off 3600.5")
                              << QStringLiteral("Zeile 1: „3600.5“ ") + bad;
    QTest::newRow("not a number") << QStringLiteral("off 0.2s")
                                  << QStringLiteral("Zeile 1: „0.2s“ ") + bad;
    // A comma and a point together are refused, as the comma stands for the decimal mark and not
    // for grouping; 1,000.5 must be read neither as 1 nor as 1000.5.
    QTest::newRow("grouped") << QStringLiteral("off 1,000.5")
                             << QStringLiteral("Zeile 1: „1,000.5“ ") + bad;
    QTest::newRow("not a number at all")
        << QStringLiteral("on nan") << QStringLiteral("Zeile 1: „nan“ ") + bad;
    // Above zero as a number, but 0.1 ns is less than the one nanosecond a phase has to last.
    QTest::newRow("below a nanosecond")
        << QStringLiteral("on 0.0000000001") << QStringLiteral("Zeile 1: „0.0000000001“ ") + bad;
    QTest::newRow("loop first")
        << QStringLiteral("loop\non 1")
        << QStringLiteral(
               "Zeile 1: „loop“ braucht davor mindestens eine Phase („on …“ oder „off …“).");
    // The message names two lines, the one with the surplus statement (4) and the one with the
    // "loop" (2); the blank line between them is counted.
    QTest::newRow("after loop") << QStringLiteral("on 1\nloop\n\noff 1")
                                << QStringLiteral(
                                       "Zeile 4: Nach „loop“ (Zeile 2) darf nichts mehr folgen.");
    QTest::newRow("loop with argument")
        << QStringLiteral("on 1\nloop 3")
        << QStringLiteral("Zeile 2: Nach „loop“ steht zu viel: „3“.");
    const QString empty = QStringLiteral("Das Skript enthält keine Phase: es braucht mindestens "
                                         "eine Zeile „on Sekunden“ oder „off Sekunden“.");
    QTest::newRow("empty") << QString() << empty;
    QTest::newRow("comments only") << QStringLiteral("# on 1\n  \n") << empty;
}

void TestSimulatedMatBackend::parseRejects()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    MatScript script;
    // A phase of 42 ns, which describe() gives as 4.2e-05 ms. Finding it again after the failed
    // parse shows that a faulty text neither clears the target nor leaves its good lines in it.
    script.add(true, 42);
    QString error;
    QVERIFY(!MatScript::parse(text, script, &error));
    QCOMPARE(error, message);
    QCOMPARE(describe(script), QStringLiteral("on:4.2e-05"));
}

void TestSimulatedMatBackend::loadScriptFaultsChangeNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimulatedMatBackend backend;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("fehlt.txt"));
    QVERIFY(!backend.loadScript(missing, &error));
    // Only the beginning is compared, because the reason after the colon may differ between
    // systems.
    QVERIFY(error.startsWith(
        QStringLiteral("Die Skriptdatei „%1“ kann nicht gelesen werden: ").arg(missing)));
    QVERIFY(!backend.scripted());

    const QString good = writeFile(dir, QStringLiteral("gut.txt"), "on 1\n");
    QVERIFY(backend.loadScript(good, &error));
    QVERIFY(backend.scripted());
    QCOMPARE(backend.scriptName(), QStringLiteral("gut.txt"));

    // The first line is valid and the same as the good script's, so the fault comes after a phase
    // has been read. The script's name is checked below as well, since the phases alone could not
    // tell the two files apart.
    const QString broken = writeFile(dir, QStringLiteral("kaputt.txt"), "on 1\noff x\n");
    QVERIFY(!backend.loadScript(broken, &error));
    QVERIFY2(
        error.startsWith(QStringLiteral("Fehler in der Skriptdatei „%1“:\nZeile 2: ").arg(broken)),
        qPrintable(error));
    QCOMPARE(describe(backend.script()), QStringLiteral("on:1000"));
    QCOMPARE(backend.scriptName(), QStringLiteral("gut.txt"));
}

// At most 1 000 000 phases; even that many of the longest phase add up
// without overflow.
void TestSimulatedMatBackend::phaseLimit()
{
    QString text;
    // The longest line, "off 3600" with its line feed, has 9 characters, so 10 per phase hold the
    // whole text and the extra line without growing.
    text.reserve(10 * MatScript::MaxPhases);
    for (qsizetype i = 0; i < MatScript::MaxPhases; ++i)
        text += i % 2 ? QStringLiteral("off 3600\n") : QStringLiteral("on 3600\n");
    MatScript script;
    QString error;
    QVERIFY2(MatScript::parse(text, script, &error), qPrintable(error));
    // The cast comes first so that the product is formed in 64 bits: 1 000 000 phases of 3600 s
    // are 3.6e18 ns, below the qint64 limit of about 9.22e18.
    QCOMPARE(script.totalNs(), qint64(MatScript::MaxPhases) * 3600 * 1'000'000'000);
    // The last nanosecond belongs to the last phase. That one has the odd index 999 999 and is
    // therefore an off phase.
    QVERIFY(script.pressedAt(script.totalNs() - 1) == false);

    text += QStringLiteral("on 1\n");
    QVERIFY(!MatScript::parse(text, script, &error));
    QCOMPARE(error, QStringLiteral("Zeile 1000001: Das Skript hat mehr als 1 000 000 Phasen."));
}

void TestSimulatedMatBackend::sizeLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loads");
    QTest::newRow("exactly 16 MB") << QStringLiteral("limit") << true;
    QTest::newRow("one byte more") << QStringLiteral("large") << false;
    // A device file gives no useful size beforehand and its data never ends, so the limit has to
    // hold for the bytes actually read.
    QTest::newRow("device without end") << QStringLiteral("/dev/zero") << false;
}

// A script file is read up to 16 MB; a larger one is refused with a message
// naming the limit, and the script in use stays.
void TestSimulatedMatBackend::sizeLimit()
{
    QFETCH(QString, kind);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = kind;
    // A kind that begins with a slash is itself the path to load; the other kinds get a file made
    // to measure.
    if (!kind.startsWith(QLatin1Char('/'))) {
        QByteArray content = "on 1\n#";
        // The filler continues the comment begun by "#", so the file stays a valid script of one
        // phase. The comparison adds 1 for "large" and 0 for "limit", which puts the two sizes one
        // byte apart on either side of the limit.
        content += QByteArray(
            MatScript::MaxFileBytes - content.size() + (kind == QLatin1String("large")), 'x');
        path = writeFile(dir, QStringLiteral("gross.txt"), content);
    }
    SimulatedMatBackend backend;
    MatScript before;
    before.add(false, 5);
    backend.setScript(before, QStringLiteral("vorher.txt"));
    QString error;
    QCOMPARE(backend.loadScript(path, &error), loads);
    if (loads) {
        QCOMPARE(describe(backend.script()), QStringLiteral("on:1000"));
    } else {
        QCOMPARE(error, QStringLiteral("Die Skriptdatei „%1“ ist größer als 16 MB und wird nicht "
                                       "gelesen.")
                            .arg(path));
        QCOMPARE(backend.scriptName(), QStringLiteral("vorher.txt"));
    }
}

void TestSimulatedMatBackend::exampleSeriesIsPlausible()
{
    SimulatedMatBackend backend;
    QString error;
    QVERIFY2(backend.loadScript(QStringLiteral(PLENVIK_EXAMPLES_DIR "/serie-30s.txt"), &error),
             qPrintable(error));
    const auto& phases = backend.script().phases();
    QVERIFY(!backend.script().loops);
    QVERIFY(!phases.front().pressed);

    // A contact runs from a touch-down through its bounce to the next long
    // off phase; bounce blips are off phases of at most 5 ms.
    constexpr qint64 blip = 5'000'000;
    int contacts = 0;
    int bouncedTouchdowns = 0;
    // Negative means no touch-down yet, as phase starts are counted from 0.
    qint64 firstContact = -1;
    // Here i is the on phase of a touch-down each time round. Phase 0 is the free mat before the
    // first one.
    for (size_t i = 1; i < phases.size();) {
        QVERIFY(phases[i].pressed);
        const qint64 touchdown = phases[i].startNs;
        if (firstContact < 0)
            firstContact = touchdown;
        bool bounced = false;
        // Moves j over pairs of on-blip and off-blip to the long on phase. With on 2, off 1, on
        // 200, off 450 ms from i = 1, j goes to 3, the contact is 2 + 1 + 200 = 203 ms, the flight
        // 450 ms, and the next touch-down is at 5.
        size_t j = i;
        while (j + 1 < phases.size() && phases[j + 1].durationNs <= blip) {
            QVERIFY(phases[j].durationNs <= blip); // on-blips of the bounce
            bounced = true;
            j += 2;
        }
        ++contacts;
        bouncedTouchdowns += bounced ? 1 : 0;
        if (j + 1 >= phases.size())
            break; // the last landing: the athlete stays, then leaves
        const qint64 contact = phases[j + 1].startNs - touchdown;
        const qint64 flight = phases[j + 1].durationNs;
        QVERIFY2(contact >= 150'000'000 && contact <= 300'000'000,
                 qPrintable(QString::number(contact)));
        QVERIFY2(flight >= 350'000'000 && flight <= 550'000'000,
                 qPrintable(QString::number(flight)));
        i = j + 2;
    }
    QVERIFY2(contacts >= 38 && contacts <= 45, qPrintable(QString::number(contacts)));
    // Every touch-down needs at least one blip, the last landing included, which is counted before
    // the loop is left.
    QCOMPARE(bouncedTouchdowns, contacts);
    // Measured from the first touch-down to the end of the script, so the free time at the
    // beginning does not count towards the 30 s.
    const double seconds = double(backend.script().totalNs() - firstContact) / 1e9;
    QVERIFY2(seconds >= 28.0 && seconds <= 31.0, qPrintable(QString::number(seconds)));
}

void TestSimulatedMatBackend::exampleSingleJumpLoads()
{
    SimulatedMatBackend backend;
    QString error;
    QVERIFY2(backend.loadScript(QStringLiteral(PLENVIK_EXAMPLES_DIR "/single-jump.txt"), &error),
             qPrintable(error));
    // Off, then on with bounce, flight, on with bounce.
    int longPhases = 0;
    // Uses the same 5 ms bound as the series test: what is longer is a real phase, the rest is
    // bounce.
    for (const MatScript::Phase& p : backend.script().phases())
        longPhases += p.durationNs > 5'000'000 ? 1 : 0;
    QCOMPARE(longPhases, 4);
}

void TestSimulatedMatBackend::replayFollowsTheScriptFromItsStart_data()
{
    QTest::addColumn<bool>("loops");
    QTest::addColumn<int>("afterStartMs");
    QTest::addColumn<bool>("pressed");
    // Script: off 100 ms, on 200 ms, off 300 ms (600 ms in all).
    QTest::newRow("start") << false << 0 << false;
    // With the next row this fixes the boundary: a phase includes its first moment and excludes
    // its end, so 99 ms is still off and 100 ms is on. The rows for 299 and 300 ms do the same for
    // the release.
    QTest::newRow("just before on") << false << 99 << false;
    QTest::newRow("on") << false << 100 << true;
    QTest::newRow("end of on") << false << 299 << true;
    QTest::newRow("off again") << false << 300 << false;
    QTest::newRow("after the end") << false << 650 << false;
    QTest::newRow("long after the end") << false << 3'600'000 << false;
    // The time is taken within the round: 750 ms are 150 ms into the second one, inside the on
    // phase from 100 to 300 ms.
    QTest::newRow("loop, second round on") << true << 600 + 150 << true;
    QTest::newRow("loop, second round off") << true << 600 + 50 << false;
    // 600 299 ms are 1000 full rounds and 299 ms, the last whole millisecond of the on phase; an
    // error building up from round to round would show here.
    QTest::newRow("loop, much later") << true << 6000 * 100 + 299 << true;
}

void TestSimulatedMatBackend::replayFollowsTheScriptFromItsStart()
{
    QFETCH(bool, loops);
    QFETCH(int, afterStartMs);
    QFETCH(bool, pressed);
    SimulatedTime time;
    TenMhzCounter clock(time);
    SimulatedMatBackend backend(clock);
    MatScript script;
    script.add(false, msToNs(100));
    script.add(true, msToNs(200));
    script.add(false, msToNs(300));
    script.loops = loops;
    backend.setScript(script);
    backend.setManualPressed(true); // no effect in script mode

    // Time before the start does not count, the open's included.
    time.advanceNs(sToNs(7.5));
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.OpenMatDevice();
    // Were the replay counted from the open, the "start" row would already be 150 ms in and read
    // pressed instead of free.
    time.advanceNs(msToNs(150));
    backend.restartScript();
    time.advanceNs(msToNs(afterStartMs));
    QCOMPARE(mat.ReadContact(), pressed);
    QCOMPARE(backend.pressed(), pressed);
    QVERIFY(report.errors.isEmpty());
}

void TestSimulatedMatBackend::scriptWaitsForItsStartAndRestarts()
{
    SimulatedTime time;
    SimulatedCounter clock(time);
    SimulatedMatBackend backend(clock);
    MatScript script;
    script.add(true, msToNs(100));
    backend.setScript(script, QStringLiteral("x"));
    // The script begins with an on phase, so a free mat here shows that the replay has not begun.
    QVERIFY(!backend.pressed());
    QVERIFY(!backend.replayRunning());

    // Opening the mat does not start the script: the mat stays free, so a
    // measurement started now sees nothing until the script is started.
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.OpenMatDevice();
    time.advanceNs(msToNs(50));
    QVERIFY(!mat.ReadContact());
    QVERIFY(!backend.replayRunning());
    QCOMPARE(backend.replaySeconds(), 0.0);

    backend.restartScript();
    QVERIFY(mat.ReadContact());
    time.advanceNs(msToNs(150));
    QVERIFY(!mat.ReadContact());
    // The count goes on past the 100 ms the script lasts, although the mat is free again by then.
    QCOMPARE(backend.replaySeconds(), 0.15);

    backend.restartScript();
    QVERIFY(mat.ReadContact());
    const qint64 started = backend.replayStartCount();
    // The start is given in counts of the backend's counter, which agree with the simulated
    // nanoseconds here.
    QCOMPARE(started, time.nowNs());

    // Reopening goes on with the running replay; a new script waits again.
    time.advanceNs(msToNs(20));
    mat.CloseMatDevice();
    mat.OpenMatDevice();
    QCOMPARE(backend.replayStartCount(), started);
    // Only 20 ms of the 100 ms on phase have gone by; a replay stopped by the close would read as
    // free.
    QVERIFY(mat.ReadContact());
    backend.setScript(script, QStringLiteral("y"));
    QVERIFY(!backend.replayRunning());
    QVERIFY(!mat.ReadContact());
    QVERIFY(report.errors.isEmpty());
}

// The simulated mat sampled in its simulated adapter: the stream on a chip
// clock 0.3 % fast, read by the real sampling thread, times each change of
// the script within a sample period plus the 1 ms USB frames it arrives on.
void TestSimulatedMatBackend::streamSampledInTheAdapterFollowsTheScript()
{
    SimulatedMatBackend backend;
    backend.setAdapterClockError(0.003);
    backend.setHostStalls(1'000'000'000, 200'000'000);
    MatScript script;
    script.add(false, 2'300'000'000); // the fit settles meanwhile
    // Lengths run through 60, 83, 106, 129 and 152 ms. Five lengths against two states give each
    // state every length, and the phases add up to 2.12 s after the 2.3 s of free mat.
    for (int i = 0; i < 20; ++i)
        script.add(i % 2 == 0, 60'000'000 + qint64(i % 5) * 23'000'000);
    backend.setScript(script);
    RecordingReport report;
    MatAccess mat(backend, report);
    MatSampler::Options options;
    options.realtime = RealtimeRequest{};
    mat.sampleOnOwnThread(options);
    mat.setSampling(MatSamplingChoice{true, 10'000});
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QVERIFY2(mat.sampledInAdapter(), qPrintable(mat.samplingNote()));
    // The record may begin just after the replay, because the script's first change is 2.3 s away.
    backend.restartScript();
    mat.beginRecord();
    // This test runs in real time: 4420 ms of script plus 400 ms for the last samples to come in.
    QTest::qWait(int(script.totalNs() / 1'000'000) + 400);
    mat.ReadContact();
    mat.endRecord();

    QCOMPARE(report.errors, QStringList());
    QCOMPARE(backend.adapterLostSamples(), quint64(0));
    const std::vector<MatChange>& changes = mat.record().changes;
    // One change for each phase after the first. The end of the script adds none, as the last
    // phase is off and the mat stays free, so change i belongs to phase i + 1.
    QCOMPARE(changes.size(), size_t(20));
    const qint64 start = backend.replayStartCount();
    for (size_t i = 0; i < changes.size(); ++i) {
        const MatScript::Phase& phase = script.phases()[i + 1];
        QCOMPARE(changes[i].pressed, phase.pressed);
        const qint64 error = changes[i].tNs - (start + phase.startNs);
        // A change may appear late by one 0.1 ms sample and one 1 ms frame, with 0.1 ms to spare,
        // but hardly early.
        QVERIFY2(error > -100'000 && error < 1'200'000, qPrintable(QString::number(error)));
    }
    AdapterClockFigures clock;
    QVERIFY(mat.adapterClock(clock));
    // The chip runs at 10 000 x 1.003 = 10 030 Hz. A tolerance of 3 Hz keeps the nominal rate from
    // passing as a measured one.
    QVERIFY2(std::abs(clock.measuredHz - 10'030) < 3, qPrintable(QString::number(clock.measuredHz)));
    mat.CloseMatDevice();
}

// A host held longer than the queued transfers and the chip's buffer last:
// the stream loses samples, and the measurement says so.
void TestSimulatedMatBackend::streamLosesSamplesInALongStall()
{
    SimulatedMatBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    MatSampler::Options options;
    options.realtime = RealtimeRequest{};
    mat.sampleOnOwnThread(options);
    mat.setSampling(MatSamplingChoice{true, 10'000});
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QVERIFY(mat.sampledInAdapter());
    mat.beginRecord();
    // Set once the stream is running and the record has begun, so the loss falls inside the
    // measurement.
    backend.setHostStalls(300'000'000, 500'000'000);
    QTest::qWait(1'500);
    mat.ReadContact();
    mat.endRecord();
    QVERIFY(backend.adapterLostSamples() > 0);
    QVERIFY(mat.record().overflowed);
    // However many samples are missing, the user is told once.
    QCOMPARE(report.errors.size(), 1);
    mat.CloseMatDevice();
}

// The waits in the streaming tests need an application object with an event loop, but no window
// system.
QTEST_GUILESS_MAIN(TestSimulatedMatBackend)
#include "test_simulatedmatbackend.moc"
