// GLib's headers use "signals" as a name, which Qt defines as a keyword: include them first.
#include <glib/gstdio.h>
#include <umockdev.h>

#include "emulatedftdi.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// FTDI vendor requests (libftdi's SIO_* numbers).
constexpr quint8 SioReset = 0x00;
constexpr quint8 SioSetModemControl = 0x01;
constexpr quint8 SioPollModemStatus = 0x05;
constexpr quint8 SioSetBaudRate = 0x03;
constexpr quint8 SioSetBitMode = 0x0b;
constexpr quint8 SioReadPins = 0x0c;
constexpr quint8 SioReadEeprom = 0x90;
constexpr quint16 SioPurgeChipToHost = 2; // SIO_RESET value that drops what the chip holds for the host
constexpr quint8 BitModeBitBang = 0x01;
constexpr int PacketSize = 64;
// The two status bytes at the head of each packet leave 62 bytes for samples.
constexpr int StatusBytes = 2;
// Longest wait of a reap for the next transfer to fill: libusb asks again.
constexpr qint64 ReapWaitNs = 10'000'000;

// The one clock for stream start, scripted toggle times and RTS changes, so they can be compared.
// Setting the wall clock does not move it.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The baud rate the chip's divisor encodes (3 MHz base clock, eighths in
// the two top bits of the value and bit 0 of the index), as libftdi sets it.
double baudFromDivisor(quint16 value, quint16 index)
{
    // Maps the three-bit code to eighths. For example, value 0x4003 with index 0 gives whole = 3
    // and code = 1, which is 4 eighths: 3'000'000 / 3.5, about 857'143 baud.
    static constexpr int Eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    const int whole = value & 0x3fff;
    const int code = ((value >> 14) & 3) | ((index & 1) << 2);
    // Divisors 0 and 1 without a fraction are special values. The formula below would divide by
    // zero for the first and give 3 MHz instead of 2 MHz for the second.
    if (whole == 0 && code == 0)
        return 3'000'000;
    if (whole == 1 && code == 0)
        return 2'000'000;
    return 3'000'000.0 / (whole + Eighths[code] / 8.0);
}
constexpr quint16 RtsHigh = 0x0202; // RTS mask and RTS set
constexpr quint16 RtsLow = 0x0200;

// Low byte first, as USB sends its 16-bit fields: 0x0403 becomes 03 04.
QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xff);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray deviceDescriptor(quint8 deviceClass, quint16 vendor, quint16 product, quint16 release,
                            bool hasSerial)
{
    QByteArray d;
    // Length of the whole descriptor in bytes; the fields added below must add up to it.
    d += char(18);
    d += char(1);      // device descriptor
    d += le16(0x0200); // USB 2.0
    d += char(deviceClass);
    d += char(0);
    d += char(0);
    d += char(8); // endpoint 0 packet size
    d += le16(vendor);
    d += le16(product);
    d += le16(release);
    d += char(1); // manufacturer string
    d += char(2); // product string
    // Index 0 tells the host that there is no serial number string. The indexes 1 to 3 must match
    // the string numbers in answerIn().
    d += char(hasSerial ? 3 : 0);
    d += char(1); // one configuration
    return d;
}

// clang-format off
QByteArray ftdiConfiguration()
{
    // The total length is 9 + 9 + 7 + 7 = 32 and must change with the blocks. The packet size of
    // 64 in both endpoints is PacketSize.
    const char bytes[] = {
        9, 2, 32, 0, 1, 1, 0, char(0x80), 45,                 // configuration, 32 bytes, 90 mA
        9, 4, 0, 0, 2, char(0xff), char(0xff), char(0xff), 2, // vendor interface, two endpoints
        7, 5, char(0x81), 2, 64, 0, 0,                        // bulk in
        7, 5, 0x02, 2, 64, 0, 0,                              // bulk out
    };
    return QByteArray(bytes, sizeof bytes);
}

QByteArray hubConfiguration()
{
    // The total length here is 9 + 9 + 7 = 25.
    const char bytes[] = {
        9, 2, 25, 0, 1, 1, 0, char(0xe0), 0, // configuration
        9, 4, 0, 0, 1, 9, 0, 0, 0,           // hub interface
        7, 5, char(0x81), 3, 4, 0, 12,       // interrupt in
    };
    return QByteArray(bytes, sizeof bytes);
}
// clang-format on

QByteArray stringDescriptor(const QByteArray& ascii)
{
    // Two header bytes, then each character as UTF-16 with a zero high byte, which is right for
    // ASCII alone. "FTDI" gives 2 + 2 * 4 = 10 bytes. The length has to fit into one byte, so 126
    // characters are the limit.
    QByteArray d;
    d += char(2 + 2 * ascii.size());
    d += char(3);
    for (char c : ascii) {
        d += c;
        d += char(0);
    }
    return d;
}

// GObject subclass of UMockdevIoctlBase that hands every ioctl to its EmulatedFtdi.
struct FtdiIoctlHandler
{
    // Has to stay the first member: GObject and ftdiHandleIoctl() use the same address for the
    // parent and for this struct.
    UMockdevIoctlBase parent;
    // Not owned. The device lives in m_devices of the EmulatedUsbBus.
    EmulatedFtdi* device;
};
struct FtdiIoctlHandlerClass
{
    UMockdevIoctlBaseClass parent_class;
};

// Defines ftdi_ioctl_handler_get_type() and expects the two functions below under exactly these
// names.
G_DEFINE_TYPE(FtdiIoctlHandler, ftdi_ioctl_handler, UMOCKDEV_TYPE_IOCTL_BASE)

gboolean ftdiHandleIoctl(UMockdevIoctlBase* base, UMockdevIoctlClient* client)
{
    return reinterpret_cast<FtdiIoctlHandler*>(base)->device->handleIoctl(client);
}

void ftdi_ioctl_handler_class_init(FtdiIoctlHandlerClass* klass)
{
    UMOCKDEV_IOCTL_BASE_CLASS(klass)->handle_ioctl = ftdiHandleIoctl;
}

void ftdi_ioctl_handler_init(FtdiIoctlHandler* self)
{
    // addFtdi() sets the device before it attaches the handler, so no ioctl arrives while this is
    // null.
    self->device = nullptr;
}

} // namespace

EmulatedFtdi::EmulatedFtdi(EmulatedFtdiSetup setup) : m_setup(std::move(setup)) {}

// Each of the three queues owns one reference per URB. A URB sits in one queue at a time and takes
// its reference along when it moves, so each is released once.
EmulatedFtdi::~EmulatedFtdi()
{
    for (UMockdevIoctlData* urb : m_submitted)
        g_object_unref(urb);
    for (const Ready& ready : m_ready)
        g_object_unref(ready.urb);
    for (UMockdevIoctlData* urb : m_bulkPending)
        g_object_unref(urb);
}

// One state per modem status poll; after the last one it repeats. {true, false} answers true,
// false, false and so on. An empty list becomes one released state, because answerIn() takes the
// index size() - 1.
void EmulatedFtdi::scriptCts(const std::vector<bool>& states)
{
    std::lock_guard lock(m_mutex);
    m_cts = states.empty() ? std::vector<bool>{false} : states;
    m_ctsNext = 0;
}

// Sets the flag alone. URBs in flight stay queued, and handleIoctl() hands them back as killed
// when they are reaped.
void EmulatedFtdi::unplug()
{
    std::lock_guard lock(m_mutex);
    m_unplugged = true;
}

// Takes effect right after the next control URB has been accepted: its submission succeeds and its
// reaping reports the shutdown. Bulk URBs do not set it off.
void EmulatedFtdi::unplugDuringNextTransfer()
{
    std::lock_guard lock(m_mutex);
    m_unplugAtNextSubmit = true;
}

// While set, claiming the interface fails with EBUSY. Claims made before stay counted.
void EmulatedFtdi::setBusy(bool busy)
{
    std::lock_guard lock(m_mutex);
    m_busy = busy;
}

bool EmulatedFtdi::rtsRaised() const
{
    std::lock_guard lock(m_mutex);
    return m_rts;
}

int EmulatedFtdi::modemStatusPolls() const
{
    std::lock_guard lock(m_mutex);
    return m_polls;
}

// Successful claims minus releases, so 0 once whoever opened the adapter has given it back.
int EmulatedFtdi::claimedInterfaces() const
{
    std::lock_guard lock(m_mutex);
    return m_claims;
}

// Runs under the mutex that handleIoctl() holds. A request without an answer, such as a string
// number that does not exist, falls through to the end and stalls.
QByteArray EmulatedFtdi::answerIn(quint8 requestType, quint8 request, quint16 value, quint16 index,
                                  bool& stall)
{
    if (requestType == 0x80 && request == 6) { // GET_DESCRIPTOR
        // The high byte of value is the descriptor type, the low byte its number: 0x0302 asks for
        // string 2, the description.
        const int type = value >> 8;
        const int number = value & 0xff;
        if (type == 1)
            return deviceDescriptor(0, 0x0403, m_setup.product, m_setup.release,
                                    !m_setup.serial.isEmpty());
        if (type == 2)
            return ftdiConfiguration();
        if (type == 3) {
            if (number == 0)
                return QByteArray("\x04\x03\x09\x04", 4); // English (US)
            if (number == 1)
                return stringDescriptor("FTDI");
            if (number == 2)
                return stringDescriptor(m_setup.description);
            if (number == 3 && !m_setup.serial.isEmpty())
                return stringDescriptor(m_setup.serial);
        }
    } else if (requestType == 0xc0 && request == SioPollModemStatus) {
        ++m_polls;
        bool cts = m_cts[std::min(m_ctsNext, m_cts.size() - 1)];
        // Scripted times go before the scripted poll states, and then the answer depends on the
        // clock and not on the number of polls.
        if (!m_toggleTimes.empty())
            cts = pressedAtTime(monotonicNs());
        if (m_ctsNext < m_cts.size())
            ++m_ctsNext;
        // pressedAt() passes its state through m_loop in the same way, so polls and stream samples
        // follow one rule.
        cts = m_loop.pressedAt(cts, monotonicNs());
        // Real chips also report bit 0 in the modem byte; 0x60: transmitter empty.
        QByteArray status(2, '\0');
        status[0] = char(0x01 | (cts ? 0x10 : 0x00));
        status[1] = char(0x60);
        return status;
    } else if (requestType == 0xc0 && request == SioReadPins) {
        // A count of n samples makes n - 1 the latest one. Before the stream has begun the count
        // is 0, and sample 0 is used.
        const quint64 sample = samplesTakenBy(monotonicNs());
        return QByteArray(1, char(pinsAt(sample > 0 ? sample - 1 : 0)));
    } else if (requestType == 0xc0 && request == SioReadEeprom && m_setup.chipIdReadable &&
               (index == 0x43 || index == 0x44)) {
        // Addresses 0x43 and 0x44 are entries 0 and 1. Other EEPROM addresses stall, and so do
        // these two when the chip ID is set as not readable.
        return le16(m_setup.chipIdWords[index - 0x43]);
    }
    stall = true;
    return {};
}

// Recorded before it is judged, so a refused request shows up in vendorRequests() too. Returning
// false makes the control transfer stall; requests not handled here are accepted without effect.
bool EmulatedFtdi::answerOut(quint8 request, quint16 value, quint16 index)
{
    m_requests.push_back(EmulatedFtdiRequest{request, value, index});
    // The high byte is a mask. Without its RTS bit the request leaves RTS as it was.
    if (request == SioSetModemControl && (value & 0x0200)) {
        if (value == RtsHigh)
            m_rts = true;
        else if (value == RtsLow)
            m_rts = false;
        m_loop.rtsChanged(m_rts, monotonicNs());
    } else if (request == SioSetBitMode) {
        if (!m_setup.bitBangAnswered)
            return false;
        // High byte mode, low byte the pins driven as outputs: 0x0104 is bit-bang with the RTS pin
        // as the one output.
        m_bitMode = quint8(value >> 8);
        m_outputMask = quint8(value & 0xff);
        if (m_bitMode == BitModeBitBang) {
            m_streamStartNs = monotonicNs();
            m_sent = 0;
        }
    } else if (request == SioSetBaudRate) {
        // Sample times are computed as start plus number times period. A new period with the old
        // start would move samples already taken, so the count begins again.
        m_baud = baudFromDivisor(value, index);
        m_streamStartNs = monotonicNs();
        m_sent = 0;
    } else if (request == SioReset && value == SioPurgeChipToHost) {
        // The stream starts afresh: sample 0 is taken now.
        m_streamStartNs = monotonicNs();
        m_sent = 0;
    }
    return true;
}

// Toggles are sample numbers in ascending order, as the binary search in pressedAt() needs. With
// false and {100, 250}, samples 100 to 249 are pressed. Times from scriptTimes() go before them
// while they are set.
void EmulatedFtdi::scriptSamples(bool initialPressed, const std::vector<quint64>& toggles)
{
    std::lock_guard lock(m_mutex);
    m_initialPressed = initialPressed;
    m_toggles = toggles;
}

// Toggle times are in ns of the monotonic clock, ascending. Unlike sample numbers they apply to
// modem status polls as well, so both ways of reading see the same presses.
void EmulatedFtdi::scriptTimes(bool initialPressed, const std::vector<qint64>& togglesNs)
{
    std::lock_guard lock(m_mutex);
    m_initialPressed = initialPressed;
    m_toggles.clear();
    m_toggleTimes = togglesNs;
}

// Counts the toggles at or before ns; an odd count flips the initial state. With false and {100,
// 200}, 99 is released, 100 is pressed and 200 is released again.
bool EmulatedFtdi::pressedAtTime(qint64 ns) const
{
    const auto passed = std::upper_bound(m_toggleTimes.begin(), m_toggleTimes.end(), ns);
    return m_initialPressed != ((passed - m_toggleTimes.begin()) % 2 == 1);
}

// Delays a single reap. The samples follow the clock and go on meanwhile, so a long enough hold
// can overflow the chip's buffer.
void EmulatedFtdi::holdNextReap(qint64 ns)
{
    std::lock_guard lock(m_mutex);
    m_holdNextReapNs = ns;
}

std::vector<EmulatedFtdiRequest> EmulatedFtdi::vendorRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool EmulatedFtdi::bitBangOn() const
{
    std::lock_guard lock(m_mutex);
    return m_bitMode == BitModeBitBang;
}

QByteArray EmulatedFtdi::pinWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_pinWrites;
}

// Sample n was taken at this time plus n periods. The value changes with bit-bang mode being set,
// a new baud rate and a purge.
qint64 EmulatedFtdi::streamStartNs() const
{
    std::lock_guard lock(m_mutex);
    return m_streamStartNs;
}

// A baud rate of 40'000 with no clock error is 10'000 samples a second, or 100'000 ns each. A
// clock error of 0.01 makes the chip fast, with about 99'010 ns each.
double EmulatedFtdi::samplePeriodNs() const
{
    // libftdi asks for four times the sample rate in bit-bang mode.
    return 1e9 / (m_baud / 4 * (1 + m_setup.clockError));
}

quint64 EmulatedFtdi::lostSamples() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

// The 1 added counts sample 0, taken at the very start. At 100'000 ns a sample, 99'999 ns after
// the start gives 1, 100'000 gives 2 and 250'000 gives 3.
quint64 EmulatedFtdi::samplesTakenBy(qint64 nowNs) const
{
    if (m_bitMode != BitModeBitBang || nowNs < m_streamStartNs)
        return 0;
    return quint64(std::floor(double(nowNs - m_streamStartNs) / samplePeriodNs())) + 1;
}

// Turns the sample number into the time it was taken, so scripted times and the RTS loop can be
// asked about it. Sample-numbered toggles are used when no times are set.
bool EmulatedFtdi::pressedAt(quint64 sample) const
{
    const qint64 taken = m_streamStartNs + qint64(std::llround(double(sample) * samplePeriodNs()));
    if (!m_toggleTimes.empty())
        return m_loop.pressedAt(pressedAtTime(taken), taken);
    const auto passed = std::upper_bound(m_toggles.begin(), m_toggles.end(), sample);
    return m_loop.pressedAt(m_initialPressed != ((passed - m_toggles.begin()) % 2 == 1), taken);
}

// Delay and jitter are set before the wires are bridged, and under one lock, so no request is
// answered between the two steps.
void EmulatedFtdi::wireRtsToCts(bool wired, qint64 delayNs, std::vector<qint64> jitterNs)
{
    std::lock_guard lock(m_mutex);
    m_loop.setDelay(delayNs, std::move(jitterNs));
    m_loop.setBridged(wired, monotonicNs());
}

// With mask 0x04 and level 0 on RTS the pins start as 0xfb. A press clears bit 0x08 and gives
// 0xf3, unless the CTS pin is set as inverted.
quint8 EmulatedFtdi::pinsAt(quint64 sample) const
{
    // Inputs float high; RTS drives what was written; CTS is low while pressed.
    quint8 pins = quint8(0xff & ~m_outputMask) | quint8(m_outputLevels & m_outputMask);
    const bool ctsHigh = pressedAt(sample) == m_setup.ctsPinInverted;
    pins = ctsHigh ? quint8(pins | 0x08) : quint8(pins & ~0x08);
    return pins;
}

// Bulk-out writes the pins at once; bulk-in waits for its samples.
bool EmulatedFtdi::submitBulk(UMockdevIoctlData* urbData)
{
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    // The top bit of the endpoint address marks the direction to the host.
    if (!(urb->endpoint & 0x80)) {
        GError* error = nullptr;
        // The URB holds an address in the client's memory; resolving it gives the bytes behind it.
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
            urbData, offsetof(usbdevfs_urb, buffer), size_t(urb->buffer_length), &error);
        if (!buffer) {
            g_clear_error(&error);
            return false;
        }
        if (urb->buffer_length > 0) {
            // The bytes of one write follow each other on the pins, so the last one is what stays.
            // pinWrites() still shows them all.
            m_outputLevels = buffer->data[urb->buffer_length - 1];
            // The RTS pin low is RTS raised.
            m_loop.rtsChanged((m_outputLevels & 0x04) == 0, monotonicNs());
            m_pinWrites.append(reinterpret_cast<const char*>(buffer->data), urb->buffer_length);
        }
        g_object_unref(buffer);
        urb->status = 0;
        urb->actual_length = urb->buffer_length;
        // Ready at once and not marked as stream, so takeReady() writes no samples into it.
        m_ready.push_back(Ready{urbData, false, 0, false});
        return true;
    }
    const qint64 now = monotonicNs();
    // Must come before the test for an empty queue: transfers already due take their samples
    // first, and what is then missing was really not covered.
    fillDueTransfers(now);
    if (m_bulkPending.empty() && m_bitMode == BitModeBitBang) {
        // No transfer was queued: the chip kept what fits into its buffer.
        const quint64 taken = samplesTakenBy(now);
        const quint64 fifo = quint64(m_setup.fifoBytes);
        // With 620 samples sent, 1000 taken and a buffer of 256, the samples up to 743 are gone
        // except those sent: 124 are lost, and the next transfer starts at sample 744.
        if (taken > m_sent + fifo) {
            m_lost += taken - fifo - m_sent;
            m_sent = taken - fifo;
            // Kept until a transfer completes, which then carries the overrun bit in its first
            // packet.
            m_overrunToReport = true;
        }
    }
    m_bulkPending.push_back(urbData);
    return true;
}

// When the last sample of this transfer is taken. Right for the front of the queue alone, since it
// counts from m_sent. A buffer of 512 bytes holds 8 * 62 = 496 samples; from m_sent = 0 at 100'000
// ns each, it is due 49.5 ms after the start.
qint64 EmulatedFtdi::dueNs(UMockdevIoctlData* urbData) const
{
    const auto* urb = reinterpret_cast<const usbdevfs_urb*>(urbData->data);
    const int packets = std::max(1, urb->buffer_length / PacketSize);
    const quint64 last = m_sent + quint64(packets * (PacketSize - StatusBytes)) - 1;
    return m_streamStartNs + qint64(std::ceil(double(last) * samplePeriodNs()));
}

// Transfers whose samples have all been taken by now are complete; their
// bytes are written when they are reaped.
void EmulatedFtdi::fillDueTransfers(qint64 nowNs)
{
    // In the order of submission. m_sent moves on with each transfer, so the next dueNs() counts
    // from the right sample. A silent stream or a chip outside bit-bang mode completes nothing.
    while (!m_bulkPending.empty() && m_bitMode == BitModeBitBang && !m_setup.streamSilent &&
           dueNs(m_bulkPending.front()) <= nowNs) {
        UMockdevIoctlData* urbData = m_bulkPending.front();
        m_bulkPending.pop_front();
        const auto* urb = reinterpret_cast<const usbdevfs_urb*>(urbData->data);
        const int packets = std::max(1, urb->buffer_length / PacketSize);
        // Stores the number of the first sample, because m_sent will have moved on by the time the
        // bytes are written.
        m_ready.push_back(Ready{urbData, true, m_sent, m_overrunToReport});
        m_overrunToReport = false;
        m_sent += quint64(packets * (PacketSize - StatusBytes));
    }
}

void EmulatedFtdi::writeSamples(UMockdevIoctlData* urbData, quint64 firstSample, bool overrun)
{
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    GError* error = nullptr;
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                                            size_t(urb->buffer_length), &error);
    if (!buffer) {
        g_clear_error(&error);
        // The URB still goes back to the client, with an error instead of data.
        urb->status = -EINVAL;
        urb->actual_length = 0;
        return;
    }
    const int packets = std::max(1, urb->buffer_length / PacketSize);
    quint64 sample = firstSample;
    int length = 0;
    for (int p = 0; p < packets; ++p) {
        // The CTS bit is the state at the packet's first sample; the pin bytes after it show
        // changes within the packet.
        buffer->data[length++] = char(0x01 | (pressedAt(sample) ? 0x10 : 0x00));
        // Line status: transmitter empty, and the overrun bit after dropped samples.
        buffer->data[length++] = char(0x60 | (overrun && p == 0 ? 0x02 : 0x00));
        for (int i = 0; i < PacketSize - StatusBytes; ++i)
            buffer->data[length++] = pinsAt(sample++);
    }
    g_object_unref(buffer);
    urb->status = 0;
    // Counts the status bytes too: 8 packets give 512 bytes, of which 496 are samples.
    urb->actual_length = length;
}

// Finds a waiting bulk-in URB by its address in the client. It moves to m_ready as cancelled,
// because the client still has to reap it. m_sent does not move, so its samples go to the next
// transfer.
bool EmulatedFtdi::discard(unsigned long clientAddress)
{
    for (auto it = m_bulkPending.begin(); it != m_bulkPending.end(); ++it) {
        if ((*it)->client_addr == clientAddress) {
            auto* urb = reinterpret_cast<usbdevfs_urb*>((*it)->data);
            urb->status = -ENOENT;
            urb->actual_length = 0;
            m_ready.push_back(Ready{*it, false, 0, false});
            m_bulkPending.erase(it);
            return true;
        }
    }
    return false;
}

// Hands the queue's reference to the caller, who has to release it. Samples are written here, at
// reaping; the script in force now decides what they show.
UMockdevIoctlData* EmulatedFtdi::takeReady()
{
    if (m_ready.empty())
        return nullptr;
    const Ready ready = m_ready.front();
    m_ready.pop_front();
    if (ready.stream)
        writeSamples(ready.urb, ready.firstSample, ready.overrun);
    return ready.urb;
}

// Fills in the answer of a reaped control URB: setup packet first, then the data stage.
void EmulatedFtdi::completeControl(UMockdevIoctlData* urbData)
{
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    GError* error = nullptr;
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                                            size_t(urb->buffer_length), &error);
    if (!buffer) {
        std::fprintf(stderr, "emulated FTDI: URB buffer: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        urb->status = -EINVAL;
        return;
    }
    // The buffer starts with the 8 bytes of the setup packet: request type, request, then value,
    // index and length with the low byte first.
    auto* bytes = buffer->data;
    const quint8 requestType = bytes[0];
    const quint8 request = bytes[1];
    const quint16 value = quint16(bytes[2] | bytes[3] << 8);
    const quint16 index = quint16(bytes[4] | bytes[5] << 8);
    const quint16 length = quint16(bytes[6] | bytes[7] << 8);
    urb->status = 0;
    urb->actual_length = 0;
    if (requestType & 0x80) {
        bool stall = false;
        const QByteArray answer = answerIn(requestType, request, value, index, stall);
        if (stall) {
            // This is how usbfs reports a stalled endpoint.
            urb->status = -EPIPE;
        } else {
            // The shortest of the three wins: the answer, what the host asked for and the room
            // behind the setup packet. A host that asks for 9 bytes of the 32-byte configuration
            // gets 9.
            const int n = std::min<int>({int(answer.size()), int(length), buffer->data_len - 8});
            std::memcpy(bytes + 8, answer.constData(), size_t(n));
            urb->actual_length = n;
        }
    } else {
        // Vendor requests alone reach answerOut(). Standard ones to the device, such as setting
        // the configuration, succeed without effect.
        if (requestType == 0x40 && !answerOut(request, value, index))
            urb->status = -EPIPE;
        else
            urb->actual_length = length;
    }
    g_object_unref(buffer);
}

// A URB in flight when the device went away: the kernel kills it, and
// reaping it reports the shutdown (libusb: LIBUSB_TRANSFER_NO_DEVICE).
void EmulatedFtdi::killUrb(UMockdevIoctlData* urbData)
{
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    urb->status = -ESHUTDOWN;
    urb->actual_length = 0;
}

// Holds the mutex throughout except while it sleeps, so the state has to be looked at again after
// each sleep. Returns true once the client has been given its result, and false, without
// completing it, when the argument cannot be read.
bool EmulatedFtdi::handleIoctl(UMockdevIoctlClient* client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    std::unique_lock lock(m_mutex);

    // As usbfs after a disconnect: URBs still in flight can be reaped (they
    // were killed), every other request fails.
    const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
    if (m_unplugged && !reap) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }
    // Handled before the argument is resolved: the address itself names the URB, and nothing
    // behind it is needed.
    if (request == USBDEVFS_DISCARDURB) {
        // Control URBs complete at once: nothing is left to discard, libusb
        // reaps it. A bulk-in URB still waiting comes back cancelled.
        const gulong address = *reinterpret_cast<const gulong*>(arg->data);
        if (discard(address))
            umockdev_ioctl_client_complete(client, 0, 0);
        else
            umockdev_ioctl_client_complete(client, -1, EINVAL);
        return true;
    }

    GError* error = nullptr;
    // The ioctl number carries the size of its argument.
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, _IOC_SIZE(request), &error);
    if (!data) {
        std::fprintf(stderr, "emulated FTDI: ioctl argument: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }

    long result = 0;
    int errorNumber = 0;
    switch (request) {
    // Reaping after a disconnect has to be among the capabilities, since the answers after
    // unplug() build on it.
    case USBDEVFS_GET_CAPABILITIES:
        *reinterpret_cast<quint32*>(data->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
            USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        break;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
        if (m_busy) {
            result = -1;
            errorNumber = EBUSY;
        } else {
            ++m_claims;
        }
        break;
    case USBDEVFS_RELEASEINTERFACE:
        --m_claims;
        break;
    // Accepted without effect: a reset leaves mode, baud rate and sample count as they are.
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
        break;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        // No kernel driver is bound to the emulated adapter.
        result = -1;
        errorNumber = ENODATA;
        break;
    case USBDEVFS_SUBMITURB: {
        const auto* urb = reinterpret_cast<const usbdevfs_urb*>(data->data);
        if (urb->type == USBDEVFS_URB_TYPE_BULK && submitBulk(data)) {
            data = nullptr; // kept until reaped
            break;
        }
        // Refuses the remaining types, and also a bulk-out URB whose buffer submitBulk() could not
        // read.
        if (urb->type != USBDEVFS_URB_TYPE_CONTROL) {
            result = -1;
            errorNumber = EINVAL;
            break;
        }
        // The answer is made at reaping, so a modem status poll shows the state at that time and
        // not at submission.
        m_submitted.push_back(data); // keeps the reference until reaped
        data = nullptr;
        if (m_unplugAtNextSubmit) {
            m_unplugAtNextSubmit = false;
            m_unplugged = true;
        }
        break;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        if (m_holdNextReapNs > 0) {
            const qint64 hold = m_holdNextReapNs;
            // Cleared before the lock is released, so a second reap arriving during the sleep is
            // not held as well.
            m_holdNextReapNs = 0;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::nanoseconds(hold));
            lock.lock();
        }
        // Control URBs go first; the stream is served when none of them is waiting.
        if (m_submitted.empty() && !m_unplugged) {
            fillDueTransfers(monotonicNs());
            // The node is a plain file, always ready for libusb's poll: the
            // first reap of a round waits for the next transfer to fill (a
            // while at most), the ones after a reaped URB end the round.
            if (m_ready.empty() && !m_bulkPending.empty() && !m_lastReapGaveUrb &&
                m_bitMode == BitModeBitBang && !m_setup.streamSilent) {
                // Due in 49.5 ms means a sleep of 10 ms, then EAGAIN and another round. A transfer
                // already due gives 0 and not a negative time.
                const qint64 wait =
                    std::clamp<qint64>(dueNs(m_bulkPending.front()) - monotonicNs(), 0, ReapWaitNs);
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                lock.lock();
                fillDueTransfers(monotonicNs());
            }
            // The adapter may have been unplugged during the sleep. Then nothing is delivered
            // here, and the branch below returns the URBs as killed.
            if (UMockdevIoctlData* ready = m_unplugged ? nullptr : takeReady()) {
                // Makes the next reap answer at once if nothing is ready. That one clears the
                // flag, and the round after it may wait again.
                m_lastReapGaveUrb = true;
                // The URB's address is written into the client's argument while the reference is
                // still held; it is released after the call has been completed.
                umockdev_ioctl_data_set_ptr(data, 0, ready);
                umockdev_ioctl_client_complete(client, 0, 0);
                g_object_unref(ready);
                g_object_unref(data);
                return true;
            }
            m_lastReapGaveUrb = false;
        }
        // One URB per reap, filled ones before waiting ones, joins the control queue so that the
        // code below kills it. Samples not reaped before the disconnect are therefore not
        // delivered.
        if (m_submitted.empty() && m_unplugged) {
            // In flight when the adapter went: killed by the disconnect.
            if (!m_ready.empty()) {
                m_submitted.push_back(m_ready.front().urb);
                m_ready.pop_front();
            } else if (!m_bulkPending.empty()) {
                m_submitted.push_back(m_bulkPending.front());
                m_bulkPending.pop_front();
            }
        }
        if (m_submitted.empty()) {
            result = -1;
            // EAGAIN means nothing has finished yet. ENODEV comes once the last URB has been
            // handed back after an unplug.
            errorNumber = m_unplugged ? ENODEV : EAGAIN;
        } else {
            UMockdevIoctlData* urb = m_submitted.front();
            m_submitted.pop_front();
            if (m_unplugged)
                killUrb(urb);
            else
                completeControl(urb);
            umockdev_ioctl_data_set_ptr(data, 0, urb);
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(urb);
            g_object_unref(data);
            return true;
        }
        break;
    default:
        // Printed so that a request the emulation does not know shows up in the test log.
        std::fprintf(stderr, "emulated FTDI: unexpected ioctl 0x%lx\n", request);
        result = -1;
        errorNumber = ENOTTY;
        break;
    }
    umockdev_ioctl_client_complete(client, result, errorNumber);
    // Null when a queue has taken over the reference.
    if (data)
        g_object_unref(data);
    return true;
}

// umockdev works through a library loaded before the program starts, so this cannot be made up for
// at run time.
bool EmulatedUsbBus::preloaded()
{
    return umockdev_in_mock_environment();
}

EmulatedUsbBus::EmulatedUsbBus() : m_testbed(umockdev_testbed_new()) {}

// Handlers go before the testbed they are attached to. The devices they point to are members and
// outlive this body.
EmulatedUsbBus::~EmulatedUsbBus()
{
    for (UMockdevIoctlBase* handler : m_handlers)
        g_object_unref(handler);
    g_object_unref(m_testbed);
}

QString EmulatedUsbBus::addUsbDevice(const QString& sysName, int bus, int address,
                                     const QByteArray& descriptors, const QByteArray& vendor,
                                     const QByteArray& product, const QByteArray& release,
                                     const QByteArray& productName, const QByteArray& serial)
{
    // Parent in sysfs: "1-1.4" hangs below "1-1", "1-2" below the root hub "usb1".
    QString parent;
    if (!sysName.startsWith(QLatin1String("usb"))) {
        // The later of the two separators is where the last port begins: "1-1.4.2" is cut to
        // "1-1.4".
        const qsizetype cut =
            std::max(sysName.lastIndexOf(QLatin1Char('.')), sysName.lastIndexOf(QLatin1Char('-')));
        parent = sysName.at(cut) == QLatin1Char('-') ? QStringLiteral("usb") + sysName.left(cut)
                                                     : sysName.left(cut);
    }
    const QByteArray devicesDir = QByteArrayLiteral("/sys/devices/");
    QByteArray parentPath;
    if (!parent.isEmpty()) {
        // The parents were added before, as /sys/devices/usbN/... chains.
        QByteArray chain = parent.toUtf8();
        QString up = parent;
        // Walks up to the root hub and puts each hub in front. For the parent "1-1" the chain
        // becomes "usb1/1-1". Hubs must therefore be added from the root down, or the path leads
        // nowhere.
        while (!up.startsWith(QLatin1String("usb"))) {
            const qsizetype cut =
                std::max(up.lastIndexOf(QLatin1Char('.')), up.lastIndexOf(QLatin1Char('-')));
            up = up.at(cut) == QLatin1Char('-') ? QStringLiteral("usb") + up.left(cut)
                                                : up.left(cut);
            chain = up.toUtf8() + '/' + chain;
        }
        parentPath = devicesDir + chain;
    }

    const QByteArray name = sysName.toUtf8();
    // Kept in variables because the lists below hold bare pointers into them until the testbed has
    // read them.
    const QByteArray busText = QByteArray::number(bus);
    const QByteArray addressText = QByteArray::number(address);
    const QByteArray node = QStringLiteral("/dev/bus/usb/%1/%2")
                                .arg(bus, 3, 10, QLatin1Char('0'))
                                .arg(address, 3, 10, QLatin1Char('0'))
                                .toUtf8();
    // 189 is Linux's major number for USB devices, with 128 minor numbers per bus. Bus 1, address
    // 4 gives 189:3; bus 2, address 1 gives 189:128.
    const QByteArray dev = "189:" + QByteArray::number((bus - 1) * 128 + address - 1);
    std::vector<const char*> attributes = {"idVendor",
                                           vendor.constData(),
                                           "idProduct",
                                           product.constData(),
                                           "bcdDevice",
                                           release.constData(),
                                           "speed",
                                           "12",
                                           "busnum",
                                           busText.constData(),
                                           "devnum",
                                           addressText.constData(),
                                           "bConfigurationValue",
                                           "1",
                                           "bNumConfigurations",
                                           "1",
                                           "manufacturer",
                                           "FTDI",
                                           "product",
                                           productName.constData(),
                                           "dev",
                                           dev.constData()};
    // Without a serial number the attribute is left out altogether, in line with index 0 in the
    // device descriptor.
    if (!serial.isEmpty()) {
        attributes.push_back("serial");
        attributes.push_back(serial.constData());
    }
    attributes.push_back(nullptr);
    const char* properties[] = {"DEVNAME", node.constData(),    "DEVTYPE", "usb_device",
                                "BUSNUM",  busText.constData(), "DEVNUM",  addressText.constData(),
                                nullptr};
    gchar* sysPath = umockdev_testbed_add_devicev(
        m_testbed, "usb", name.constData(), parentPath.isEmpty() ? nullptr : parentPath.constData(),
        const_cast<gchar**>(attributes.data()), const_cast<gchar**>(properties));
    QByteArray bytes = descriptors;
    umockdev_testbed_set_attribute_binary(m_testbed, sysPath, "descriptors",
                                          reinterpret_cast<guint8*>(bytes.data()),
                                          int(bytes.size()));
    // The testbed announced the device before its descriptors were written;
    // a hotplug listener that read it then found it incomplete. Announce it
    // again, complete, as "udevadm trigger" would.
    umockdev_testbed_uevent(m_testbed, sysPath, "add");
    // Copied before sysPath is freed; unplug() needs it to find the device again.
    m_sysPaths[sysName] = QByteArray(sysPath);
    g_free(sysPath);
    // The testbed only maps the node's device number; the node itself is a
    // plain file that the ioctl handler stands behind.
    const QByteArray file = realPath(node);
    gchar* dir = g_path_get_dirname(file.constData());
    g_mkdir_with_parents(dir, 0755);
    g_free(dir);
    g_file_set_contents(file.constData(), "", 0, nullptr);
    return QString::fromUtf8(node);
}

// A name that is not there is ignored. The adapter refuses requests first, then the removal is
// announced, then sysfs loses the entry. The EmulatedFtdi stays in m_devices, so a reference from
// addFtdi() remains valid and can still be asked.
void EmulatedUsbBus::unplug(const QString& sysName)
{
    const auto path = m_sysPaths.find(sysName);
    if (path == m_sysPaths.end())
        return;
    const auto adapter = m_adapters.find(sysName);
    if (adapter != m_adapters.end()) {
        adapter->second->unplug();
        m_adapters.erase(adapter);
    }
    umockdev_testbed_uevent(m_testbed, path->second.constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, path->second.constData());
    m_sysPaths.erase(path);
}

QByteArray EmulatedUsbBus::realPath(const QByteArray& devPath) const
{
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    const QByteArray path = QByteArray(root) + devPath;
    g_free(root);
    return path;
}

// Must be called before anything is added to this bus. The root hub takes address 1.
void EmulatedUsbBus::addRootHub(int bus)
{
    addHub(QStringLiteral("usb%1").arg(bus), bus, 1);
}

// A hub gets descriptors and a sysfs entry but no ioctl handler; it is there to be found as a
// parent.
void EmulatedUsbBus::addHub(const QString& sysName, int bus, int address)
{
    addUsbDevice(sysName, bus, address,
                 deviceDescriptor(9, 0x1d6b, 0x0002, 0x0601, false) + hubConfiguration(), "1d6b",
                 "0002", "0601", "Hub", {});
}

// The reference stays valid as long as the bus, because m_devices holds pointers and may grow
// without moving the device.
EmulatedFtdi& EmulatedUsbBus::addFtdi(const EmulatedFtdiSetup& setup)
{
    // sysfs shows these numbers as four hex digits, so 0x403 has to become "0403".
    auto hex4 = [](quint16 v) { return QByteArray::number(v, 16).rightJustified(4, '0'); };
    const QString node = addUsbDevice(
        setup.sysName, setup.bus, setup.address,
        deviceDescriptor(0, 0x0403, setup.product, setup.release, !setup.serial.isEmpty()) +
            ftdiConfiguration(),
        "0403", hex4(setup.product), hex4(setup.release), setup.description, setup.serial);
    // Without permission bits an ordinary user cannot open the node, while the adapter still shows
    // up in the list of devices.
    if (!setup.accessible)
        g_chmod(realPath(node.toUtf8()).constData(), 0);
    m_devices.push_back(std::make_unique<EmulatedFtdi>(setup));
    m_adapters[setup.sysName] = m_devices.back().get();
    auto* handler =
        static_cast<FtdiIoctlHandler*>(g_object_new(ftdi_ioctl_handler_get_type(), nullptr));
    handler->device = m_devices.back().get();
    m_handlers.push_back(&handler->parent);
    GError* error = nullptr;
    // A failure is printed and the device is returned all the same; its requests then do not reach
    // the emulation.
    if (!umockdev_testbed_attach_ioctl(m_testbed, node.toUtf8().constData(), &handler->parent,
                                       &error)) {
        std::fprintf(stderr, "emulated FTDI: attaching %s: %s\n", qPrintable(node),
                     error ? error->message : "?");
        g_clear_error(&error);
    }
    return *m_devices.back();
}
