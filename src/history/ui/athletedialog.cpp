/*
 * Provides the form for one athlete and the dialog that lists, searches and changes the athletes
 * and picks one. Row n of the list shows entry n of m_athletes, and the search only hides rows, so
 * that positions keep matching. The list is empty until reload has run. A change goes to the
 * database first, then out as a signal, and then the list is read again. Editing, questions and
 * error messages run through replaceable function members, so the click handlers check what these
 * return.
 */
#include "athletedialog.h"

#include "historydatabase.h"
#include "onelinetext.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Lowest value of the birth year field, taken as "none". The year 1900 itself can therefore not be
// entered.
constexpr int NoBirthYear = 1900;

// The accessible name is the text without the & of the shortcut. Auto-default is off because a
// focused button would otherwise take over Enter from the dialog's default button. The button gets
// its parent later, from the layout.
QPushButton* makeButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    return button;
}

QString listText(const Athlete& athlete)
{
    const QString name = OneLineText(athlete.name);
    return athlete.birthYear ? QStringLiteral("%1 (%2)").arg(name).arg(*athlete.birthYear) : name;
}

// Converts to local time before taking the date: 23:30 UTC on 14 November is already the 15th in
// Germany.
QString dateText(const QDateTime& utc)
{
    return QLocale().toString(utc.toLocalTime().date(), QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The fields are made without a parent; the layouts hand them to the dialog, which then owns them.
AthleteEditDialog::AthleteEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAthletBearbeiten"));
    setWindowTitle(tr("Athlet bearbeiten"));
    EditName = new QLineEdit;
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setAccessibleName(tr("Name"));
    SpinEditJahrgang = new QSpinBox;
    SpinEditJahrgang->setObjectName(QStringLiteral("SpinEditJahrgang"));
    SpinEditJahrgang->setAccessibleName(tr("Jahrgang"));
    // setValue clamps to this range, so load cannot show a year outside it.
    SpinEditJahrgang->setRange(NoBirthYear, QDate::currentDate().year());
    // Shown in place of the lowest value, so that the field reads "–" and not 1900.
    SpinEditJahrgang->setSpecialValueText(tr("–"));
    SpinEditJahrgang->setGroupSeparatorShown(false);
    EditNotiz = new QPlainTextEdit;
    EditNotiz->setObjectName(QStringLiteral("EditNotiz"));
    EditNotiz->setAccessibleName(tr("Notiz"));
    // Tab moves on to the next field and types no tab character into the note.
    EditNotiz->setTabChangesFocus(true);
    EditNotiz->setFixedHeight(EditNotiz->fontMetrics().lineSpacing() * 4 + 12);

    auto* form = new QFormLayout;
    form->addRow(tr("Name:"), EditName);
    form->addRow(tr("Jahrgang:"), SpinEditJahrgang);
    form->addRow(tr("Notiz:"), EditNotiz);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    BtnOk = buttons->button(QDialogButtonBox::Ok);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setText(tr("Ok"));
    BtnOk->setAccessibleName(tr("Ok"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(tr("Abbrechen"));
    cancel->setAccessibleName(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A nameless athlete could not be found again.
    connect(EditName, &QLineEdit::textChanged, this,
            [this](const QString& text) { BtnOk->setEnabled(!text.trimmed().isEmpty()); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The field starts empty and has sent no textChanged yet, so the button is switched off by
    // hand.
    BtnOk->setEnabled(false);
    resize(360, sizeHint().height());
}

void AthleteEditDialog::load(const Athlete& athlete)
{
    m_id = athlete.id;
    EditName->setText(athlete.name);
    SpinEditJahrgang->setValue(athlete.birthYear.value_or(NoBirthYear));
    EditNotiz->setPlainText(athlete.note);
    // setText sends textChanged only when the text differs. Loading an empty name into an empty
    // field sends nothing, so the state is set here too.
    BtnOk->setEnabled(!athlete.name.trimmed().isEmpty());
    EditName->setFocus();
}

// simplified() trims the name and squeezes inner spaces: "  Dora   Lind " becomes "Dora Lind". The
// result is built from a fresh Athlete, so any field added to that type has to be carried over
// here, or an edit would lose it.
Athlete AthleteEditDialog::value() const
{
    Athlete athlete;
    athlete.id = m_id;
    athlete.name = EditName->text().simplified();
    if (SpinEditJahrgang->value() != NoBirthYear)
        athlete.birthYear = SpinEditJahrgang->value();
    athlete.note = EditNotiz->toPlainText().trimmed();
    return athlete;
}

// `database` is kept by reference and has to outlive the dialog. The function members get their
// normal, interactive versions here; a replacement has to be set after construction.
AthleteDialog::AthleteDialog(HistoryDatabase& database, QWidget* parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("FormAthletWaehlen"));
    setWindowTitle(tr("Athlet wählen"));
    setWindowModality(Qt::WindowModal);

    EditSuche = new QLineEdit;
    EditSuche->setObjectName(QStringLiteral("EditSuche"));
    EditSuche->setAccessibleName(tr("Suche"));
    EditSuche->setPlaceholderText(tr("Name suchen"));
    EditSuche->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(tr("Suche:"));
    searchLabel->setBuddy(EditSuche);
    ListAthleten = new QListWidget;
    ListAthleten->setObjectName(QStringLiteral("ListAthleten"));
    ListAthleten->setAccessibleName(tr("Athleten"));

    BtnNeu = makeButton("BtnNeu", tr("&Neu…"));
    BtnBearbeiten = makeButton("BtnBearbeiten", tr("&Bearbeiten…"));
    BtnLoeschen = makeButton("BtnLoeschen", tr("&Löschen…"));
    BtnZusammenfuehren = makeButton("BtnZusammenfuehren", tr("&Zusammenführen…"));
    BtnOhneAthlet = makeButton("BtnOhneAthlet", tr("&Ohne Athlet"));
    BtnWaehlen = makeButton("BtnWaehlen", tr("&Wählen"));
    // With auto-default off on the buttons made here, Enter in the search field chooses the
    // selected athlete.
    BtnWaehlen->setDefault(true);
    BtnAbbrechen = makeButton("BtnAbbrechen", tr("Abbrechen"));

    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(EditSuche, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(BtnNeu);
    side->addWidget(BtnBearbeiten);
    side->addWidget(BtnLoeschen);
    side->addWidget(BtnZusammenfuehren);
    side->addStretch(1);
    side->addWidget(BtnOhneAthlet);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ListAthleten, 1);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnWaehlen);
    bottom->addWidget(BtnAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(420, 340);

    editAthlete = [this](const Athlete& athlete) -> std::optional<Athlete> {
        AthleteEditDialog edit(this);
        edit.setWindowTitle(athlete.name.isEmpty() ? tr("Neuer Athlet") : tr("Athlet bearbeiten"));
        edit.load(athlete);
        // exec() blocks until the form is closed; the values are read while `edit` still exists.
        if (edit.exec() != QDialog::Accepted)
            return std::nullopt;
        return edit.value();
    };
    showError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };

    // Only Yes counts as consent; closing the box is a no.
    confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    // The entries show the figures from m_measurements, so readMeasurements has to run before
    // this. Entry n describes others[n], which is what makes the lookup by position work.
    chooseMergeTarget = [this](const Athlete& away,
                               const QList<Athlete>& others) -> std::optional<Athlete> {
        QStringList entries;
        for (const Athlete& other : others)
            entries.append(athleteDescription(other));
        // By position: athletes of one name may read alike.
        QInputDialog choice(this);
        choice.setWindowTitle(tr("Zusammenführen"));
        choice.setLabelText(
            tr("„%1“ zusammenführen mit dem Athleten, der bleibt:").arg(athleteDescription(away)));
        choice.setComboBoxItems(entries);
        choice.setComboBoxEditable(false);
        if (choice.exec() != QDialog::Accepted)
            return std::nullopt;
        // QInputDialog hands out only the chosen text, so the position comes from the combo box
        // inside it. If none is found, -1 ends the choice like a cancel.
        const auto* box = choice.findChild<QComboBox*>();
        const int index = box ? box->currentIndex() : -1;
        if (index < 0 || index >= others.size())
            return std::nullopt;
        return others[index];
    };

    connect(EditSuche, &QLineEdit::textChanged, this, &AthleteDialog::applyFilter);
    connect(ListAthleten, &QListWidget::currentRowChanged, this, &AthleteDialog::updateButtons);
    connect(ListAthleten, &QListWidget::itemDoubleClicked, this, &AthleteDialog::BtnWaehlenClick);
    connect(BtnNeu, &QPushButton::clicked, this, &AthleteDialog::BtnNeuClick);
    connect(BtnBearbeiten, &QPushButton::clicked, this, &AthleteDialog::BtnBearbeitenClick);
    connect(BtnLoeschen, &QPushButton::clicked, this, &AthleteDialog::BtnLoeschenClick);
    connect(BtnZusammenfuehren, &QPushButton::clicked, this,
            &AthleteDialog::BtnZusammenfuehrenClick);
    connect(BtnOhneAthlet, &QPushButton::clicked, this, &AthleteDialog::BtnOhneAthletClick);
    connect(BtnWaehlen, &QPushButton::clicked, this, &AthleteDialog::BtnWaehlenClick);
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is listed yet, so the buttons that need an athlete start disabled.
    updateButtons();
}

// A failed read leaves the old list and m_athletes untouched. When no row matches `current`, as
// after a deletion, applyFilter selects the first visible row.
bool AthleteDialog::reload(const QUuid& current)
{
    const std::optional<QList<Athlete>> athletes = m_database.athletes();
    if (!athletes) {
        showError(m_database.lastError());
        return false;
    }
    // Has to come before the rows: setCurrentItem below triggers updateButtons, which looks the
    // row up in m_athletes.
    m_athletes = *athletes;
    ListAthleten->clear();
    for (const Athlete& athlete : m_athletes) {
        auto* item = new QListWidgetItem(listText(athlete), ListAthleten);
        item->setData(Qt::UserRole, athlete.id);
        if (!athlete.note.isEmpty())
            item->setToolTip(athlete.note);
        if (athlete.id == current)
            ListAthleten->setCurrentItem(item);
    }
    // The new rows are all visible, so the search text still in the field has to be applied again.
    applyFilter();
    return true;
}

// Called anew before each delete or merge question, so that it names current figures. On failure
// the earlier figures stay.
bool AthleteDialog::readMeasurements()
{
    const std::optional<QHash<QUuid, AthleteMeasurements>> measurements =
        m_database.measurementsPerAthlete();
    if (!measurements) {
        showError(m_database.lastError());
        return false;
    }
    m_measurements = *measurements;
    return true;
}

// value() returns a default entry for an athlete missing from the hash, so the lookup needs no
// check. The date is worked out in each case but used only when there are measurements.
QString AthleteDialog::athleteDescription(const Athlete& athlete) const
{
    const QString name = listText(athlete);
    const AthleteMeasurements measurements = m_measurements.value(athlete.id);
    const QString latest = dateText(measurements.latestUtc);
    if (measurements.count == 0)
        return tr("%1 – keine Messungen").arg(name);
    if (measurements.count == 1)
        return tr("%1 – 1 Messung, am %2").arg(name, latest);
    // Filling all places in one call keeps a "%2" inside a name from being taken for a
    // placeholder.
    return tr("%1 – %2 Messungen, zuletzt %3")
        .arg(name, QString::number(measurements.count), latest);
}

void AthleteDialog::showEvent(QShowEvent* event)
{
    // Each opening starts with the search field, empty: typed letters must
    // search, never go to the list, where Enter would choose the athlete
    // chosen before (the dialog keeps the focus of its last use).
    EditSuche->clear();
    EditSuche->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// Matches any part of the name, in any case: "lind" finds "Dora Lind". A blank search shows
// everyone. Afterwards either a visible row is current or none is.
void AthleteDialog::applyFilter()
{
    const QString search = EditSuche->text().simplified();
    for (int row = 0; row < ListAthleten->count(); ++row) {
        QListWidgetItem* item = ListAthleten->item(row);
        item->setHidden(!search.isEmpty() &&
                        !m_athletes[row].name.contains(search, Qt::CaseInsensitive));
    }
    // A hidden athlete cannot stay the one chosen.
    QListWidgetItem* current = ListAthleten->currentItem();
    if (!current || current->isHidden()) {
        // Deselects first, so that nothing stays selected when the search hides every row.
        ListAthleten->setCurrentRow(-1);
        for (int row = 0; row < ListAthleten->count(); ++row) {
            if (!ListAthleten->item(row)->isHidden()) {
                ListAthleten->setCurrentRow(row);
                break;
            }
        }
    }
    // Hiding a row does not send currentRowChanged, so the buttons are updated here in any case.
    updateButtons();
}

void AthleteDialog::updateButtons()
{
    const bool selected = selectedAthlete().has_value();
    BtnBearbeiten->setEnabled(selected);
    BtnLoeschen->setEnabled(selected);
    // A merge needs a second athlete, whether or not the search hides it.
    BtnZusammenfuehren->setEnabled(selected && m_athletes.size() > 1);
    BtnWaehlen->setEnabled(selected);
}

QUuid AthleteDialog::selectedId() const
{
    const std::optional<Athlete> athlete = selectedAthlete();
    return athlete ? athlete->id : QUuid();
}

// A hidden row counts as not selected, which keeps the buttons from acting on an athlete the user
// cannot see. Returns a copy, which stays valid when reload replaces m_athletes.
std::optional<Athlete> AthleteDialog::selectedAthlete() const
{
    const int row = ListAthleten->currentRow();
    if (row < 0 || row >= m_athletes.size() || ListAthleten->item(row)->isHidden())
        return std::nullopt;
    return m_athletes[row];
}

// False can also mean that the athlete was saved but the list could not be read again;
// athleteSaved has gone out by then.
bool AthleteDialog::save(const Athlete& athlete)
{
    if (!m_database.saveAthlete(athlete, queueForServer)) {
        showError(m_database.lastError());
        return false;
    }
    emit athleteSaved(athlete);
    // Cleared before the reload, as a search that does not match the saved name would hide its row
    // and move the selection elsewhere.
    EditSuche->clear();
    return reload(athlete.id);
}

void AthleteDialog::BtnNeuClick()
{
    Athlete fresh;
    // The editor hands this id back unchanged, and save uses it to select the new row.
    fresh.id = QUuid::createUuid();
    // A search that found nobody is most likely the new name.
    if (!selectedAthlete())
        fresh.name = EditSuche->text().simplified();
    const std::optional<Athlete> edited = editAthlete(fresh);
    // The form keeps Ok disabled for a blank name, but a replaced editAthlete may still return
    // one.
    if (!edited || edited->name.isEmpty())
        return;
    // The same name (case and spaces aside) made on two laptops would
    // split one athlete's history in two.
    const auto sameName = [](const QString& name) {
        // "Dora Lind" and "doralind" both become "doralind". The birth year plays no part in the
        // comparison; it is only shown in the question.
        return QString(name).remove(QRegularExpression(QStringLiteral("\\s"))).toCaseFolded();
    };
    for (const Athlete& existing : std::as_const(m_athletes)) {
        if (sameName(existing.name) != sameName(edited->name))
            continue;
        const QString question =
            existing.birthYear
                ? tr("Es gibt bereits „%1“ (Jahrgang %2). Trotzdem anlegen?")
                      .arg(OneLineText(existing.name))
                      .arg(*existing.birthYear)
                : tr("Es gibt bereits „%1“. Trotzdem anlegen?").arg(OneLineText(existing.name));
        if (!confirm(question))
            return;
        // One yes is enough, even if more athletes have this name.
        break;
    }
    save(*edited);
}

void AthleteDialog::BtnBearbeitenClick()
{
    const std::optional<Athlete> athlete = selectedAthlete();
    if (!athlete)
        return;
    const std::optional<Athlete> edited = editAthlete(*athlete);
    // An edit that changes nothing is not written, sends no signal and leaves the search as it is.
    if (edited && !edited->name.isEmpty() && *edited != *athlete)
        save(*edited);
}

void AthleteDialog::BtnLoeschenClick()
{
    const std::optional<Athlete> athlete = selectedAthlete();
    if (!athlete)
        return;
    // Without the figures the question could not say how much is lost, so nothing is deleted then.
    if (!readMeasurements())
        return;
    const AthleteMeasurements measurements = m_measurements.value(athlete->id);
    const QString name = listText(*athlete);
    const QString latest = dateText(measurements.latestUtc);
    const QString question =
        measurements.count == 0
            ? tr("Den Athleten „%1“ löschen? Zu diesem Athleten gibt es keine Messungen.").arg(name)
        : measurements.count == 1
            ? tr("Den Athleten „%1“ und seine Messung vom %2 löschen?").arg(name, latest)
            : tr("Den Athleten „%1“ und seine %2 Messungen löschen? Die letzte ist vom %3.")
                  .arg(name, QString::number(measurements.count), latest);
    if (!confirm(question))
        return;
    if (!m_database.deleteAthlete(athlete->id, queueForServer)) {
        showError(m_database.lastError());
        return;
    }
    // Sent before the reload, so listeners learn of the deletion even if the list cannot be read
    // again.
    emit athleteDeleted(athlete->id);
    // No athlete is left to select, so the first visible row takes over; the search text stays.
    reload(QUuid());
}

// The selected athlete is the one that goes; the one picked in the next step stays. Nothing is
// written until the final question is answered with yes.
void AthleteDialog::BtnZusammenfuehrenClick()
{
    const std::optional<Athlete> away = selectedAthlete();
    if (!away)
        return;
    if (!readMeasurements())
        return;
    QList<Athlete> others;
    for (const Athlete& athlete : std::as_const(m_athletes))
        if (athlete.id != away->id)
            others.append(athlete);
    const std::optional<Athlete> kept = chooseMergeTarget(*away, others);
    // `others` leaves out the athlete that goes, but a replaced chooseMergeTarget could still
    // return it, and an athlete must not be merged into itself.
    if (!kept || kept->id == away->id)
        return;
    const QString question =
        tr("Zwei Athleten zusammenführen?\n\nBleibt: %1\nWird gelöscht: %2\n\nAlle Messungen "
           "des gelöschten Athleten gehen zu dem, der bleibt; seinen Jahrgang und seine Notiz "
           "übernimmt dieser, wo er selbst keine hat.")
            .arg(athleteDescription(*kept), athleteDescription(*away));
    if (!confirm(question))
        return;
    // Starts as a copy of `kept` and is passed by address to the merge. Listeners get this one, as
    // the merge may fill in the birth year and note.
    Athlete merged = *kept;
    if (!m_database.mergeAthletes(away->id, *kept, queueForServer, &merged)) {
        showError(m_database.lastError());
        return;
    }
    emit athletesMerged(away->id, merged);
    // Selects the athlete that stays, unless the search hides it; then the first visible row is
    // selected.
    reload(kept->id);
}

// Accepting with m_chosen empty is how the caller tells "without athlete" from a cancel.
// Cancelling leaves m_chosen as it was, so chosen() means something only after Accepted.
void AthleteDialog::BtnOhneAthletClick()
{
    m_chosen.reset();
    accept();
}

// Also reached by a double click in the list. Without a selected athlete the dialog stays open, as
// accepting would read as "Ohne Athlet".
void AthleteDialog::BtnWaehlenClick()
{
    m_chosen = selectedAthlete();
    if (m_chosen)
        accept();
}
