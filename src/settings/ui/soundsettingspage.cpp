/*
 * Builds the page for the athlete's tones and carries a SoundSettings record in and out of its
 * widgets. The volume is shown twice, by a slider and a spin box that pass their changes to each
 * other; load() and value() go through the spin box alone. The main check box disables the fields
 * that depend on it but leaves their contents, so value() still returns volume and landing click
 * while the tones are off.
 */
#include "soundsettingspage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

SoundSettingsPage::SoundSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetKlang"));
    CheckBoxKlang = new QCheckBox(tr("Töne für den Athleten abspielen"));
    CheckBoxKlang->setObjectName(QStringLiteral("CheckBoxKlang"));
    CheckBoxKlang->setAccessibleName(tr("Töne für den Athleten abspielen"));

    TrackBarLautstaerke = new QSlider(Qt::Horizontal);
    TrackBarLautstaerke->setObjectName(QStringLiteral("TrackBarLautstaerke"));
    TrackBarLautstaerke->setAccessibleName(tr("Lautstärke [%]"));
    TrackBarLautstaerke->setRange(0, 100);
    TrackBarLautstaerke->setPageStep(10);
    SpinEditLautstaerke = new QSpinBox;
    SpinEditLautstaerke->setObjectName(QStringLiteral("SpinEditLautstaerke"));
    SpinEditLautstaerke->setAccessibleName(tr("Lautstärke [%]"));
    // Must stay the same range as the slider's: a value that one of them had to limit would be
    // sent back and change the other.
    SpinEditLautstaerke->setRange(0, 100);
    SpinEditLautstaerke->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    SpinEditLautstaerke->setMinimumWidth(72);
    // The two connections form a circle that ends by itself, because setting an unchanged value
    // emits nothing: moving the slider to 40 sets the box to 40, which sets the slider to 40 again
    // without a signal.
    connect(TrackBarLautstaerke, &QSlider::valueChanged, SpinEditLautstaerke, &QSpinBox::setValue);
    connect(SpinEditLautstaerke, &QSpinBox::valueChanged, TrackBarLautstaerke, &QSlider::setValue);
    auto* volumeLabel = new QLabel(tr("Lautstärke:"));
    volumeLabel->setBuddy(SpinEditLautstaerke);

    CheckBoxLandung = new QCheckBox(tr("Klick bei jeder Landung"));
    CheckBoxLandung->setObjectName(QStringLiteral("CheckBoxLandung"));
    CheckBoxLandung->setAccessibleName(tr("Klick bei jeder Landung"));

    auto* hint = new QLabel(tr("Ein kurzer Ton, wenn eine Messung auf den Athleten wartet,\n"
                               "ein Piepton in jeder der letzten drei Sekunden einer Serie\n"
                               "und ein Schlusston am Ende einer Serie oder eines Sprungs."));
    hint->setObjectName(QStringLiteral("LabelKlangHinweis"));

    auto* volumeRow = new QGridLayout;
    volumeRow->setContentsMargins(24, 0, 0, 0);
    volumeRow->setHorizontalSpacing(12);
    volumeRow->addWidget(volumeLabel, 0, 0);
    volumeRow->addWidget(TrackBarLautstaerke, 0, 1);
    volumeRow->addWidget(SpinEditLautstaerke, 0, 2);
    volumeRow->addWidget(new QLabel(tr("[%]")), 0, 3);
    volumeRow->setColumnStretch(1, 1);
    auto* clickRow = new QVBoxLayout;
    clickRow->setContentsMargins(24, 0, 0, 0);
    clickRow->addWidget(CheckBoxLandung);
    // The label is in the list so that it is greyed together with its fields. The list has to be
    // filled before load() runs at the end of the constructor.
    m_toneFields = {volumeLabel, TrackBarLautstaerke, SpinEditLautstaerke, CheckBoxLandung};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(8);
    layout->addWidget(CheckBoxKlang);
    layout->addLayout(volumeRow);
    layout->addLayout(clickRow);
    layout->addWidget(hint);
    layout->addStretch(1);

    connect(CheckBoxKlang, &QCheckBox::toggled, this, &SoundSettingsPage::enableToneFields);
    // Gives the widgets the default values and, through load()'s last step, the matching enabled
    // state.
    load(SoundSettings{});
}

void SoundSettingsPage::enableToneFields()
{
    for (QWidget* field : m_toneFields)
        field->setEnabled(CheckBoxKlang->isChecked());
}

void SoundSettingsPage::load(const SoundSettings& settings)
{
    CheckBoxKlang->setChecked(settings.enabled);
    // A value from the file outside 0–100 shows as the nearest limit.
    SpinEditLautstaerke->setValue(settings.volume);
    CheckBoxLandung->setChecked(settings.landingClick);
    // Needed when the check box already had the loaded state, since toggled is not emitted then.
    enableToneFields();
}

SoundSettings SoundSettingsPage::value() const
{
    // Takes over text still being edited, so that value() below returns a finished number.
    SpinEditLautstaerke->interpretText();
    SoundSettings settings;
    settings.enabled = CheckBoxKlang->isChecked();
    settings.volume = SpinEditLautstaerke->value();
    settings.landingClick = CheckBoxLandung->isChecked();
    return settings;
}
