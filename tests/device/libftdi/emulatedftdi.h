#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

    bool rtsRaised() const;
    int modemStatusPolls() const;
    int claimedInterfaces() const; // claims minus releases

    bool handleIoctl(UMockdevIoctlClient* client);

private:
    struct Urb;
    void completeControl(UMockdevIoctlData* urb);
    static void killUrb(UMockdevIoctlData* urb);
    QByteArray answerIn(quint8 requestType, quint8 request, quint16 value, quint16 index,
                        bool& stall);
    void answerOut(quint8 request, quint16 value);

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
