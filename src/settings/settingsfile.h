#pragma once

#include "appsettings.h"

#include <QString>

#include <optional>

// The settings file "Plenvik.INI", opened relative to the current working
// directory at each read and write.
//
// ReadSettings sets all eight fields and the sampling choice: a missing file,
// key or unusable value gives the field's default. A file that is there but cannot be read gives
// false and a German message, and leaves `settings` unchanged.
bool ReadSettings(AppSettings& settings, QString* errorMessage,
                  const QString& fileName = QStringLiteral("Plenvik.INI"));

// WriteSettings sets the eight keys in the file (and "Abtastung" in
// [Messung] only while it is not the default), keeping everything else it
// holds, and replaces the file as a whole. On failure: false, a German
// message, and the previous file unchanged.
bool WriteSettings(const AppSettings& settings, QString* errorMessage,
                   const QString& fileName = QStringLiteral("Plenvik.INI"));

// Value rules of the file, exposed for the tests.
// A whole decimal number with an optional sign that fits 32 bits, else `fallback`.
qint32 SettingsInteger(const std::optional<QString>& text, qint32 fallback);
// The rates offered for sampling in the adapter (Hz).
inline constexpr qint32 AdapterSamplingRates[] = {1'000, 5'000, 10'000, 20'000};
// One of AdapterSamplingRates, else 0 (the modem status).
qint32 AdapterSamplingRate(const std::optional<QString>& text);
// The limit of a doubtful value (µs) in the range of the settings dialog.
inline constexpr qint32 LeastUncertaintyLimit = 500;
inline constexpr qint32 GreatestUncertaintyLimit = 20'000;
// Missing or empty: false; otherwise true exactly when it begins with "1".
bool SettingsBoolean(const std::optional<QString>& text);
