#pragma once

// What the mat-state panel of a measuring page shows while a loop runs.
enum class MatPanelState
{
    Idle,         // idle, and after a measurement
    Armed,        // measurement started, no contact seen yet
    OnMat,        // on the mat
    InAir,        // in the air after a take-off
    ContactEnded, // a contact has just ended (contact-time page)
};

// How a measuring loop tells its page what to show while it runs.
class MeasurementObserver
{
public:
    virtual ~MeasurementObserver() = default;
    virtual void panelStateChanged(MatPanelState state) = 0;
};
