// Sampling the mat in the adapter (asynchronous bit-bang) end to end: the
// device layer on the real libftdi and libusb, the adapter emulated by
// umockdev, whose chip samples a script of pin levels on a clock of its own.
// Runs with libumockdev-preload.so preloaded (see CMakeLists.txt).
#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "mataccess.h"
#include "matsampler.h"
#include "simulatedtime.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

const QByteArray MatText = QByteArrayLiteral("DAXO - USB <-> Matte");

// FTDI vendor requests as the chip receives them.
constexpr quint8 SioReset = 0x00;
constexpr quint8 SioSetModemControl = 0x01;
constexpr quint8 SioSetBaudRate = 0x03;
constexpr quint8 SioSetLatencyTimer = 0x09;
constexpr quint8 SioSetBitMode = 0x0b;

EmulatedFtdiSetup matSpec()
{
    EmulatedFtdiSetup setup;
    setup.sysName = QStringLiteral("1-2");
    setup.address = 5;
    setup.description = MatText;
    setup.serial = "DX4711AB";
    return setup;
}

// The emulated bus first (libusb must start on it), then backend and device layer.
struct Rig
{
    EmulatedUsbBus bus;
    EmulatedFtdi* chip = nullptr;
    std::optional<LibFtdiBackend> backend;
    RecordingReport report;
    std::optional<MatAccess> mat;

    explicit Rig(const EmulatedFtdiSetup& setup, int rateHz = 10'000)
    {
        bus.addRootHub(1);
        chip = &bus.addFtdi(setup);
        backend.emplace();
        mat.emplace(*backend, report);
        MatSampler::Options options;
        options.realtime = RealtimeRequest{}; // normal priority: the test's own timing is meant
        mat->sampleOnOwnThread(options);
        mat->setSampling(MatSamplingChoice{true, rateHz});
        mat->ScanUsbDevices();
    }

    // Reads the mat every few milliseconds for `ms`, as the measuring loop does.
    void readFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            mat->ReadContact();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

int indexOf(const std::vector<EmulatedFtdiRequest>& requests, quint8 request, quint16 value,
            int from = 0)
{
    for (int i = from; i < int(requests.size()); ++i)
        if (requests[size_t(i)].request == request && requests[size_t(i)].value == value)
            return i;
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(EmulatedFtdiSetup)

class TestPinSampling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setupAndCloseAsTheChipRecordsThem_data();
    void setupAndCloseAsTheChipRecordsThem();
    void everyChangeWithinOneSamplePeriodThroughTwoStalls();
    void lostSamplesEndTheMeasurement();
    void fallsBackToTheModemStatus_data();
    void fallsBackToTheModemStatus();
};

void TestPinSampling::initTestCase()
{
    // Without the preload libusb would look at the real bus: fail, never skip.
    EmulatedUsbBus probe;
    if (!EmulatedUsbBus::preloaded())
        QFAIL("not running under libumockdev-preload.so: start the test through CTest or "
              "umockdev-wrapper");
}

void TestPinSampling::setupAndCloseAsTheChipRecordsThem_data()
{
    QTest::addColumn<int>("rateHz");
    QTest::addColumn<quint16>("divisorValue");
    // libftdi asks for four times the sample rate in bit-bang mode; 3 MHz / 80 000
    // is 37.5: half a step, encoded in the value's top bits.
    QTest::newRow("1 kHz") << 1'000 << quint16(750);
    QTest::newRow("10 kHz") << 10'000 << quint16(75);
    QTest::newRow("20 kHz") << 20'000 << quint16(37 | 1 << 14);
}

void TestPinSampling::setupAndCloseAsTheChipRecordsThem()
{
    QFETCH(int, rateHz);
    QFETCH(quint16, divisorValue);
    Rig rig(matSpec(), rateHz);

    rig.mat->OpenMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY2(rig.mat->sampledInAdapter(), qPrintable(rig.mat->samplingNote()));
    QVERIFY(rig.chip->bitBangOn());
    std::vector<EmulatedFtdiRequest> requests = rig.chip->vendorRequests();
    // Only RTS (bit 2) an output, asynchronous bit-bang (mode 1); then the
    // divisor, the latency timer, and what the chip held is dropped.
    const int mode = indexOf(requests, SioSetBitMode, 0x0104);
    QVERIFY(mode >= 0);
    const int divisor = indexOf(requests, SioSetBaudRate, divisorValue, mode);
    QVERIFY(divisor > mode);
    QCOMPARE(requests[size_t(divisor)].index, quint16(0));
    QVERIFY(indexOf(requests, SioSetLatencyTimer, 2, divisor) > divisor);
    QVERIFY(indexOf(requests, SioReset, 2, divisor) > divisor);
    // RTS is driven low: the level of raised RTS in UART mode.
    QCOMPARE(rig.chip->pinWrites(), QByteArray(1, '\0'));

    const size_t beforeClose = rig.chip->vendorRequests().size();
    rig.mat->CloseMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(!rig.chip->bitBangOn());
    QVERIFY(rig.chip->rtsRaised());
    requests = rig.chip->vendorRequests();
    const int reset = indexOf(requests, SioSetBitMode, 0x0000, int(beforeClose));
    QVERIFY2(reset >= 0, "bit-bang is switched off");
    QVERIFY(indexOf(requests, SioSetModemControl, 0x0202, reset) > reset);
    QVERIFY(indexOf(requests, SioSetLatencyTimer, 16, reset) > reset);
}

void TestPinSampling::everyChangeWithinOneSamplePeriodThroughTwoStalls()
{
    EmulatedFtdiSetup setup = matSpec();
    setup.clockError = 0.003; // the chip runs 0.3 % fast
    Rig rig(setup);
    // Contacts and flights of 60 to 160 ms over 5 s of samples at the nominal 10 kHz.
    std::vector<quint64> toggles;
    for (quint64 k = 300, i = 0; k < 50'000; ++i) {
        toggles.push_back(k);
        k += 600 + (i * 373) % 1000;
    }
    rig.chip->scriptSamples(false, toggles);

    rig.mat->OpenMatDevice();
    QVERIFY2(rig.mat->sampledInAdapter(), qPrintable(rig.mat->samplingNote()));
    rig.mat->beginRecord();
    // The reading thread is held inside a reap for 200 ms, twice.
    rig.readFor(1'500);
    rig.chip->holdNextReap(200'000'000);
    rig.readFor(1'500);
    rig.chip->holdNextReap(200'000'000);
    rig.readFor(2'600);
    rig.mat->endRecord();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(!rig.mat->record().overflowed);
    QCOMPARE(rig.chip->lostSamples(), quint64(0));
    const std::vector<MatChange>& changes = rig.mat->record().changes;
    QCOMPARE(changes.size(), toggles.size());

    // Every time carries the same delay of the host's path (USB completion to
    // the reading thread; here the emulation's socket round trip), which no
    // fit can see and which drops out of every measured duration. Apart from
    // it, each change must be timed within one sample period of the script,
    // or within the uncertainty it states where that is larger: one period
    // plus the scatter of the arrivals the fit rests on, which a busy host
    // (here: the emulation's own process starved of the CPU) widens.
    const qint64 start = rig.chip->streamStartNs();
    const double period = rig.chip->samplePeriodNs();
    std::vector<qint64> errors;
    std::vector<qint64> allowed;
    for (size_t i = 0; i < changes.size(); ++i) {
        QCOMPARE(changes[i].pressed, i % 2 == 0);
        const qint64 truth = start + qint64(std::llround(double(toggles[i]) * period));
        // Judged once the fit has settled (two seconds of the stream).
        if (truth - start < 2'100'000'000)
            continue;
        errors.push_back(changes[i].tNs - truth);
        allowed.push_back(std::max<qint64>(100'000, changes[i].uncertaintyNs));
        QVERIFY2(changes[i].uncertaintyNs < 300'000,
                 qPrintable(QString::number(changes[i].uncertaintyNs)));
    }
    QVERIFY(errors.size() > 20);
    std::vector<qint64> sorted = errors;
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
    const qint64 pathDelay = sorted[sorted.size() / 2];
    QVERIFY2(pathDelay >= -50'000 && pathDelay < 1'000'000, qPrintable(QString::number(pathDelay)));
    QString far;
    for (size_t i = 0; i < errors.size(); ++i)
        if (std::abs(errors[i] - pathDelay) > allowed[i])
            far += QStringLiteral(" %1 ns (allowed %2 ns);").arg(errors[i] - pathDelay).arg(allowed[i]);
    QVERIFY2(far.isEmpty(), qPrintable(QStringLiteral("path delay %1 ns, off by").arg(pathDelay) + far));

    AdapterClockFigures clock;
    QVERIFY(rig.mat->adapterClock(clock));
    QCOMPARE(clock.nominalHz, 10'000);
    QVERIFY(clock.settled);
    QVERIFY2(std::abs(clock.measuredHz - 10'030) < 3, qPrintable(QString::number(clock.measuredHz)));
}

void TestPinSampling::lostSamplesEndTheMeasurement()
{
    Rig rig(matSpec());
    rig.chip->scriptSamples(false, {5'000, 25'000});
    rig.mat->OpenMatDevice();
    QVERIFY(rig.mat->sampledInAdapter());
    rig.readFor(2'300); // the fit has settled

    rig.mat->beginRecord();
    // Longer than the queued transfers and the chip's buffer hold.
    rig.chip->holdNextReap(700'000'000);
    rig.readFor(800);
    rig.readFor(500);

    QVERIFY(rig.chip->lostSamples() > 0);
    QVERIFY(rig.mat->record().overflowed);
    QCOMPARE(rig.report.errors.size(), 1);
    QVERIFY2(rig.report.errors.front().contains(QStringLiteral("Abtastwerte verloren")),
             qPrintable(rig.report.errors.front()));
    rig.mat->endRecord();
}

void TestPinSampling::fallsBackToTheModemStatus_data()
{
    QTest::addColumn<EmulatedFtdiSetup>("setup");
    EmulatedFtdiSetup am = matSpec();
    am.release = 0x0200; // FT8U232AM: no bit-bang mode
    QTest::newRow("AM chip") << am;
    EmulatedFtdiSetup refusing = matSpec();
    refusing.bitBangAnswered = false;
    QTest::newRow("bit mode refused") << refusing;
    EmulatedFtdiSetup inverted = matSpec();
    inverted.ctsPinInverted = true;
    QTest::newRow("polarity disagrees") << inverted;
    EmulatedFtdiSetup silent = matSpec();
    silent.streamSilent = true;
    QTest::newRow("stream does not start") << silent;
}

void TestPinSampling::fallsBackToTheModemStatus()
{
    QFETCH(EmulatedFtdiSetup, setup);
    Rig rig(setup);

    rig.mat->OpenMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(!rig.mat->sampledInAdapter());
    QVERIFY(!rig.mat->samplingNote().isEmpty());
    QVERIFY(!rig.chip->bitBangOn());
    QVERIFY(rig.chip->rtsRaised());
    QCOMPARE(rig.mat->matState(), MatState::Ready);
    // The modem status reads the mat now.
    rig.chip->setCts(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.mat->ReadContact(), 2'000);
    rig.mat->CloseMatDevice();
}

QTEST_GUILESS_MAIN(TestPinSampling)
#include "test_pinsampling.moc"
