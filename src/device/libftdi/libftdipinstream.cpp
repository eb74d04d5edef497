/*
 * Streams pin samples through bulk-in transfers that are queued again as they complete. start
 * submits them, and each completion lands in take, which strips the packet status bytes, appends
 * the samples with one arrival stamp and resubmits the transfer. read handles libusb events until
 * samples are there, then passes them to the caller's block. The members carry no lock, so read,
 * writePins and stop belong on one thread.
 */
#include "libftdipinstream.h"

#include <ftdi.h>
#include <libusb.h>

#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString transferFailure(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_NO_DEVICE:
        return QStringLiteral("device disconnected");
    case LIBUSB_TRANSFER_STALL:
        return QStringLiteral("bulk-in endpoint stalled");
    case LIBUSB_TRANSFER_OVERFLOW:
        return QStringLiteral("bulk-in transfer overflowed");
    default:
        return QStringLiteral("bulk-in transfer failed (%1)").arg(status);
    }
}

constexpr int StatusBytes = 2; // every packet begins with the modem and line status
constexpr unsigned char OverrunBit = 0x02;
constexpr int TransferMs = 20;

} // namespace

LibFtdiPinStream::LibFtdiPinStream(ftdi_context* ftdi) : m_ftdi(ftdi) {}

// The ftdi context must still be open here, because stop handles events on it.
LibFtdiPinStream::~LibFtdiPinStream()
{
    stop();
}

bool LibFtdiPinStream::start(const PinSamplingSetup& setup, QString& error)
{
    // At least one sample fits in a packet this way, which keeps the divisions below from dividing
    // by zero.
    m_packetSize = std::max<int>(int(m_ftdi->max_packet_size), StatusBytes + 1);
    const int samplesPerPacket = m_packetSize - StatusBytes;
    // About TransferMs of samples per transfer: each completion gives the fit
    // a point, and fewer completions cost the reading thread less.
    const int packets = std::max(
        1, int(std::lround(double(setup.rateHz) * TransferMs / 1000.0 / samplesPerPacket)));
    // At 100000 Hz and 64-byte packets, 32.26 rounds to 32 packets: 2048 bytes carrying 1984
    // samples.
    const int transferSize = packets * m_packetSize;
    const double inFlightSamples = double(setup.rateHz) * setup.inFlightMs / 1000.0;
    // With 200 ms in flight that is 20000 / 1984, rounded up to 11, plus 2 spare: 13 transfers.
    const int count =
        std::max(4, int(std::ceil(inFlightSamples / (packets * samplesPerPacket))) + 2);
    m_transfers.reserve(size_t(count));
    m_buffers.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) {
            error = QStringLiteral("out of memory for transfers");
            stop();
            return false;
        }
        m_buffers.emplace_back(size_t(transferSize));
        // In libftdi, out_ep is the endpoint the host reads from. Timeout 0 lets a transfer wait
        // for data without limit.
        libusb_fill_bulk_transfer(transfer, m_ftdi->usb_dev, (unsigned char)m_ftdi->out_ep,
                                  m_buffers.back().data(), transferSize, &completed, this, 0);
        // Listed before the submit so that stop also frees a transfer whose submit failed;
        // m_inFlight counts only submitted ones.
        m_transfers.push_back(transfer);
        if (const int result = libusb_submit_transfer(transfer); result < 0) {
            error = QString::fromUtf8(libusb_error_name(result));
            stop();
            return false;
        }
        ++m_inFlight;
    }
    return true;
}

void LibFtdiPinStream::completed(libusb_transfer* transfer)
{
    static_cast<LibFtdiPinStream*>(transfer->user_data)->take(transfer);
}

void LibFtdiPinStream::take(libusb_transfer* transfer)
{
    const qint64 arrival = monotonicNs();
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED) {
        const size_t before = m_samples.size();
        // Status bytes recur in each packet, not once per transfer: 130 bytes in 64-byte packets
        // give 62 + 62 + 0 samples.
        for (int offset = 0; offset < transfer->actual_length; offset += m_packetSize) {
            const int packet = std::min(m_packetSize, transfer->actual_length - offset);
            // Line status bit 1: the chip's buffer overran, samples were dropped.
            if (packet >= StatusBytes && (transfer->buffer[offset + 1] & OverrunBit))
                m_overrun = true;
            if (packet > StatusBytes)
                m_samples.insert(m_samples.end(), transfer->buffer + offset + StatusBytes,
                                 transfer->buffer + offset + packet);
        }
        // A transfer with status bytes alone leaves no arrival. m_count runs over the whole
        // stream, so an arrival pairs its time with the total number of samples received by then.
        if (m_samples.size() > before) {
            m_count += m_samples.size() - before;
            m_arrivals.push_back(PinSampleBlock::Arrival{m_count, arrival});
        }
    } else if (transfer->status != LIBUSB_TRANSFER_CANCELLED &&
               transfer->status != LIBUSB_TRANSFER_TIMED_OUT && m_failure == 0) {
        m_failure = transfer->status;
    }
    const bool again = !m_stopping && (transfer->status == LIBUSB_TRANSFER_COMPLETED ||
                                       transfer->status == LIBUSB_TRANSFER_TIMED_OUT);
    if (again && libusb_submit_transfer(transfer) == 0)
        return;
    // Reached when the transfer is not queued again; read and stop use this count to know when
    // nothing more can arrive.
    --m_inFlight;
}

bool LibFtdiPinStream::handleEvents(int timeoutMs)
{
    timeval timeout{};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    int done = 0;
    return libusb_handle_events_timeout_completed(m_ftdi->usb_ctx, &timeout, &done) == 0;
}

bool LibFtdiPinStream::read(PinSampleBlock& block, int timeoutMs, QString& error)
{
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1'000'000;
    while (m_samples.empty() && m_inFlight > 0) {
        const qint64 left = deadline - monotonicNs();
        if (left <= 0)
            break;
        // A remainder under 1 ms would become a zero timeout and spin, so it is raised to 1.
        handleEvents(int(std::max<qint64>(1, left / 1'000'000)));
    }
    block.samples.insert(block.samples.end(), m_samples.begin(), m_samples.end());
    block.arrivals.insert(block.arrivals.end(), m_arrivals.begin(), m_arrivals.end());
    block.overrun = block.overrun || m_overrun;
    m_samples.clear();
    m_arrivals.clear();
    m_overrun = false;
    // Samples already received are handed over before a dead stream is reported. A plain timeout
    // returns true with nothing added.
    if (m_inFlight == 0 && block.samples.empty()) {
        error = m_failure != 0 ? transferFailure(m_failure)
                               : QStringLiteral("no bulk-in transfer queued");
        return false;
    }
    return true;
}

bool LibFtdiPinStream::writePins(quint8 levels, QString& error)
{
    // libftdi's bulk-out write handles the context's events while it waits,
    // so the stream's transfers complete into this object meanwhile.
    unsigned char byte = levels;
    const int written = ftdi_write_data(m_ftdi, &byte, 1);
    if (written == 1)
        return true;
    error = written < 0 ? QString::fromUtf8(ftdi_get_error_string(m_ftdi))
                        : QStringLiteral("pin byte not written");
    return false;
}

void LibFtdiPinStream::stop()
{
    // Set first, as take would otherwise requeue transfers that complete during the wait.
    m_stopping = true;
    for (libusb_transfer* transfer : m_transfers)
        libusb_cancel_transfer(transfer);
    // A transfer comes back cancelled (or completed) within a few frames;
    // one that never does is not freed rather than freed under libusb.
    const qint64 deadline = monotonicNs() + 1'000'000'000;
    while (m_inFlight > 0 && monotonicNs() < deadline)
        handleEvents(50);
    if (m_inFlight == 0) {
        for (libusb_transfer* transfer : m_transfers)
            libusb_free_transfer(transfer);
        m_buffers.clear();
    } else {
        // libusb still owns them: left to it rather than freed under it.
        (void)new std::vector<std::vector<unsigned char>>(std::move(m_buffers));
    }
    // Emptied lists leave a second stop, such as the destructor's, nothing to cancel or free.
    m_transfers.clear();
    m_inFlight = 0;
}
