#pragma once

#include "historydatabase.h"
#include "historyrecords.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// "Athlet bearbeiten": name, optional birth year and note of one athlete.
class AthleteEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AthleteEditDialog(QWidget* parent = nullptr);

    void load(const Athlete& athlete);
    // The athlete with the typed values (id kept).
    Athlete value() const;

    QLineEdit* EditName;
    QSpinBox* SpinEditJahrgang; // its lowest value stands for "no birth year"
    QPlainTextEdit* EditNotiz;
    QPushButton* BtnOk;

private:
    QUuid m_id;
};

// "Athlet wählen": the athletes of the history with a search over their
// names; new and edit athlete; "Ohne Athlet" measures without one.
class AthleteDialog : public QDialog
{
    Q_OBJECT
public:
    AthleteDialog(HistoryDatabase& database, QWidget* parent = nullptr);

    // Fills the list from the database and marks `current` (null: none).
    // False and the database's message when the list cannot be read.
    bool reload(const QUuid& current);
    // After Accepted: the chosen athlete, or nothing for "Ohne Athlet".
    const std::optional<Athlete>& chosen() const { return m_chosen; }
    // The athlete selected in the list (null: none).
    QUuid selectedId() const;
    // The athlete as the delete and merge questions and the merge's list
    // name it, told apart from others of the same name: "Dora Lind (2007) –
    // 12 Messungen, zuletzt 14.11.2026", its measurements as last read for
    // such a question.
    QString athleteDescription(const Athlete& athlete) const;

    // The edit dialog; tests replace it. Returns the edited athlete, or
    // nothing when cancelled.
    std::function<std::optional<Athlete>(const Athlete&)> editAthlete;
    // Shows an error; tests replace it.
    std::function<void(const QString&)> showError;
    // Asks a yes/no question; tests replace it.
    std::function<bool(const QString&)> confirm;
    // "Zusammenführen…": the athlete that `away` joins (one of `others`),
    // or nothing when cancelled. Tests replace it.
    std::function<std::optional<Athlete>(const Athlete& away, const QList<Athlete>& others)>
        chooseMergeTarget;
    // Changes made here also wait for the club server (one is chosen).
    bool queueForServer = false;

    QLineEdit* EditSuche;
    QListWidget* ListAthleten;
    QPushButton* BtnNeu;
    QPushButton* BtnBearbeiten;
    QPushButton* BtnLoeschen;
    QPushButton* BtnZusammenfuehren;
    QPushButton* BtnOhneAthlet;
    QPushButton* BtnWaehlen;
    QPushButton* BtnAbbrechen;

signals:
    // An athlete was added or changed in the database.
    void athleteSaved(const Athlete& athlete);
    // An athlete was deleted with its measurements.
    void athleteDeleted(const QUuid& id);
    // The athlete `away` was joined into `kept`.
    void athletesMerged(const QUuid& away, const Athlete& kept);

public slots:
    void BtnNeuClick();
    void BtnBearbeitenClick();
    void BtnLoeschenClick();
    void BtnZusammenfuehrenClick();
    void BtnOhneAthletClick();
    void BtnWaehlenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyFilter();
    void updateButtons();
    std::optional<Athlete> selectedAthlete() const;
    bool save(const Athlete& athlete);
    // Reads the measurements per athlete for a question; false (and shown)
    // when they cannot be read.
    bool readMeasurements();

    HistoryDatabase& m_database;
    QList<Athlete> m_athletes;
    QHash<QUuid, AthleteMeasurements> m_measurements; // for the questions
    std::optional<Athlete> m_chosen;
};
