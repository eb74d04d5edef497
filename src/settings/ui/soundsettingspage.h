#pragma once

#include "appsettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;

// The settings page "Klang": the tones for the athlete on or off, their
// loudness, and a click at each landing.
class SoundSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SoundSettingsPage(QWidget* parent = nullptr);

    void load(const SoundSettings& settings);
    SoundSettings value() const;

    QCheckBox* CheckBoxKlang;
    QSlider* TrackBarLautstaerke;
    QSpinBox* SpinEditLautstaerke;
    QCheckBox* CheckBoxLandung;

private:
    void enableToneFields();

    QList<QWidget*> m_toneFields;
};
