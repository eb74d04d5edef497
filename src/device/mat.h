#pragma once

// The mat as the measuring pages and the mat test window use it.
// MatAccess implements it on the adapter; tests use a scripted mat.
class Mat
{
public:
    virtual ~Mat() = default;

    // A device with the mat's description was found by the start-up scan.
    virtual bool MatFound() const = 0;
    // Opens the mat and raises RTS unless it is opened already.
    virtual void OpenMatDevice() = 0;
    // True while the mat is pressed. A failing read is reported once; further
    // failures are not reported again until a read has succeeded (or
    // rearmReadReports is called). It then reads as the last known state.
    virtual bool ReadContact() = 0;
    // The latest ReadContact failed.
    virtual bool lastReadFailed() const = 0;
    // The next failing read is reported again, even without a success between.
    virtual void rearmReadReports() = 0;
    // When the mat is not open and working (none at start, or its adapter
    // was pulled out), looks for it again and opens it if it is there now.
    // Never called while a measuring loop reads the mat.
    virtual void findMatIfMissing() {}
};
