#include "testdaywindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QMap>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

MeasurementSummary cmj(const QUuid& athlete, double height, int minute, bool invalid = false)
{
    MeasurementSummary m;
    m.id = QUuid::createUuid();
    m.athleteId = athlete;
    m.kind = MeasurementKind::SingleJump;
    m.jumpKind = JumpKind::Countermovement;
    m.startedUtc = QDateTime(QDate(2026, 12, 17), QTime(9, minute), Qt::UTC);
    m.jumpCount = 1;
    m.bestHeight = m.meanHeight = height;
    m.flightTime = 0.4;
    m.invalid = invalid;
    return m;
}

struct Rig
{
    Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
    Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt, QString()};
    // Anna's best 9.5 cm, Ben's 10.1 cm: as texts "10,1" would sort first.
    QList<MeasurementSummary> day{cmj(anna.id, 9.5, 0), cmj(anna.id, 12.0, 1, true),
                                  cmj(anna.id, 9.0, 2), cmj(ben.id, 10.1, 3)};
    TestDayWindow window;

    Rig()
    {
        day[1].invalidReason = QStringLiteral("Fuß übergetreten");
        window.setTable(BuildTestDayTable({anna, ben}, day), QDate(2026, 12, 17));
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < window.TabelleTeam->rowCount(); ++r)
            texts << window.TabelleTeam->item(r, c)->text();
        return texts;
    }
};

} // namespace

class TestTestDayWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void teamRowsWithBestAndMean();
    void sortsByNumbers();
    void triesOfTheChosenAthlete();
    void dayFilesAreWritten();
    void mnemonicsAreUnique();
    void correctionsByKeyboard();
    void teamTableForACoach();
};

void TestTestDayWindow::teamRowsWithBestAndMean()
{
    Rig rig;
    QCOMPARE(rig.window.TabelleTeam->columnCount(), 4);
    QCOMPARE(rig.window.TabelleTeam->horizontalHeaderItem(2)->text(),
             u"Countermovement Jump: Bester [cm]"_qs);
    QCOMPARE(rig.column(0), (QStringList{u"Anna"_qs, u"Ben"_qs}));
    // The invalid try in brackets, the best marked; the mean of the valid ones.
    QCOMPARE(rig.column(1), (QStringList{u"9,5★ · (12,0) · 9,0"_qs, u"10,1★"_qs}));
    QCOMPARE(rig.column(2), (QStringList{u"9,5"_qs, u"10,1"_qs}));
    QCOMPARE(rig.column(3), (QStringList{u"9,3"_qs, u"10,1"_qs}));
}

void TestTestDayWindow::sortsByNumbers()
{
    Rig rig;
    rig.window.TabelleTeam->sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(rig.column(0), (QStringList{u"Ben"_qs, u"Anna"_qs}));
    rig.window.TabelleTeam->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(rig.column(0), (QStringList{u"Anna"_qs, u"Ben"_qs}));
}

void TestTestDayWindow::triesOfTheChosenAthlete()
{
    Rig rig;
    rig.window.chooseAthlete(rig.anna.id);
    QTableWidget* tries = rig.window.TabelleVersuche;
    QCOMPARE(tries->rowCount(), 3);
    QVERIFY(tries->item(1, 0)->font().strikeOut());
    QVERIFY(!tries->item(0, 0)->font().strikeOut());
    QCOMPARE(tries->item(0, 6)->text(), u"★ Bester"_qs);
    QCOMPARE(tries->item(1, 6)->text(), u"ungültig"_qs);
    // The reason is the invalid try's tooltip, in every cell of its row.
    for (int c = 0; c < tries->columnCount(); ++c) {
        QCOMPARE(tries->item(1, c)->toolTip(), u"Ungültig: Fuß übergetreten"_qs);
        QVERIFY(tries->item(0, c)->toolTip().isEmpty());
    }

    QSignalSpy open(&rig.window, &TestDayWindow::openRequested);
    QSignalSpy invalid(&rig.window, &TestDayWindow::invalidRequested);
    tries->selectRow(1);
    QCOMPARE(rig.window.BtnUngueltig->text(), u"&Gültig"_qs);
    rig.window.BtnUngueltig->click();
    QCOMPARE(invalid.size(), 1);
    QCOMPARE(invalid[0][0].toUuid(), rig.day[1].id);
    QCOMPARE(invalid[0][1].toBool(), false);
    emit tries->itemActivated(tries->item(1, 2));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0][0].toUuid(), rig.day[1].id);
}

void TestTestDayWindow::dayFilesAreWritten()
{
    Rig rig;
    QTemporaryDir dir;
    QStringList errors;
    rig.window.showError = [&](const QString& e) { errors << e; };
    rig.window.chooseCsvFileName = [&] { return dir.filePath(u"tag"_qs); };
    rig.window.choosePdfFileName = [&] { return dir.filePath(u"team"_qs); };
    rig.window.BtnCsv->click();
    rig.window.BtnPdf->click();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QFile csv(dir.filePath(u"tag.csv"_qs));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), 5); // header and four tries
    QFile pdf(dir.filePath(u"team.pdf"_qs));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // A folder that does not exist: a message, nothing written.
    rig.window.choosePdfFileName = [&] { return dir.filePath(u"fehlt/team"_qs); };
    rig.window.BtnPdf->click();
    QCOMPARE(errors.size(), 1);
}

// Alt and a letter reaches one control only: the day's field and the
// buttons must not share a letter (typing a file name into the date).
void TestTestDayWindow::mnemonicsAreUnique()
{
    Rig rig;
    QStringList texts;
    for (const QAbstractButton* button : rig.window.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QLabel* label : rig.window.findChildren<QLabel*>())
        if (label->buddy())
            texts << label->text();
    QMap<QChar, QString> used;
    for (const QString& text : texts) {
        const qsizetype at = QString(text).replace(u"&&"_qs, u"__"_qs).indexOf(u'&');
        if (at < 0 || at + 1 >= text.size())
            continue;
        const QChar letter = text[at + 1].toLower();
        QVERIFY2(!used.contains(letter),
                 qPrintable(u"%1 and %2"_qs.arg(used.value(letter), text)));
        used.insert(letter, text);
    }
    QVERIFY(used.size() >= 6);
}

// Opened, the window has the focus in the team's table (Up and Down in the
// date field would change the day); Tab goes on to the athlete's tries, the
// newest chosen, and on to the buttons; the Menu key opens the try's
// corrections with their letters. Marking the newest try invalid: Tab,
// Menu, U. Giving it to another athlete: Tab, Menu, A (then the athlete).
// The reason of an invalid try: Menu, R.
void TestTestDayWindow::correctionsByKeyboard()
{
    Rig rig;
    rig.window.chooseAthlete(rig.anna.id);
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QCOMPARE(QApplication::focusWidget(), rig.window.TabelleTeam);
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.window.TabelleVersuche);
    QCOMPARE(rig.window.chosenTry(), rig.day[2].id);

    QStringList items;
    for (const QAction* action : rig.window.MenuVersuch->actions())
        items << action->text();
    QCOMPARE(items, (QStringList{u"&Ungültig"_qs, u"&Anderem Athleten zuordnen…"_qs,
                                 u"&Neu auswerten…"_qs, u"G&rund für ungültig…"_qs}));
    QSignalSpy invalid(&rig.window, &TestDayWindow::invalidRequested);
    press(Qt::Key_Menu);
    QTRY_VERIFY(rig.window.MenuVersuch->isVisible());
    QTest::keyClick(rig.window.MenuVersuch, Qt::Key_U);
    QCOMPARE(invalid.size(), 1);
    QCOMPARE(invalid[0][0].toUuid(), rig.day[2].id);
    QCOMPARE(invalid[0][1].toBool(), true);
    QTRY_VERIFY(!rig.window.MenuVersuch->isVisible());

    QSignalSpy moved(&rig.window, &TestDayWindow::moveRequested);
    QTest::keyClick(rig.window.TabelleVersuche, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(rig.window.MenuVersuch->isVisible());
    QTest::keyClick(rig.window.MenuVersuch, Qt::Key_A);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0][0].toUuid(), rig.day[2].id);
    QTRY_VERIFY(!rig.window.MenuVersuch->isVisible());

    // The reason is asked for an invalid try only: Menu, R on the struck-out one.
    QAction* reasonItem = rig.window.MenuVersuch->actions().at(3);
    QVERIFY(!reasonItem->isEnabled());
    QSignalSpy reason(&rig.window, &TestDayWindow::reasonRequested);
    rig.window.TabelleVersuche->selectRow(1);
    QVERIFY(reasonItem->isEnabled());
    QTest::keyClick(rig.window.TabelleVersuche, Qt::Key_Menu);
    QTRY_VERIFY(rig.window.MenuVersuch->isVisible());
    QTest::keyClick(rig.window.MenuVersuch, Qt::Key_R);
    QCOMPARE(reason.size(), 1);
    QCOMPARE(reason[0][0].toUuid(), rig.day[1].id);
    QTRY_VERIFY(!rig.window.MenuVersuch->isVisible());

    // Tab leaves the tries for the buttons, whatever cell is current.
    rig.window.TabelleVersuche->setFocus();
    rig.window.TabelleVersuche->setCurrentCell(0, 3);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.window.BtnOeffnen);
}

// The team table as a coach reads it: a drop jump's best RSI with its
// height and contact time, a series in one group (its mean height once), the
// first click on a column the best first (a contact the shortest, athletes
// without a value last), and the names in sight when scrolled right.
void TestTestDayWindow::teamTableForACoach()
{
    const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
    const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt, QString()};
    const Athlete cara{QUuid::createUuid(), QStringLiteral("Cara"), std::nullopt, QString()};
    auto drop = [](const QUuid& athlete, double height, double contact, int minute) {
        MeasurementSummary m = cmj(athlete, height, minute);
        m.jumpKind = JumpKind::Drop;
        m.fallHeightCm = 40;
        m.meanContactTime = contact;
        return m;
    };
    auto series = [](const QUuid& athlete, double height, double contact, int minute) {
        MeasurementSummary m = cmj(athlete, height, minute);
        m.kind = MeasurementKind::Series;
        m.jumpKind = JumpKind::Free;
        m.jumpCount = 10;
        m.meanContactTime = contact;
        return m;
    };
    auto contact = [](const QUuid& athlete, double seconds, int minute) {
        MeasurementSummary m = cmj(athlete, 0, minute);
        m.kind = MeasurementKind::Contact;
        m.jumpKind = JumpKind::Free;
        m.jumpCount = 0;
        m.meanContactTime = seconds;
        return m;
    };
    // Anna's best drop jump by RSI is the lower one with the shorter contact.
    const QList<MeasurementSummary> day{
        drop(anna.id, 30, 0.25, 0), drop(anna.id, 34, 0.40, 1), drop(ben.id, 28, 0.20, 2),
        series(anna.id, 22, 0.2, 3), series(ben.id, 25, 0.25, 4),
        contact(anna.id, 0.180, 5), contact(ben.id, 0.150, 6)};
    TestDayWindow window;
    window.resize(600, 400);
    window.setTable(BuildTestDayTable({anna, ben, cara}, day), QDate(2026, 12, 17));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget* team = window.TabelleTeam;
    QStringList headers;
    for (int c = 0; c < team->columnCount(); ++c)
        headers << team->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
             (QStringList{u"Athlet"_qs,
                          u"Drop Jump 40 cm: Versuche"_qs, u"Drop Jump 40 cm: Bester RSI"_qs,
                          u"Drop Jump 40 cm: Mittel RSI"_qs, u"Drop Jump 40 cm: Höhe [cm]"_qs,
                          u"Drop Jump 40 cm: Kontaktzeit [ms]"_qs,
                          u"Kontaktzeit: Versuche"_qs, u"Kontaktzeit: Bester [ms]"_qs,
                          u"Kontaktzeit: Mittel [ms]"_qs,
                          u"Sprungserie: Versuche"_qs, u"Sprungserie: Bester [cm]"_qs,
                          u"Sprungserie: Mittel [cm]"_qs,
                          u"Sprungserie: Mittlere Kontaktzeit [ms]"_qs, u"Sprungserie: RSI"_qs}));
    auto row = [&](const QString& name) {
        QStringList cells;
        for (int r = 0; r < team->rowCount(); ++r)
            if (team->item(r, 0)->text() == name)
                for (int c = 1; c < team->columnCount(); ++c)
                    cells << team->item(r, c)->text();
        return cells.mid(0, 5);
    };
    QCOMPARE(row(u"Anna"_qs), (QStringList{u"1,20★ · 0,85"_qs, u"1,20"_qs, u"1,02"_qs,
                                           u"30,0"_qs, u"250"_qs}));

    // First clicks: the best first, athletes without a value last.
    auto names = [&] {
        QStringList order;
        for (int r = 0; r < team->rowCount(); ++r)
            order << team->item(r, 0)->text();
        return order;
    };
    auto click = [&](int column) {
        team->scrollToItem(team->item(0, column));
        QHeaderView* header = team->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };
    click(2); // drop jump: best RSI
    QCOMPARE(names(), (QStringList{u"Ben"_qs, u"Anna"_qs, u"Cara"_qs}));
    click(7); // contact: best = shortest
    QCOMPARE(names(), (QStringList{u"Ben"_qs, u"Anna"_qs, u"Cara"_qs}));
    click(7); // again: the other way round, still without a value last
    QCOMPARE(names(), (QStringList{u"Anna"_qs, u"Ben"_qs, u"Cara"_qs}));
    click(10); // series: best mean height
    QCOMPARE(names(), (QStringList{u"Ben"_qs, u"Anna"_qs, u"Cara"_qs}));

    // Scrolled to the right end: the names are still in sight.
    team->horizontalScrollBar()->setValue(team->horizontalScrollBar()->maximum());
    QVERIFY(team->horizontalScrollBar()->value() > 0);
    auto* names_ = team->findChild<QTableView*>(u"TabelleTeamNamen"_qs);
    QVERIFY(names_ && names_->isVisible());
    QCOMPARE(names_->geometry().left(), team->frameWidth());
    QCOMPARE(names_->width(), team->columnWidth(0));
    for (int c = 1; c < team->columnCount(); ++c)
        QVERIFY(names_->isColumnHidden(c));
    QCOMPARE(names_->model()->index(0, 0).data().toString(), u"Ben"_qs);
}

QTEST_MAIN(TestTestDayWindow)
#include "test_testdaywindow.moc"
