/*
 * Drives the settings dialog over a scripted or simulated USB adapter and checks what reaches the
 * settings, the device tree and the saved file. Fixture scans through MatAccess first, then builds
 * the dialog on that scan and on its own settings object, with the file and error dialogs replaced
 * by recorders. Showing the dialog loads the settings into the pages, and Ok writes the pages
 * back; the other ways of closing leave the settings alone. Tests therefore set f.settings before
 * show() and compare after closing.
 */
#include "databasesettingspage.h"
#include "soundsettingspage.h"
#include "tformeinstellungen.h"

#include "appsettings.h"
#include "dialogfolder.h"
#include "layoutcheck.h"
#include "mataccess.h"
#include "scriptedftbackend.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

QList<ScriptedFtBackend::Device> twoDevicesSecondIsMat()
{
    return {
        ScriptedFtBackend::device("A50285BI", "FT232R USB UART", 0x112, 0x1A2B3C4D),
        ScriptedFtBackend::device("DX000123", "DAXO - USB <-> Matte", 0x213, 0, FT_OTHER_ERROR)};
}

// The tree expected for these two devices, in the form shownTree() produces. Numbers appear as
// eight hexadecimal digits, so 0x112 becomes 00000112. The saved file is compared with the same
// text, so a change here affects both.
const QString kTwoDevicesTree = u"USB-Anschlüsse\n"
                                u"\tFT232R USB UART\n"
                                u"\t\t00000112\n"
                                u"\t\tA50285BI\n"
                                u"\t\t1A2B3C4D\n"
                                u"\tDAXO - USB <-> Matte\n"
                                u"\t\t00000213\n"
                                u"\t\tDX000123\n"
                                u"\t\t???\n"
                                u"\t\tKontaktmatte!\n"
                                u"DLL-Version: 1.1.0\n"
                                u"Gefundene Anschlüsse: 2\n"
                                u"Kontaktmatte gefunden!\n"_s;

// Adds the item's own line before those of its children, which gives the order seen on screen.
// Level 2, for example, puts two TABs before the text.
void appendItem(const QTreeWidgetItem* item, int level, QString& text)
{
    text += QString(level, u'\t') + item->text(0) + u'\n';
    for (int i = 0; i < item->childCount(); ++i)
        appendItem(item->child(i), level + 1, text);
}

// The tree as shown, one line per node, depth first, a TAB per level.
QString shownTree(const QTreeWidget* tree)
{
    // The last line ends with a line feed too, just as in the expected texts.
    QString text;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        appendItem(tree->topLevelItem(i), 0, text);
    return text;
}

// Gives a marker for a file that cannot be opened, so that it is not mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A scan of the given devices and the dialog over it, with its seams recorded.
std::unique_ptr<FtBackend> scripted(const QList<ScriptedFtBackend::Device>& devices)
{
    // Filled through the concrete type and returned as the base type, so Fixture can take this
    // backend and the simulated one alike.
    auto backend = std::make_unique<ScriptedFtBackend>();
    backend->devices = devices;
    return backend;
}

// The member order matters: mat is built from backend and report, and the dialog works on settings
// and mat. Members are destroyed in reverse, so the dialog goes before the things it uses.
struct Fixture
{
    std::unique_ptr<FtBackend> backend;
    RecordingReport report;
    MatAccess mat{*backend, report};
    AppSettings settings;
    std::unique_ptr<TFormEinstellungen> dialog;
    // The answer of the replaced file dialog. Left empty, it stands for a cancelled dialog.
    QString nextFileName;
    int fileDialogs = 0;
    // Keeps the dialog's own chooser, so that saveDialogOpensInTheFolderUsedLast() can put the
    // real file dialog back.
    std::function<QString()> defaultChooseSaveFileName;
    QStringList errors;

    explicit Fixture(const QList<ScriptedFtBackend::Device>& devices = twoDevicesSecondIsMat())
        : Fixture(scripted(devices))
    {
    }
    // Takes ownership of the backend. The other constructor ends up here too, so the scan and the
    // hooks are set up in one place.
    explicit Fixture(std::unique_ptr<FtBackend> adapters) : backend(std::move(adapters))
    {
        // The scan comes before the dialog is built, so its result is there when the tree is first
        // filled.
        mat.ScanUsbDevices();
        dialog = std::make_unique<TFormEinstellungen>(settings, mat);
        defaultChooseSaveFileName = dialog->chooseSaveFileName;
        // The replaced hooks keep a pointer to this Fixture, which must therefore stay where it
        // was built.
        dialog->chooseSaveFileName = [this] {
            ++fileDialogs;
            return nextFileName;
        };
        dialog->showError = [this](const QString& text) { errors << text; };
    }

    bool show()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get());
    }
    template <typename T> T* child(const char* name) const
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    // This box edits PrellSerie and the next one ZeitSerie.
    QSpinBox* pz() const { return child<QSpinBox>("SpinEditPZ"); }
    QSpinBox* smz() const { return child<QSpinBox>("SpinEditSMZ"); }
    QTabWidget* pages() const { return child<QTabWidget>("PageControl1"); }
    QTreeWidget* tree() const { return child<QTreeWidget>("TreeViewUSB"); }
};

} // namespace

class TestTFormEinstellungen : public QObject
{
    Q_OBJECT

private slots:
    void closing_data();
    void closing();
    void outOfRangeValuesShowTheBound();
    void typedValueBelowRangeBecomesTheBound();
    void firstShowingOnMessungenThenLastPage();
    void treeShowsTheScanInOrder_data();
    void treeShowsTheScanInOrder();
    void treeHidesSelectionWithoutFocus();
    void saveWritesTheTree_data();
    void saveWritesTheTree();
    void failedSaveShowsErrorAndStaysOpen();
    void saveWritesWhereChosenOrAsks();
    void saveDialogOpensInTheFolderUsedLast();
    void layoutFitsTheTexts_data();
    void layoutFitsTheTexts();
    void databasePageTakenOnOkOnly();
    void soundPageTakenOnOkOnly();
};

// Four ways to leave the dialog, of which Ok alone may change the settings.
void TestTFormEinstellungen::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Ok") << u"ok"_s << true;
    QTest::newRow("Abbruch") << u"cancel"_s << false;
    QTest::newRow("title bar's close button") << u"close"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
}

void TestTFormEinstellungen::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, taken);
    Fixture f;
    f.settings.PrellSerie = 80;
    f.settings.ZeitSerie = 30;
    // A full copy, so the comparison after closing also catches a change to a field that this test
    // never touches.
    const AppSettings before = f.settings;
    QVERIFY(f.show());
    QCOMPARE(f.pz()->value(), 80);
    f.pz()->setValue(250);
    f.smz()->setValue(120);

    if (how == u"ok")
        QTest::mouseClick(f.child<QPushButton>("BitBtnOk"), Qt::LeftButton);
    else if (how == u"cancel")
        QTest::mouseClick(f.child<QPushButton>("BitBtnCancel"), Qt::LeftButton);
    else if (how == u"close")
        QVERIFY(f.dialog->close());
    else
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);

    QVERIFY(!f.dialog->isVisible());
    // The caller learns the outcome from result(), so the title bar and Escape have to give
    // Rejected just like the cancel button.
    QCOMPARE(f.dialog->result(), taken ? QDialog::Accepted : QDialog::Rejected);
    AppSettings expected = before;
    if (taken) {
        expected.PrellSerie = 250;
        expected.ZeitSerie = 120;
    }
    QCOMPARE(f.settings, expected);

    // The next showing shows what is in effect, not what was typed.
    QVERIFY(f.show());
    QCOMPARE(f.pz()->value(), expected.PrellSerie);
    QCOMPARE(f.smz()->value(), expected.ZeitSerie);
}

// Values outside the dialog's range can come from the file, since reading does not limit them.
// Showing 1000 as 500 and 1 as 5 must not change the settings by itself; the bounds are stored
// only when Ok takes over what the boxes hold.
void TestTFormEinstellungen::outOfRangeValuesShowTheBound()
{
    Fixture f;
    f.settings.PrellSerie = 1000;
    f.settings.ZeitSerie = 1;
    QVERIFY(f.show());
    QCOMPARE(f.pz()->value(), 500);
    QCOMPARE(f.smz()->value(), 5);
    // Calls the handler directly instead of clicking, and the original 1000 and 1 must still be
    // there.
    f.dialog->BitBtnCancelClick();
    QCOMPARE(f.settings.PrellSerie, 1000);
    QCOMPARE(f.settings.ZeitSerie, 1);

    QVERIFY(f.show());
    f.dialog->BitBtnOkClick();
    QCOMPARE(f.settings.PrellSerie, 500);
    QCOMPARE(f.settings.ZeitSerie, 5);
}

void TestTFormEinstellungen::typedValueBelowRangeBecomesTheBound()
{
    Fixture f;
    QVERIFY(f.show());
    f.pz()->setFocus();
    // Selecting the text first makes the typed 5 replace the old number instead of extending it.
    f.pz()->selectAll();
    QTest::keyClicks(f.pz(), u"5"_s);
    // While typing, a spin box lets 5 stand because 50 may follow. By the time Ok stores the value
    // it must have become the lower bound, 10.
    QTest::mouseClick(f.child<QPushButton>("BitBtnOk"), Qt::LeftButton);
    QCOMPARE(f.settings.PrellSerie, 10);
}

// The first showing opens on Messungen although that is not the first tab. After that the page
// used last is kept, even when the dialog was left by cancelling.
void TestTFormEinstellungen::firstShowingOnMessungenThenLastPage()
{
    Fixture f;
    QVERIFY(f.show());
    QCOMPARE(f.pages()->currentWidget()->objectName(), u"TabSheetMessungen"_s);
    QCOMPARE(f.pages()->tabText(f.pages()->currentIndex()), u"Messungen"_s);
    f.pages()->setCurrentIndex(0);
    QCOMPARE(f.pages()->tabText(0), u"USB-Anschluss"_s);
    f.dialog->BitBtnCancelClick();
    QVERIFY(f.show());
    QCOMPARE(f.pages()->currentIndex(), 0);
}

// Without devices the heading, the DLL version and a count of 0 remain, and the line about a found
// mat is missing.
void TestTFormEinstellungen::treeShowsTheScanInOrder_data()
{
    QTest::addColumn<QList<ScriptedFtBackend::Device>>("devices");
    QTest::addColumn<QString>("tree");
    QTest::newRow("two devices, the second the mat") << twoDevicesSecondIsMat() << kTwoDevicesTree;
    QTest::newRow("no device")
        << QList<ScriptedFtBackend::Device>{}
        << u"USB-Anschlüsse\nDLL-Version: 1.1.0\nGefundene Anschlüsse: 0\n"_s;
}

void TestTFormEinstellungen::treeShowsTheScanInOrder()
{
    QFETCH(QList<ScriptedFtBackend::Device>, devices);
    QFETCH(QString, tree);
    Fixture f(devices);
    QVERIFY(f.show());
    QCOMPARE(shownTree(f.tree()), tree);
    // Clicking the tree, on a node or on the empty area below, changes nothing.
    const AppSettings before = f.settings;
    f.pages()->setCurrentIndex(0);
    QWidget* viewport = f.tree()->viewport();
    // The tree is on page 0, which has to be in front for the clicks to reach it. The first point
    // lies near the top edge, the second 4 pixels above the bottom.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 8));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 4));
    QCOMPARE(shownTree(f.tree()), tree);
    QCOMPARE(f.settings, before);
    // Each showing rebuilds the tree rather than adding to it.
    f.dialog->hide();
    QVERIFY(f.show());
    QCOMPARE(shownTree(f.tree()), tree);
}

void TestTFormEinstellungen::treeHidesSelectionWithoutFocus()
{
    Fixture f;
    QVERIFY(f.show());
    // A widget gets keyboard focus only in the active window, and showing the dialog does not
    // guarantee that it is active.
    QApplication::setActiveWindow(f.dialog.get());
    f.pages()->setCurrentIndex(0);
    // Item 1 is the line with the DLL version, since the devices are children of item 0.
    f.tree()->setCurrentItem(f.tree()->topLevelItem(1));
    // Reads the palette anew at each call, because the colour changes with the focus.
    auto highlight = [&] {
        return f.tree()->palette().color(QPalette::Active, QPalette::Highlight);
    };
    f.tree()->setFocus();
    // Focus changes may arrive through the event loop, so the check is repeated until it holds or
    // times out.
    QTRY_VERIFY(f.tree()->hasFocus());
    QVERIFY(highlight().alpha() > 0);
    f.child<QPushButton>("BitBtnOk")->setFocus();
    QTRY_VERIFY(!f.tree()->hasFocus());
    // The highlight becomes fully transparent, but the current item stays, so the selection is
    // hidden and not lost.
    QCOMPARE(highlight().alpha(), 0);
    QCOMPARE(f.tree()->currentItem(), f.tree()->topLevelItem(1));
}

// ".txt" is added unless the name already ends in exactly that, in lower case. "usb.TXT" therefore
// becomes "usb.TXT.txt".
void TestTFormEinstellungen::saveWritesTheTree_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("name without extension") << u"usb"_s << u"usb.txt"_s;
    QTest::newRow("name ending in .txt") << u"usb.txt"_s << u"usb.txt"_s;
    QTest::newRow("name ending in .TXT") << u"usb.TXT"_s << u"usb.TXT.txt"_s;
}

void TestTFormEinstellungen::saveWritesTheTree()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture f;
    QVERIFY(f.show());

    // Cancelling the file dialog writes nothing.
    f.child<QAction>("MenuItemUSBSave")->trigger();
    QCOMPARE(f.fileDialogs, 1);
    QVERIFY(QDir(dir.path()).isEmpty());

    // The context menu's only item saves.
    auto* menu = f.child<QMenu>("PopupMenuUSBSave");
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().constFirst()->text(), u"Speichern"_s);
    f.nextFileName = dir.filePath(chosen);
    menu->actions().constFirst()->trigger();
    QCOMPARE(f.fileDialogs, 2);
    // Comparing the whole list shows that exactly one file was made, with no second one under the
    // name as chosen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QByteArray expected = kTwoDevicesTree.toUtf8();
    // The file is UTF-8 with CR LF, and otherwise holds the same lines and TABs as the tree.
    expected.replace("\n", "\r\n");
    QCOMPARE(readFile(dir.filePath(written)), expected);
    QVERIFY(f.errors.isEmpty());
    QVERIFY(f.dialog->isVisible());
}

void TestTFormEinstellungen::failedSaveShowsErrorAndStaysOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture f;
    QVERIFY(f.show());
    // The folder "fehlt" does not exist and must not be created by saving.
    f.nextFileName = dir.filePath(u"fehlt/usb"_s);
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(f.errors.size(), 1);
    // The message names the file that was to be written, with ".txt" added, and not the name as
    // chosen.
    QVERIFY2(f.errors[0].contains(dir.filePath(u"fehlt/usb.txt"_s)), qPrintable(f.errors[0]));
    QVERIFY(f.dialog->isVisible());
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The file written is the one named: a dot in a folder changes nothing, a
// name the system refuses is not cut into another one, and a file the ".txt"
// rule lands on is replaced only when the user says so.
void TestTFormEinstellungen::saveWritesWhereChosenOrAsks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The dot in the folder's name matters: a search for an extension across the whole path would
    // find ".meier/usb" and leave out the ".txt".
    QVERIFY(QDir(dir.path()).mkdir(u"anna.meier"_s));
    const QString folder = dir.filePath(u"anna.meier"_s);
    Fixture f;
    QVERIFY(f.show());
    QStringList asked;
    bool answer = false;
    // Records the question and gives the prepared answer, so one test can play both a refusal and
    // a consent.
    f.dialog->askReplace = [&](const QString& path) {
        asked << path;
        return answer;
    };

    f.nextFileName = folder + u"/usb.txt"_s;
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"usb.txt"_s});
    // The name was chosen in full and the file is new, so there is nothing to ask.
    QVERIFY(asked.isEmpty());

    QFile old(folder + u"/usb.txt"_s);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("alt");
    old.close();
    // The user chose "usb", but the file written would be the existing usb.txt. A file dialog
    // asking about "usb" could not have warned of that, so the settings dialog has to ask.
    f.nextFileName = folder + u"/usb"_s;
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(asked, QStringList{folder + u"/usb.txt"_s});
    // The answer was no, so the old content must remain as it was.
    QCOMPARE(readFile(folder + u"/usb.txt"_s), "alt"_ba);
    answer = true;
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(asked.size(), 2);
    QVERIFY(readFile(folder + u"/usb.txt"_s).startsWith("USB-Anschl"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"usb.txt"_s});
    QVERIFY(f.errors.isEmpty());

    // With 300 letters the name exceeds the 255 bytes that common Linux file systems allow. The
    // save has to fail with a message instead of writing under a shortened name.
    f.nextFileName = folder + u'/' + QString(300, u'a');
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(u"kann nicht geschrieben werden"), qPrintable(f.errors[0]));
    // Hidden entries are listed as well, so a leftover temporary file would be noticed. The parent
    // is checked next, in case the path was cut at the wrong place.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"usb.txt"_s});
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"anna.meier"_s});
}

void TestTFormEinstellungen::saveDialogOpensInTheFolderUsedLast()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary path may contain a symbolic link. The resolved form keeps the later comparison
    // of folder names from failing over spelling.
    const QString folder = QDir(dir.path()).canonicalPath();
    // A values file was saved there before.
    DialogFolder::remember(folder + u"/werte.txt"_s);
    Fixture f;
    QVERIFY(f.show());
    f.dialog->chooseSaveFileName = f.defaultChooseSaveFileName;
    QString opened;
    // The save call below blocks inside the modal file dialog, so this has to be queued
    // beforehand; it then runs in that dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        opened = dialog->directory().absolutePath();
        // A name is selected and then the dialog is rejected, so a cancelled dialog must write
        // nothing even when it holds a choice.
        dialog->selectFile(folder + u"/unter"_s);
        dialog->reject();
    });
    f.dialog->MenuItemUSBSaveClick();
    QCOMPARE(opened, folder);
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());

    // Saving the list makes its folder the one the next dialog opens in.
    QVERIFY(QDir(folder).mkdir(u"unter"_s));
    f.dialog->chooseSaveFileName = [&] { return folder + u"/unter/usb"_s; };
    f.dialog->MenuItemUSBSaveClick();
    QVERIFY(QFile::exists(folder + u"/unter/usb.txt"_s));
    QCOMPARE(DialogFolder::current(), folder + u"/unter"_s);
    // The remembered folder outlives this dialog and its Fixture, so it is cleared before the
    // temporary folder disappears and other tests run.
    DialogFolder::forget();
}

// Three states per language, because they fill the tree differently. The device list is not used
// in the simulated rows.
void TestTFormEinstellungen::layoutFitsTheTexts_data()
{
    QTest::addColumn<bool>("simulated");
    QTest::addColumn<QList<ScriptedFtBackend::Device>>("devices");
    QTest::addColumn<QString>("name");
    QTest::addColumn<InterfaceLanguage>("language");
    for (const layoutcheck::Language& l : layoutcheck::languages()) {
        QTest::addRow("simulated mat, %s", l.name)
            << true << QList<ScriptedFtBackend::Device>{}
            << u"einstellungen-simulation"_s + l.grabSuffix << l.language;
        QTest::addRow("two devices, %s", l.name)
            << false << twoDevicesSecondIsMat() << u"einstellungen-zwei"_s + l.grabSuffix
            << l.language;
        QTest::addRow("no device, %s", l.name)
            << false << QList<ScriptedFtBackend::Device>{} << u"einstellungen-ohne"_s + l.grabSuffix
            << l.language;
    }
}

void TestTFormEinstellungen::layoutFitsTheTexts()
{
    QFETCH(bool, simulated);
    QFETCH(QList<ScriptedFtBackend::Device>, devices);
    QFETCH(QString, name);
    QFETCH(InterfaceLanguage, language);
    // Has to exist before the dialog is built, so that its texts are translated from the start,
    // and it outlives the dialog.
    const InterfaceTranslators translators(language);
    // The simulated backend is converted to a pointer to the base type, so both branches reach the
    // constructor that takes a ready backend.
    Fixture f(simulated ? std::make_unique<SimulatedMatBackend>() : scripted(devices));
    f.settings.PrellSerie = 500;
    f.settings.ZeitSerie = 300;
    QVERIFY(f.show());
    QVERIFY(f.dialog->width() >= 400 && f.dialog->height() >= 300);
    for (int page = 0; page < f.pages()->count(); ++page) {
        f.pages()->setCurrentIndex(page);
        // Lets the newly shown page finish its layout before it is measured.
        QApplication::processEvents();
        layoutcheck::verifyNothingClippedOrOverlapping(f.dialog.get());
        // Failed checks inside the helper do not end this test by themselves. Stopping here keeps
        // later pages from burying the first fault and skips its picture.
        if (QTest::currentTestFailed())
            return;
        layoutcheck::grabIfAsked(f.dialog.get(), name + u'-' + QString::number(page));
    }
}

// Goes through the page twice with the same entries, once cancelled and once accepted, so the
// difference in the settings comes from the way of closing alone.
void TestTFormEinstellungen::databasePageTakenOnOkOnly()
{
    Fixture f;
    QCOMPARE(f.pages()->tabText(2), u"Datenbank"_s);
    QVERIFY(f.show());
    auto* page = f.child<DatabaseSettingsPage>("TabSheetDatenbank");
    QVERIFY(page);
    // The server fields are for a server only.
    QVERIFY(page->RadioLokal->isChecked());
    QVERIFY(!page->EditHost->isEnabled() && !page->SpinEditPort->isEnabled());
    page->RadioServer->setChecked(true);
    QVERIFY(page->EditHost->isEnabled() && page->EditBenutzer->isEnabled());
    // The blanks around the host are there to show that they are removed when the value is taken.
    page->EditHost->setText(u" verein.example "_s);
    page->SpinEditPort->setValue(5433);
    page->EditDatenbank->setText(u"sprungdaten"_s);
    page->EditBenutzer->setText(u"trainer"_s);
    f.dialog->BitBtnCancelClick();
    QCOMPARE(f.settings.Datenbank, DatabaseSettings{});

    QVERIFY(f.show());
    // The page object is the same as before, so the entries from the cancelled round must have
    // been reset by the showing.
    QVERIFY(page->RadioLokal->isChecked());
    QCOMPARE(page->EditHost->text(), QString());
    page->RadioServer->setChecked(true);
    page->EditHost->setText(u" verein.example "_s);
    page->SpinEditPort->setValue(5433);
    page->EditDatenbank->setText(u"sprungdaten"_s);
    page->EditBenutzer->setText(u"trainer"_s);
    f.dialog->BitBtnOkClick();
    // The values stand in the order server, host, port, name, user; the host is expected without
    // its blanks.
    const DatabaseSettings expected{true, u"verein.example"_s, 5433, u"sprungdaten"_s,
                                    u"trainer"_s};
    QCOMPARE(f.settings.Datenbank, expected);
    QVERIFY(f.show());
    QVERIFY(page->RadioServer->isChecked());
    QCOMPARE(page->value(), expected);
}

void TestTFormEinstellungen::soundPageTakenOnOkOnly()
{
    Fixture f;
    QCOMPARE(f.pages()->count(), 4);
    QCOMPARE(f.pages()->tabText(3), u"Klang"_s);
    // Above the dialog's upper bound of 100. Both controls show 100, but after cancelling the
    // settings must still hold 140.
    f.settings.Klang.volume = 140; // from a hand-edited file
    QVERIFY(f.show());
    auto* page = f.child<SoundSettingsPage>("TabSheetKlang");
    QVERIFY(page);
    QVERIFY(page->CheckBoxKlang->isChecked());
    QCOMPARE(page->SpinEditLautstaerke->value(), 100);
    QCOMPARE(page->TrackBarLautstaerke->value(), 100);
    QVERIFY(!page->CheckBoxLandung->isChecked());
    // The slider and the other controls need a name that a screen reader can announce.
    for (QWidget* control : std::initializer_list<QWidget*>{
             page->CheckBoxKlang, page->TrackBarLautstaerke, page->SpinEditLautstaerke,
             page->CheckBoxLandung})
        QVERIFY(!control->accessibleName().isEmpty());
    // Off: the loudness and the click are for tones only.
    page->CheckBoxKlang->setChecked(false);
    QVERIFY(!page->TrackBarLautstaerke->isEnabled() && !page->CheckBoxLandung->isEnabled());
    f.dialog->BitBtnCancelClick();
    QCOMPARE(f.settings.Klang.enabled, true);
    QCOMPARE(f.settings.Klang.volume, 140);

    QVERIFY(f.show());
    // Tones were switched off in the cancelled round, so this shows that the page was loaded again
    // from the settings.
    QVERIFY(page->CheckBoxKlang->isChecked());
    // The slider and the number follow each other; Ok takes a number still typed.
    page->TrackBarLautstaerke->setValue(40);
    QCOMPARE(page->SpinEditLautstaerke->value(), 40);
    page->CheckBoxLandung->setChecked(true);
    // Puts the text straight into the box's line edit instead of calling setValue(), like a number
    // still being typed. Ok has to give 35 and not the 40 left by the slider.
    page->SpinEditLautstaerke->findChild<QLineEdit*>()->setText(u"35"_s);
    f.dialog->BitBtnOkClick();
    // The extra parentheses keep the preprocessor from taking the commas between the braces as
    // separators of macro arguments.
    QCOMPARE(f.settings.Klang, (SoundSettings{true, 35, true}));
}

// Creates a QApplication, which the widgets need, so a Qt platform plugin has to be available.
QTEST_MAIN(TestTFormEinstellungen)
#include "test_tformeinstellungen.moc"
