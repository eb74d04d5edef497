#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a single jump is done. The numbers are kept in the history.
enum class JumpKind
{
    Free = 0,                    // "Freier Sprung": timed from the first contact
    Squat = 1,                   // "Squat Jump"
    Countermovement = 2,         // "Countermovement Jump"
    CountermovementArmSwing = 3, // "CMJ mit Armschwung"
    Drop = 4,                    // "Drop Jump" from a given fall height
};

// Every kind in the order of the page's choice, "Freier Sprung" first.
QList<JumpKind> AllJumpKinds();
// A number read from a file or database as a kind; unknown numbers are free jumps.
JumpKind JumpKindFromNumber(int number);

// The athlete stands on the mat at Start: the first contact is the stand,
// not a timed contact, and no contact time is kept.
bool StartsStanding(JumpKind kind);
// The jump keeps a contact time (and with it EKA and RSI).
bool KeepsContactTime(JumpKind kind);

// The German name as files hold it ("Freier Sprung", "Squat Jump", ...).
QString JumpKindName(JumpKind kind);
// The same name for the interface, translated.
QString JumpKindText(JumpKind kind);

// EKA in s: flight time squared / contact time; nothing without a contact time.
std::optional<double> ElasticityIndex(double flightTime, double contactTime);
// RSI: height in m / contact time in s; nothing without a contact time.
std::optional<double> ReactiveStrengthIndex(double heightCm, double contactTime);
