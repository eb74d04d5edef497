#pragma once

#include <QtGlobal>

#include <vector>

// Sampling the adapter's pins in the chip itself (asynchronous bit-bang):
// the chip samples its eight pins at a rate set by its baud-rate divisor and
// streams one byte per sample over bulk-in. Bit numbering of the pins:
// D0 TXD, D1 RXD, D2 RTS, D3 CTS, D4 DTR, D5 DSR, D6 DCD, D7 RI.
namespace PinBits {
inline constexpr quint8 Rts = 0x04;
inline constexpr quint8 Cts = 0x08;
// The mat is pressed while CTS is low (CTS set in the modem status).
inline bool pressed(quint8 pins)
{
    return (pins & Cts) == 0;
}
} // namespace PinBits

// How the chip is set up for sampling.
struct PinSamplingSetup
{
    int rateHz = 10'000;
    // Only RTS is an output, held low: the level that raised RTS has in UART mode.
    quint8 outputMask = PinBits::Rts;
    quint8 outputLevels = 0x00;
    // At least this much of the stream is queued in transfers at any time, so
    // a reading thread held up for a while loses nothing.
    int inFlightMs = 300;
};

// Samples taken from the stream by one read, with the arrival time of each
// transfer they came in (the monotonic clock, when its completion was seen).
struct PinSampleBlock
{
    struct Arrival
    {
        quint64 endCount = 0; // samples of the stream up to and including this transfer
        qint64 arrivalNs = 0;
    };
    quint64 firstIndex = 0; // stream index of samples[0]
    std::vector<quint8> samples;
    std::vector<Arrival> arrivals;
    // A packet's line status reported an overrun: the chip dropped samples.
    bool overrun = false;

    void clear(quint64 nextIndex)
    {
        firstIndex = nextIndex;
        samples.clear();
        arrivals.clear();
        overrun = false;
    }
};

// What the mat test window shows about sampling in the adapter.
struct AdapterClockFigures
{
    int nominalHz = 0;
    double measuredHz = 0;    // the fitted rate of the chip's clock
    qint64 uncertaintyNs = 0; // one sample period plus the fit's residual
    bool settled = false;
};
