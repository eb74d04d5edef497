/*
 * Shows the settings in a dialog with four pages and copies values between its fields and the
 * caller's AppSettings object. A showing by the program runs FormShow, which rebuilds the USB tree
 * and loads the fields; BitBtnOkClick writes the fields back, while BitBtnCancelClick leaves the
 * settings alone. The tree shown is also kept in m_tree, from which MenuItemUSBSaveClick writes
 * the text file. Settings and mat access are held by reference, so both must outlive the dialog.
 * The file question, the replace question and the error display go through function members that
 * can be replaced after construction.
 */
#include "tformeinstellungen.h"
#include "dialogfolder.h"

#include "appsettings.h"
#include "databasesettingspage.h"
#include "mataccess.h"
#include "numberformat.h"
#include "programicon.h"
#include "replacequestion.h"
#include "savepath.h"
#include "settingsfile.h"
#include "soundsettingspage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Copies the nodes below one item depth first and in list order. Creating an item with a parent
// appends it there and gives the parent ownership; a node without children ends the recursion.
void addNodes(QTreeWidgetItem* parent, const QList<UsbTreeNode>& nodes)
{
    for (const UsbTreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{node.text});
        item->setToolTip(0, node.text);
        addNodes(item, node.children);
    }
}

// The box is created without a parent; it gets one when the caller adds it to the page's layout.
QSpinBox* makeSpinBox(const char* objectName, int minimum, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(objectName));
    spin->setRange(minimum, maximum);
    // A typed value outside the range becomes the nearest bound.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setMinimumWidth(72);
    return spin;
}

} // namespace

TFormEinstellungen::TFormEinstellungen(AppSettings& settings, const MatAccess& mat, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_mat(mat)
{
    setObjectName(QStringLiteral("TFormEinstellungen"));
    setWindowTitle(tr("Einstellungen"));
    // Modal to the main window only, so the simulated mat's window stays usable.
    setWindowModality(Qt::WindowModal);
    setWindowIcon(ProgramIcon());
    // The defaults capture this dialog and serve as its own message and file windows. Both
    // chooseSaveFileName and showError may be set to empty functions: the first then counts as
    // cancelled, the second drops the message.
    chooseSaveFileName = [this] { return askSaveFileName(); };
    showError = [this](const QString& text) { reportError(text); };
    askReplace = [this](const QString& path) { return askReplaceFile(this, path); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(tr("Einstellungen"));

    // Page "USB-Anschluss": the device tree with its context menu.
    auto* usbPage = new QWidget;
    usbPage->setObjectName(QStringLiteral("TabSheetUSB"));
    TreeViewUSB = new QTreeWidget(usbPage);
    TreeViewUSB->setObjectName(QStringLiteral("TreeViewUSB"));
    TreeViewUSB->setAccessibleName(tr("USB-Anschlüsse"));
    TreeViewUSB->setHeaderHidden(true);
    TreeViewUSB->setColumnCount(1);
    TreeViewUSB->setRootIsDecorated(true);
    TreeViewUSB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewUSB->setMinimumSize(240, 208);
    // The selection is hidden while the tree has no focus.
    TreeViewUSB->installEventFilter(this);
    // The tree has no focus yet and so no focus event has come, which is why the hidden state is
    // set by hand.
    showTreeSelection(false);
    // Moving to an item opens it, so its children show without a click on the branch mark. The
    // current item can be null, for example when the tree has none.
    connect(TreeViewUSB, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current)
            current->setExpanded(true);
    });
    PopupMenuUSBSave = new QMenu(this);
    PopupMenuUSBSave->setObjectName(QStringLiteral("PopupMenuUSBSave"));
    MenuItemUSBSave = PopupMenuUSBSave->addAction(tr("Speichern"));
    MenuItemUSBSave->setObjectName(QStringLiteral("MenuItemUSBSave"));
    connect(MenuItemUSBSave, &QAction::triggered, this, &TFormEinstellungen::MenuItemUSBSaveClick);
    TreeViewUSB->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in coordinates of the viewport, not of the tree widget, so the viewport
    // must do the mapping to the screen.
    connect(TreeViewUSB, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenuUSBSave->popup(TreeViewUSB->viewport()->mapToGlobal(pos));
    });
    auto* usbLayout = new QHBoxLayout(usbPage);
    usbLayout->setContentsMargins(12, 10, 12, 10);
    usbLayout->addWidget(TreeViewUSB);
    PageControl1->addTab(usbPage, tr("USB-Anschluss"));

    // Page "Messungen": the two measuring settings within their limits.
    auto* measurePage = new QWidget;
    measurePage->setObjectName(QStringLiteral("TabSheetMessungen"));
    // These bounds also limit what "Ok" can store: a bounce time of 10 to 500 ms and a series time
    // of 5 to 300 s.
    SpinEditPZ = makeSpinBox("SpinEditPZ", 10, 500);
    SpinEditSMZ = makeSpinBox("SpinEditSMZ", 5, 300);
    auto* labelPZ = new QLabel(tr("Prellzeit bei Sprung/Kontakt:"));
    auto* labelSMZ = new QLabel(tr("Zeit für Serienmessung:"));
    labelPZ->setBuddy(SpinEditPZ);
    labelSMZ->setBuddy(SpinEditSMZ);
    SpinEditPZ->setAccessibleName(tr("Prellzeit bei Sprung/Kontakt [ms]"));
    SpinEditSMZ->setAccessibleName(tr("Zeit für Serienmessung [s]"));
    auto* measureLayout = new QGridLayout(measurePage);
    measureLayout->setContentsMargins(18, 18, 18, 18);
    measureLayout->setHorizontalSpacing(12);
    measureLayout->setVerticalSpacing(8);
    measureLayout->addWidget(labelPZ, 0, 0);
    measureLayout->addWidget(SpinEditPZ, 0, 1);
    measureLayout->addWidget(new QLabel(tr("[ms]")), 0, 2);
    measureLayout->addWidget(labelSMZ, 1, 0);
    measureLayout->addWidget(SpinEditSMZ, 1, 1);
    measureLayout->addWidget(new QLabel(tr("[s]")), 1, 2);
    // How the mat is read; the rate only counts for sampling in the adapter.
    ComboBoxAbtastung = new QComboBox;
    ComboBoxAbtastung->setObjectName(QStringLiteral("ComboBoxAbtastung"));
    // The order of the two entries matters: index 1 means sampling in the adapter for the handler
    // below, for FormShow and for BitBtnOkClick. A new entry put before it would change what they
    // store and show.
    ComboBoxAbtastung->addItem(tr("Modemstatus (Standard)"));
    ComboBoxAbtastung->addItem(tr("Im Adapter getaktet"));
    ComboBoxAbtastung->setAccessibleName(tr("Abtastung"));
    ComboBoxAbtastrate = new QComboBox;
    ComboBoxAbtastrate->setObjectName(QStringLiteral("ComboBoxAbtastrate"));
    // The number travels as item data beside the formatted text. FormShow finds the entry by that
    // number and BitBtnOkClick reads it back, so the text can change freely.
    for (const qint32 rate : AdapterSamplingRates)
        ComboBoxAbtastrate->addItem(formatGrouped(rate) + QStringLiteral(" Hz"), rate);
    ComboBoxAbtastrate->setAccessibleName(tr("Abtastrate im Adapter"));
    // This signal comes only when the index changes, so FormShow sets the enabled state once more
    // itself.
    connect(ComboBoxAbtastung, &QComboBox::currentIndexChanged, this,
            [this](int index) { ComboBoxAbtastrate->setEnabled(index == 1); });
    auto* labelAbtastung = new QLabel(tr("Abtastung:"));
    labelAbtastung->setBuddy(ComboBoxAbtastung);
    measureLayout->addWidget(labelAbtastung, 2, 0);
    measureLayout->addWidget(ComboBoxAbtastung, 2, 1);
    measureLayout->addWidget(ComboBoxAbtastrate, 2, 2, 1, 2, Qt::AlignLeft);
    // A value less sure than this is marked and offered again.
    SpinEditUnsicherheit = new QDoubleSpinBox;
    SpinEditUnsicherheit->setObjectName(QStringLiteral("SpinEditUnsicherheit"));
    // The limits and the stored setting count in thousandths of the unit shown: a stored 2500
    // appears as 2.5 ms.
    SpinEditUnsicherheit->setRange(LeastUncertaintyLimit / 1000.0,
                                   GreatestUncertaintyLimit / 1000.0);
    // One decimal makes 0.1 ms the finest value, or 100 in the setting. A stored 2340 within the
    // limits shows as 2.3, and "Ok" then stores 2300.
    SpinEditUnsicherheit->setDecimals(1);
    SpinEditUnsicherheit->setSingleStep(0.5);
    SpinEditUnsicherheit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    SpinEditUnsicherheit->setAccessibleName(tr("Messunsicherheit höchstens [ms]"));
    auto* labelUnsicherheit = new QLabel(tr("Messunsicherheit höchstens:"));
    labelUnsicherheit->setBuddy(SpinEditUnsicherheit);
    measureLayout->addWidget(labelUnsicherheit, 3, 0);
    measureLayout->addWidget(SpinEditUnsicherheit, 3, 1);
    measureLayout->addWidget(new QLabel(tr("[ms]")), 3, 2);
    measureLayout->setColumnStretch(3, 1);
    measureLayout->setRowStretch(4, 1);
    PageControl1->addTab(measurePage, tr("Messungen"));
    TabSheetDatenbank = new DatabaseSettingsPage;
    PageControl1->addTab(TabSheetDatenbank, tr("Datenbank"));
    TabSheetKlang = new SoundSettingsPage;
    PageControl1->addTab(TabSheetKlang, tr("Klang"));
    // The first showing opens on "Messungen"; later ones on the page last active.
    PageControl1->setCurrentWidget(measurePage);

    BitBtnOk = new QPushButton(tr("Ok"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    BitBtnCancel = new QPushButton(tr("Abbruch"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* button : {BitBtnOk, BitBtnCancel})
        button->setMinimumSize(75, 30);
    connect(BitBtnOk, &QPushButton::clicked, this, &TFormEinstellungen::BitBtnOkClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormEinstellungen::BitBtnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOk);
    buttons->addSpacing(12);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 13, 6);
    layout->setSpacing(4);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(QSize(400, 300)));
}

// Hides the selection by colour alone; the selected item stays selected. When hidden, the
// highlight is transparent and the selected text takes the normal text colour, so the row looks
// like its neighbours.
void TFormEinstellungen::showTreeSelection(bool shown)
{
    QPalette palette = TreeViewUSB->palette();
    // The real colours come from the application, because the tree's own palette may still hold
    // the transparent ones from an earlier call.
    const QPalette standard = QApplication::palette(TreeViewUSB);
    // Both groups are changed, since the tree draws with the inactive colours while its window is
    // not the active one.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight,
                         shown ? standard.color(group, QPalette::Highlight) : Qt::transparent);
        palette.setColor(group, QPalette::HighlightedText,
                         standard.color(group, shown ? QPalette::HighlightedText : QPalette::Text));
    }
    TreeViewUSB->setPalette(palette);
}

// Watches the tree's focus and still passes the event on, so the tree handles it as usual. Losing
// the focus to a popup does not count: the row stays marked while its context menu is open.
bool TFormEinstellungen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeViewUSB) {
        if (event->type() == QEvent::FocusIn)
            showTreeSelection(true);
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            showTreeSelection(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormEinstellungen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window comes back from being minimised.
    if (!event->spontaneous())
        FormShow();
}

// Loads everything anew, so edits left in the fields by a cancelled showing disappear.
void TFormEinstellungen::FormShow()
{
    // Kept as a member so that saving writes the very tree on display, even if the mat's data has
    // changed since.
    m_tree = BuildUsbDeviceTree(m_mat.usbDeviceList(), m_mat.MatFound());
    // Painting pauses while the tree is emptied and refilled, which avoids flicker; it must be
    // switched on again afterwards.
    TreeViewUSB->setUpdatesEnabled(false);
    TreeViewUSB->clear();
    for (const UsbTreeNode& root : m_tree) {
        auto* item = new QTreeWidgetItem(TreeViewUSB, QStringList{root.text});
        item->setToolTip(0, root.text);
        addNodes(item, root.children);
    }
    TreeViewUSB->expandAll();
    TreeViewUSB->setUpdatesEnabled(true);

    // Values from the settings file are not range-checked: the fields show
    // the nearest bound, and only "Ok" stores it.
    SpinEditPZ->setValue(m_settings.PrellSerie);
    SpinEditSMZ->setValue(m_settings.ZeitSerie);
    // The result is -1 when the setting is not one of the offered rates. The dialog then shows the
    // standard method, with 10 000 Hz preselected but disabled as the rate to start from.
    const int rateIndex = ComboBoxAbtastrate->findData(m_settings.Abtastung);
    ComboBoxAbtastung->setCurrentIndex(rateIndex >= 0 ? 1 : 0);
    ComboBoxAbtastrate->setCurrentIndex(
        rateIndex >= 0 ? rateIndex : ComboBoxAbtastrate->findData(qint32(10'000)));
    // Needed besides the signal handler: if the method's index was the same before, no signal
    // came.
    ComboBoxAbtastrate->setEnabled(rateIndex >= 0);
    SpinEditUnsicherheit->setValue(m_settings.Messunsicherheit / 1000.0);
    TabSheetDatenbank->load(m_settings.Datenbank);
    TabSheetKlang->load(m_settings.Klang);
}

// Writes the fields into the settings and closes the dialog. Typed text is interpreted before each
// value is read, as a spin box may still hold an unfinished entry.
void TFormEinstellungen::BitBtnOkClick()
{
    // Take a value still being typed, brought into the range.
    SpinEditPZ->interpretText();
    SpinEditSMZ->interpretText();
    m_settings.PrellSerie = SpinEditPZ->value();
    m_settings.ZeitSerie = SpinEditSMZ->value();
    // The method and the rate share one number: 0 stands for the standard method, another value is
    // the rate in Hz.
    m_settings.Abtastung =
        ComboBoxAbtastung->currentIndex() == 1 ? ComboBoxAbtastrate->currentData().toInt() : 0;
    SpinEditUnsicherheit->interpretText();
    // Rounded rather than cut off, because a decimal such as 2.3 has no exact binary form and a
    // product just below the whole number would lose one.
    m_settings.Messunsicherheit = int(std::lround(SpinEditUnsicherheit->value() * 1000));
    // The page's value() is read after this, so a port number still being typed is included.
    TabSheetDatenbank->SpinEditPort->interpretText();
    m_settings.Datenbank = TabSheetDatenbank->value();
    m_settings.Klang = TabSheetKlang->value();
    // Comes last, so whoever reacts to the dialog being accepted finds the new values in place.
    accept();
}

void TFormEinstellungen::BitBtnCancelClick()
{
    reject();
}

// Asks for a file name, settles the final path and writes the tree shown. An empty name or path
// ends the action without a message; a failed write is reported through showError.
void TFormEinstellungen::MenuItemUSBSaveClick()
{
    const QString chosen = chooseSaveFileName ? chooseSaveFileName() : QString();
    if (chosen.isEmpty())
        return;
    // Done before the replace question, so the choice is remembered even if the user then declines
    // to replace the file.
    DialogFolder::remember(chosen);
    const QString path = confirmedSavePath(chosen, QStringLiteral(".txt"), askReplace);
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveUsbDeviceTree(m_tree, path, &error) && showError)
        showError(error);
}

QString TFormEinstellungen::askSaveFileName()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(DialogFolder::current());
    dialog.setNameFilter(tr("USB-Liste (*.txt)"));
    // The file dialog does not ask about an existing file itself; askReplace, handed to
    // confirmedSavePath, is there for that question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::WindowModal);
    // An empty string tells MenuItemUSBSaveClick that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TFormEinstellungen::reportError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}
