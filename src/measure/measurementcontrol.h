#pragma once

// A page whose measuring loop may be running; the main window stops it
// before the program ends, so the mat is never closed under a running loop.
class MeasurementControl
{
public:
    virtual ~MeasurementControl() = default;
    virtual bool isMeasuring() const = 0;
    // Asks the running loop to end at the end of its current pass.
    virtual void requestStop() = 0;
};
