#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "rtsctsloop.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

// What an emulated FTDI adapter looks like on the bus.
struct EmulatedFtdiSetup
{
    QString sysName; // sysfs name, e.g. "1-2" or "1-1.4"
    int bus = 1;
    int address = 2;
    quint16 product = 0x6001; // FT232R
    quint16 release = 0x0600; // bcdDevice: 0x0600 is an R chip
    QByteArray description;   // USB product string
    QByteArray serial;        // empty: the device has no serial string
    bool chipIdReadable = true;
    bool accessible = true; // false: the device node has no permissions (no udev rule)
    quint16 chipIdWords[2] = {0x1234, 0x5678}; // EEPROM words 0x43 and 0x44

    // Sampling in the chip (asynchronous bit-bang).
    bool bitBangAnswered = true; // false: the chip stalls the bit-mode request
    bool ctsPinInverted = false; // the CTS pin reads the opposite of the modem status
    bool streamSilent = false;   // bulk-in transfers never complete
    double clockError = 0;       // the chip's oscillator: +0.003 runs 0.3 % fast
    int fifoBytes = 384;         // samples the chip holds while no transfer is queued
};

// A vendor request of the control endpoint as the emulated chip received it.
struct EmulatedFtdiRequest
{
    quint8 request = 0;
    quint16 value = 0;
    quint16 index = 0;
    friend bool operator==(const EmulatedFtdiRequest&, const EmulatedFtdiRequest&) = default;
};

// One emulated FTDI adapter: answers libusb's usbfs ioctls on its device node
// (capabilities, claim/release, control URBs), the standard string and
// descriptor requests and the FTDI vendor requests. The testbed's worker
// thread runs the handler, so its state is behind a mutex.
class EmulatedFtdi
{
public:
    explicit EmulatedFtdi(EmulatedFtdiSetup setup);
    ~EmulatedFtdi();

    const EmulatedFtdiSetup& setup() const { return m_setup; }

    // CTS as the next modem-status polls see it: each poll takes the next
    // scripted state; once the script is used up, the last state stays.
    void scriptCts(const std::vector<bool>& states);
    void setCts(bool pressed) { scriptCts({pressed}); }
    // From now on every request fails as on a device that is gone; URBs in
    // flight are reaped as killed by the disconnect.
    void unplug();
    // Pulled out right after the next URB was submitted, before it is reaped.
    void unplugDuringNextTransfer();
    // Claiming the interface fails as when another program holds the adapter.
    void setBusy(bool busy);

    // The mat's state over the bit-bang stream: `initialPressed` from the
    // stream's start, toggled at each of the sample indexes (ascending).
    void scriptSamples(bool initialPressed, const std::vector<quint64>& toggles);
    // The mat's state in time instead (monotonic ns, ascending), for the
    // stream and the modem status alike: the same course read both ways.
    void scriptTimes(bool initialPressed, const std::vector<qint64>& togglesNs);
    // The next reap of a transfer waits this long first: the thread that
    // reads the stream is held inside it, as by a stalled host.
    void holdNextReap(qint64 ns);

    // RTS wired to CTS, as by a person on the mat or bridged wires: RTS set
    // by the modem-control request or by the bit-bang output byte shows on
    // CTS after `delayNs` plus the next of `jitterNs` (cycled). Unwired, CTS
    // reads as scripted (a broken wire).
    void wireRtsToCts(bool wired, qint64 delayNs = 0, std::vector<qint64> jitterNs = {});

    // Vendor out requests received (the chip's settings), in order.
    std::vector<EmulatedFtdiRequest> vendorRequests() const;
    bool bitBangOn() const;
    // Bytes written to the pins over bulk-out in bit-bang mode.
    QByteArray pinWrites() const;
    // When the stream's sample 0 was taken (monotonic ns) and the period of
    // the chip's actual clock.
    qint64 streamStartNs() const;
    double samplePeriodNs() const;
    quint64 lostSamples() const;

    bool rtsRaised() const;
    int modemStatusPolls() const;
    int claimedInterfaces() const; // claims minus releases

    bool handleIoctl(UMockdevIoctlClient* client);

private:
    void completeControl(UMockdevIoctlData* urb);
    // Bit-bang stream.
    bool submitBulk(UMockdevIoctlData* urb);
    void fillDueTransfers(qint64 nowNs);
    qint64 dueNs(UMockdevIoctlData* urb) const;
    quint64 samplesTakenBy(qint64 nowNs) const;
    bool pressedAt(quint64 sample) const;
    quint8 pinsAt(quint64 sample) const;
    bool discard(unsigned long clientAddress);
    UMockdevIoctlData* takeReady();
    void writeSamples(UMockdevIoctlData* urb, quint64 firstSample, bool overrun);
    static void killUrb(UMockdevIoctlData* urb);
    QByteArray answerIn(quint8 requestType, quint8 request, quint16 value, quint16 index,
                        bool& stall);
    bool answerOut(quint8 request, quint16 value, quint16 index);

    EmulatedFtdiSetup m_setup;
    mutable std::mutex m_mutex;
    std::deque<UMockdevIoctlData*> m_submitted; // URBs waiting to be reaped
    std::vector<bool> m_cts{false};
    size_t m_ctsNext = 0;
    bool m_unplugged = false;
    bool m_unplugAtNextSubmit = false;
    bool m_busy = false;
    bool m_rts = false;
    int m_polls = 0;
    int m_claims = 0;

    std::vector<EmulatedFtdiRequest> m_requests;
    struct Ready
    {
        UMockdevIoctlData* urb;
        bool stream;         // a bulk-in URB with samples from firstSample on
        quint64 firstSample; // written into it when it is reaped
        bool overrun = false; // the first transfer after samples were dropped
    };
    std::deque<Ready> m_ready;                    // completed bulk URBs, to be reaped
    std::deque<UMockdevIoctlData*> m_bulkPending; // bulk-in URBs waiting for samples
    bool m_lastReapGaveUrb = false;
    qint64 m_holdNextReapNs = 0;
    quint8 m_bitMode = 0;
    quint8 m_outputMask = 0;
    quint8 m_outputLevels = 0xff;
    QByteArray m_pinWrites;
    double m_baud = 9600;
    qint64 m_streamStartNs = 0;
    quint64 m_sent = 0; // samples handed over in transfers (or lost)
    quint64 m_lost = 0;
    bool m_overrunToReport = false;
    bool m_initialPressed = false;
    std::vector<quint64> m_toggles;
    std::vector<qint64> m_toggleTimes; // used when not empty
    bool pressedAtTime(qint64 ns) const;
    RtsCtsLoop m_loop;
};

// A umockdev testbed with root hubs, hubs and FTDI adapters. Must be created
// before the code under test initialises libusb; the test runs with
// libumockdev-preload.so preloaded.
class EmulatedUsbBus
{
public:
    EmulatedUsbBus();
    ~EmulatedUsbBus();
    EmulatedUsbBus(const EmulatedUsbBus&) = delete;
    EmulatedUsbBus& operator=(const EmulatedUsbBus&) = delete;

    // True when the program runs under umockdev's preload library. Ask while
    // a testbed exists: umockdev keeps the answer of its first check.
    static bool preloaded();

    // A root hub "usbN" (address 1) and external hubs such as "1-1".
    void addRootHub(int bus);
    void addHub(const QString& sysName, int bus, int address);
    EmulatedFtdi& addFtdi(const EmulatedFtdiSetup& setup);
    // Pulls a device out: the kernel's "remove" event, then its sysfs entry
    // goes. An adapter's emulation fails every request from then on.
    void unplug(const QString& sysName);
    // Where the testbed keeps a /dev path.
    QByteArray realPath(const QByteArray& devPath) const;

private:
    QString addUsbDevice(const QString& sysName, int bus, int address,
                         const QByteArray& descriptors, const QByteArray& vendor,
                         const QByteArray& product, const QByteArray& release,
                         const QByteArray& productName, const QByteArray& serial);

    UMockdevTestbed* m_testbed = nullptr;
    std::map<QString, QByteArray> m_sysPaths; // by sysfs name
    std::map<QString, EmulatedFtdi*> m_adapters;
    std::vector<std::unique_ptr<EmulatedFtdi>> m_devices;
    std::vector<UMockdevIoctlBase*> m_handlers;
};
