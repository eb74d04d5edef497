#pragma once

// The acceleration of gravity the measures use (m/s²); the jump height
// h = t · t · 981 / 8 cm of the measuring pages is t² · g / 8 with this g.
inline constexpr double Gravity = 9.81;

// The height (m) a body rises in a flight of `flightSeconds`: half the flight
// up, half down, so h = g · (t/2)² / 2.
inline double FlightHeightMetres(double flightSeconds)
{
    return Gravity * flightSeconds * flightSeconds / 8.0;
}
