#pragma once

#include "pinsampling.h"

#include <QString>

#include <vector>

struct ftdi_context;
struct libusb_transfer;

// The stream of an adapter in asynchronous bit-bang mode, read with bulk-in
// transfers kept queued on libftdi's libusb context. Each transfer holds
// about 20 ms of samples in whole packets (each packet's two status bytes
// are dropped) and brings the arrival time of its last one. Completions are handled by the thread that calls read, and
// only there: the callbacks run inside it.
class LibFtdiPinStream
{
public:
    explicit LibFtdiPinStream(ftdi_context* ftdi);
    ~LibFtdiPinStream();
    LibFtdiPinStream(const LibFtdiPinStream&) = delete;
    LibFtdiPinStream& operator=(const LibFtdiPinStream&) = delete;

    // Queues enough transfers for setup.inFlightMs of samples. False with a text on failure.
    bool start(const PinSamplingSetup& setup, QString& error);
    // Waits up to timeoutMs for completed transfers and hands their samples over.
    bool read(PinSampleBlock& block, int timeoutMs, QString& error);
    // Sets the output pins: one byte over bulk-out, waited for on this
    // thread, whose event handling also takes in the stream's completions.
    bool writePins(quint8 levels, QString& error);
    // Cancels every queued transfer and waits until they have come back.
    void stop();

    int queuedTransfers() const { return m_inFlight; }

private:
    static void completed(libusb_transfer* transfer);
    void take(libusb_transfer* transfer);
    bool handleEvents(int timeoutMs);

    ftdi_context* m_ftdi;
    std::vector<libusb_transfer*> m_transfers;
    std::vector<std::vector<unsigned char>> m_buffers;
    int m_packetSize = 64;
    int m_inFlight = 0;
    bool m_stopping = false;
    int m_failure = 0; // libusb transfer status or error code of the first failure
    quint64 m_count = 0;
    bool m_overrun = false;
    std::vector<quint8> m_samples;
    std::vector<PinSampleBlock::Arrival> m_arrivals;
};
