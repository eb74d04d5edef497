/*
 * Builds the page that chooses between the local database and a server, and carries a
 * DatabaseSettings record in and out of its widgets. load() fills the widgets and value() reads
 * them into a new record; between the two, the widgets themselves hold the state. The server radio
 * button decides whether the connection fields can be edited, through one slot that the
 * constructor and load() also call directly.
 */
#include "databasesettingspage.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The field is created without a parent; it gets one once the form it is added to becomes part of
// the page's layout.
QLineEdit* makeField(const char* objectName, const QString& accessibleName)
{
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(objectName));
    field->setAccessibleName(accessibleName);
    return field;
}

} // namespace

DatabaseSettingsPage::DatabaseSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetDatenbank"));
    RadioLokal = new QRadioButton(tr("Lokal (nur dieser Rechner)"));
    RadioLokal->setObjectName(QStringLiteral("RadioLokal"));
    RadioLokal->setAccessibleName(tr("Lokal"));
    RadioServer = new QRadioButton(tr("Server (PostgreSQL des Vereins)"));
    RadioServer->setObjectName(QStringLiteral("RadioServer"));
    RadioServer->setAccessibleName(tr("Server"));
    // A button group is exclusive by default, so choosing one button clears the other, and
    // RadioServer's toggled signal alone reports changes in both directions.
    auto* group = new QButtonGroup(this);
    group->addButton(RadioLokal);
    group->addButton(RadioServer);
    RadioLokal->setChecked(true);

    EditHost = makeField("EditHost", tr("Server"));
    SpinEditPort = new QSpinBox;
    SpinEditPort->setObjectName(QStringLiteral("SpinEditPort"));
    SpinEditPort->setAccessibleName(tr("Port"));
    SpinEditPort->setRange(1, 65535);
    // An unfinished entry below the range goes to the nearest limit instead of back to the
    // previous value: 0 becomes 1.
    SpinEditPort->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    SpinEditPort->setGroupSeparatorShown(false);
    EditDatenbank = makeField("EditDatenbank", tr("Datenbank"));
    EditBenutzer = makeField("EditBenutzer", tr("Benutzer"));

    auto* form = new QFormLayout;
    form->setContentsMargins(24, 0, 0, 0);
    form->addRow(tr("Server:"), EditHost);
    form->addRow(tr("Port:"), SpinEditPort);
    form->addRow(tr("Datenbank:"), EditDatenbank);
    form->addRow(tr("Benutzer:"), EditBenutzer);
    // The labels go with their fields; the loop reads a copy, since appending
    // to the list it walks would leave the loop on freed memory.
    const QList<QWidget*> fields{EditHost, SpinEditPort, EditDatenbank, EditBenutzer};
    m_serverFields = fields;
    for (QWidget* field : fields)
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            m_serverFields.append(label);

    auto* hint = new QLabel(tr("Jede Messung wird zuerst auf diesem Rechner gespeichert.\n"
                               "Das Passwort wird nie gespeichert: es steht in ~/.pgpass,\n"
                               "oder Plenvik fragt einmal je Programmlauf danach."));
    hint->setObjectName(QStringLiteral("LabelDatenbankHinweis"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(6);
    layout->addWidget(RadioLokal);
    layout->addWidget(RadioServer);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addStretch(1);

    connect(RadioServer, &QRadioButton::toggled, this, &DatabaseSettingsPage::enableServerFields);
    // No toggled signal has reached the slot yet, so the fields are disabled here to match the
    // preselected local mode.
    enableServerFields();
}

void DatabaseSettingsPage::enableServerFields()
{
    for (QWidget* field : m_serverFields)
        field->setEnabled(RadioServer->isChecked());
}

void DatabaseSettingsPage::load(const DatabaseSettings& settings)
{
    (settings.server ? RadioServer : RadioLokal)->setChecked(true);
    EditHost->setText(settings.host);
    // The spin box limits what it is given: a port of 70000 from the file shows as 65535.
    SpinEditPort->setValue(settings.port);
    EditDatenbank->setText(settings.name);
    EditBenutzer->setText(settings.user);
    // The toggled signal comes only when the choice changes; this call covers a record with the
    // same mode as before.
    enableServerFields();
}

DatabaseSettings DatabaseSettingsPage::value() const
{
    DatabaseSettings settings;
    settings.server = RadioServer->isChecked();
    // The texts are returned in local mode too, so the server's details are not lost by switching.
    // Blanks around them, as from pasting, are dropped.
    settings.host = EditHost->text().trimmed();
    settings.port = SpinEditPort->value();
    settings.name = EditDatenbank->text().trimmed();
    settings.user = EditBenutzer->text().trimmed();
    return settings;
}
