#pragma once

#include "usbdevicetree.h"

#include <QDialog>

#include <functional>

class DatabaseSettingsPage;
class SoundSettingsPage;
class MatAccess;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QMenu;
class QSpinBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
struct AppSettings;

// "Einstellungen": the debounce time and series duration, and the USB devices
// found at start as a tree that can be saved as text, where the
// history is kept (page "Datenbank") and the tones (page "Klang"). Confirming changes the
// settings in memory only; the settings file is written when the program ends.
class TFormEinstellungen : public QDialog
{
    Q_OBJECT

public:
    TFormEinstellungen(AppSettings& settings, const MatAccess& mat, QWidget* parent = nullptr);

    // Asks for the file to save the device list to; empty when cancelled.
    // The default shows a save-file dialog; tests replace it.
    std::function<QString()> chooseSaveFileName;
    // Shows an error; the default is a message box on this dialog.
    std::function<void(const QString&)> showError;
    // Asked before the list replaces a file the dialog did not ask about (the
    // ".txt" rule changed the chosen name); true replaces it.
    std::function<bool(const QString& path)> askReplace;

    void FormShow();
    void BitBtnOkClick();
    void BitBtnCancelClick();
    void MenuItemUSBSaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString askSaveFileName();
    void reportError(const QString& text);
    void showTreeSelection(bool shown);

    AppSettings& m_settings;
    const MatAccess& m_mat;
    QList<UsbTreeNode> m_tree;

    QTabWidget* PageControl1;
    QTreeWidget* TreeViewUSB;
    QMenu* PopupMenuUSBSave;
    QAction* MenuItemUSBSave;
    QSpinBox* SpinEditPZ;
    QSpinBox* SpinEditSMZ;
    QComboBox* ComboBoxAbtastung;         // modem status, or sampled in the adapter
    QComboBox* ComboBoxAbtastrate;        // the adapter's rate
    QDoubleSpinBox* SpinEditUnsicherheit; // "Messunsicherheit höchstens", ms
    DatabaseSettingsPage* TabSheetDatenbank;
    SoundSettingsPage* TabSheetKlang;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnCancel;
};
