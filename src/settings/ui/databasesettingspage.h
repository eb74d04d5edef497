#pragma once

#include "appsettings.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The settings page "Datenbank": the laptop's own database alone ("Lokal"),
// or a club's PostgreSQL server as well ("Server") with host, port,
// database name and user. There is no password field: the password comes
// from libpq's password file or is asked once per run.
class DatabaseSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DatabaseSettingsPage(QWidget* parent = nullptr);

    void load(const DatabaseSettings& settings);
    DatabaseSettings value() const;

    QRadioButton* RadioLokal;
    QRadioButton* RadioServer;
    QLineEdit* EditHost;
    QSpinBox* SpinEditPort;
    QLineEdit* EditDatenbank;
    QLineEdit* EditBenutzer;

private:
    void enableServerFields();

    QList<QWidget*> m_serverFields;
};
