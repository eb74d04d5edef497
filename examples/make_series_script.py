#!/usr/bin/env python3
"""Writes serie-30s.txt: a plausible 30-second series of jumps for the simulated mat.

Contacts last 0.15-0.30 s and flights 0.35-0.55 s, both drifting a little as the
athlete tires; every touch-down bounces: one to three off/on blips of 1-5 ms right
after landing. The generator starts from a fixed value, so regenerating gives the same file.
"""
import random

rng = random.Random(20261216)
JUMPS = 42
lines = [
    "# Simulierte Kontaktmatte: Serie von etwa 30 Sekunden mit 42 Sprüngen.",
    "# Eine Zeile je Sprung: Landung mit Prellen, Kontakt, Flug. Zeiten in Sekunden.",
    "# Erzeugt von make_series_script.py.",
    "",
    "off 1.000   # noch nicht auf der Matte",
]
for n in range(1, JUMPS + 1):
    tired = (n - 1) / (JUMPS - 1)
    contact = rng.uniform(0.16, 0.24) + 0.05 * tired
    flight = rng.uniform(0.44, 0.54) - 0.07 * tired
    bounce = []
    for _ in range(rng.randint(1, 3)):
        bounce.append(("on", rng.randint(1, 5) / 1000))
        bounce.append(("off", rng.randint(1, 5) / 1000))
    rest = contact - sum(d for _, d in bounce)
    parts = [f"{w} {d:.3f}" for w, d in bounce]
    parts.append(f"on {rest:.3f}")
    if n < JUMPS:
        parts.append(f"off {flight:.3f}")
        lines.append("; ".join(parts) + f"   # Sprung {n}")
    else:
        lines.append("; ".join(parts[:-1]) + "; on 1.500   # letzte Landung, stehen bleiben")
lines.append("# danach ist die Matte frei")
with open("serie-30s.txt", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
