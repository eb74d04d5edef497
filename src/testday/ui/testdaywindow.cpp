/*
 * Shows one test day as a team table with a row per athlete, and below it the tries of the
 * selected athlete. Data enters through setTable, which keeps it in m_table and rebuilds the team
 * table; selecting an athlete there refills the tries, and selecting a try updates the buttons.
 * Both tables keep an id in their first column, and selections are traced back to m_table by that
 * id, since sorting moves the rows. The window does not alter measurements itself: it emits a
 * request and shows the outcome once setTable is called again. The CSV file and the PDF report are
 * written from the same m_table.
 */
#include "testdaywindow.h"

#include "uncertainty.h"

#include "frozenfirstcolumn.h"
#include "numberformat.h"
#include "onelinetext.h"
#include "replacequestion.h"
#include "savepath.h"
#include "teamreportpainter.h"
#include "testdayfiles.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Dash = QStringLiteral("–");
// Set on column 0 only: the athlete's id in the team table, the measurement's id in the table of
// tries. Code that looks up a selection must therefore go to column 0 of its row first.
constexpr int IdRole = Qt::UserRole;
// Holds the bare number of a cell; a cell without it counts as empty when sorting, whatever its
// text.
constexpr int SortRole = Qt::UserRole + 1;

// A cell sorted by its number, not by its text; empty cells last in either
// order.
class NumberItem : public QTableWidgetItem
{
public:
    NumberItem(const QString& text, std::optional<double> value) : QTableWidgetItem(text)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (value)
            setData(SortRole, *value);
    }
    // For a number against an empty cell the answer depends on the direction. Ascending, 31.2 is
    // less than empty and so comes first; descending, empty is less than 31.2, and the reversed
    // order again puts it last. Two empty cells are equal, as neither is less than the other,
    // which sorting needs for a consistent order.
    bool operator<(const QTableWidgetItem& other) const override
    {
        const QVariant mine = data(SortRole);
        const QVariant theirs = other.data(SortRole);
        if (!mine.isValid() || !theirs.isValid()) {
            // Descending order compares the other way round.
            const QTableWidget* table = tableWidget();
            const bool descending =
                table && table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
            return descending ? !mine.isValid() && theirs.isValid()
                              : mine.isValid() && !theirs.isValid();
        }
        return mine.toDouble() < theirs.toDouble();
    }
};

QTableWidgetItem* textCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The accessible name drops the "&" that marks the shortcut letter. Auto-default is off because a
// push button in a dialog would otherwise be clicked by Enter, which is wanted for opening a try.
QPushButton* makeButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    return button;
}

// The unit also tells which value judges the discipline: contact time, RSI or height. fillTeam
// compares the result with its own translation of "RSI", so both must keep the same source text.
QString scoreUnit(const Discipline& d)
{
    if (d.kind == MeasurementKind::Contact)
        return TestDayWindow::tr("[ms]");
    if (d.kind == MeasurementKind::SingleJump && d.jumpKind == JumpKind::Drop)
        return TestDayWindow::tr("RSI");
    return TestDayWindow::tr("[cm]");
}

bool isDropJump(const Discipline& d)
{
    return d.kind == MeasurementKind::SingleJump && d.jumpKind == JumpKind::Drop;
}

// A missing value becomes a dash, so that an empty result can't be mistaken for a measured zero.
QString number(const std::optional<double>& value, int decimals)
{
    return value ? formatFixed(*value, decimals) : Dash;
}

// A series or contact keeps its mean: for the mean of the discipline's
// judged values the same rule applies as for the best.
std::optional<double> meanScore(const Discipline& d, const DisciplineResult& r)
{
    // Times are kept in seconds and shown in milliseconds: 0.185 becomes 185.
    if (d.kind == MeasurementKind::Contact)
        return r.meanContactTime ? std::optional<double>(*r.meanContactTime * 1000) : std::nullopt;
    if (d.kind == MeasurementKind::SingleJump && d.jumpKind == JumpKind::Drop)
        return r.meanRsi;
    return r.meanHeight;
}

// The order must match both the header labels in the constructor and the list of cells in
// fillTries. TryColumns stays last, as it serves as the number of columns.
enum TryColumn
{
    TryKind,
    TryTime,
    TryHeight,
    TryContact,
    TryEka,
    TryRsi,
    TryBest,
    TryColumns
};

} // namespace

// Builds the widgets, then the menu, then the connections. The menu is made from the finished
// buttons, and updateButtons at the end needs both.
TestDayWindow::TestDayWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormTesttag"));
    setWindowTitle(tr("Testtag-Tabelle"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* dayLabel = new QLabel(tr("&Tag:"));
    DateTag = new QDateEdit(QDate::currentDate());
    DateTag->setObjectName(QStringLiteral("DateTag"));
    DateTag->setAccessibleName(tr("Tag"));
    DateTag->setCalendarPopup(true);
    dayLabel->setBuddy(DateTag);
    LabelHinweis = new QLabel;
    LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
    LabelHinweis->setText(tr("Bester Versuch mit ★; ungültige Versuche in Klammern zählen nicht."));

    TabelleTeam = new QTableWidget;
    TabelleTeam->setObjectName(QStringLiteral("TabelleTeam"));
    TabelleTeam->setAccessibleName(tr("Mannschaft"));
    TabelleTeam->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabelleTeam->setSelectionMode(QAbstractItemView::SingleSelection);
    TabelleTeam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabelleTeam->verticalHeader()->hide();
    TabelleTeam->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TabelleTeam->setWordWrap(false);
    // Tab goes on to the tries and the buttons instead of from cell to cell.
    TabelleTeam->setTabKeyNavigation(false);
    // The names stay in sight when the kinds of jump are scrolled to.
    m_frozenAthletes = new FrozenFirstColumn(*TabelleTeam);

    TabelleVersuche = new QTableWidget(0, TryColumns);
    TabelleVersuche->setObjectName(QStringLiteral("TabelleVersuche"));
    TabelleVersuche->setAccessibleName(tr("Versuche"));
    TabelleVersuche->setHorizontalHeaderLabels({tr("Art"), tr("Zeit"), tr("Höhe [cm]"),
                                                tr("Kontaktzeit [ms]"), tr("EKA"), tr("RSI"),
                                                tr("Bester")});
    // The header items exist only once the labels are set, so the tooltips come after them. For a
    // flight of 0.5 s and a contact of 0.2 s the formula gives 0.25 / 0.2 = 1.25.
    TabelleVersuche->horizontalHeaderItem(TryEka)->setToolTip(
        tr("EKA = Flugzeit² / Kontaktzeit, in Sekunden"));
    // A height of 0.30 m and a contact of 0.2 s give 1.5.
    TabelleVersuche->horizontalHeaderItem(TryRsi)->setToolTip(
        tr("RSI = Sprunghöhe in m / Kontaktzeit in s"));
    TabelleVersuche->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabelleVersuche->setSelectionMode(QAbstractItemView::SingleSelection);
    TabelleVersuche->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabelleVersuche->verticalHeader()->hide();
    TabelleVersuche->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TabelleVersuche->setWordWrap(false);
    TabelleVersuche->setTabKeyNavigation(false);
    TabelleVersuche->setContextMenuPolicy(Qt::CustomContextMenu);

    BtnOeffnen = makeButton("BtnOeffnen", tr("Ö&ffnen"));
    BtnUngueltig = makeButton("BtnUngueltig", tr("&Ungültig"));
    BtnAthletAendern = makeButton("BtnAthletAendern", tr("&Anderem Athleten zuordnen…"));
    BtnNeuAuswerten = makeButton("BtnNeuAuswerten", tr("&Neu auswerten…"));
    BtnCsv = makeButton("BtnCsv", tr("&CSV speichern…"));
    BtnPdf = makeButton("BtnPdf", tr("Teambericht als &PDF…"));
    BtnSchliessen = makeButton("BtnSchliessen", tr("Schließen"));

    MenuVersuch = new QMenu(this);
    MenuVersuch->setObjectName(QStringLiteral("MenuVersuch"));
    // The menu entries click the buttons instead of repeating their work, and a click on a
    // disabled button does nothing. updateButtons reaches the entries by position: 0 to 2 in this
    // order, 3 for the reason added below.
    for (QPushButton* button : {BtnUngueltig, BtnAthletAendern, BtnNeuAuswerten}) {
        QAction* action = MenuVersuch->addAction(button->text());
        action->setObjectName(button->objectName() + QStringLiteral("Menu"));
        connect(action, &QAction::triggered, button, &QPushButton::click);
    }
    QAction* reason = MenuVersuch->addAction(tr("G&rund für ungültig…"));
    reason->setObjectName(QStringLiteral("ActionGrundUngueltig"));
    // The choice is looked up anew when the entry is triggered, and a reason is asked for only if
    // the try is marked invalid.
    connect(reason, &QAction::triggered, this, [this] {
        if (const MeasurementSummary* m = chosenSummary(); m && m->invalid)
            emit reasonRequested(m->id);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(dayLabel);
    top->addWidget(DateTag);
    top->addSpacing(12);
    top->addWidget(LabelHinweis, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(TabelleTeam);
    split->addWidget(TabelleVersuche);
    split->setChildrenCollapsible(false);
    split->setSizes({330, 220});
    auto* tryButtons = new QHBoxLayout;
    for (QPushButton* button : {BtnOeffnen, BtnUngueltig, BtnAthletAendern, BtnNeuAuswerten})
        tryButtons->addWidget(button);
    tryButtons->addStretch(1);
    auto* dayButtons = new QHBoxLayout;
    dayButtons->addWidget(BtnCsv);
    dayButtons->addWidget(BtnPdf);
    dayButtons->addStretch(1);
    dayButtons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(tryButtons);
    layout->addLayout(dayButtons);
    resize(1000, 640);

    // The dialogs sit in callable members, which BtnCsvClick and BtnPdfClick go through. A
    // cancelled file dialog returns an empty name, and both take that as the sign to stop.
    chooseCsvFileName = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            tr("CSV-Trennzeichen getrennt (*.csv)"));
    };
    choosePdfFileName = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), tr("PDF-Datei (*.pdf)"));
    };
    askReplace = [this](const QString& path) { return askReplaceFile(this, path); };
    showError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };

    connect(DateTag, &QDateEdit::dateChanged, this, &TestDayWindow::dayChosen);
    // This connection drives the lower half: a new athlete refills the tries, fillTries then
    // selects a row, and that selection in turn runs updateButtons.
    connect(TabelleTeam, &QTableWidget::itemSelectionChanged, this, &TestDayWindow::fillTries);
    connect(TabelleVersuche, &QTableWidget::itemSelectionChanged, this,
            &TestDayWindow::updateButtons);
    connect(TabelleVersuche, &QTableWidget::itemActivated, this, [this] {
        if (!chosenTry().isNull())
            emit openRequested(chosenTry());
    });
    connect(BtnOeffnen, &QPushButton::clicked, this, [this] {
        if (!chosenTry().isNull())
            emit openRequested(chosenTry());
    });
    // Asks for the opposite of the try's present state, so the one button both marks a try invalid
    // and makes it valid again. Its caption follows in updateButtons.
    connect(BtnUngueltig, &QPushButton::clicked, this, [this] {
        if (const MeasurementSummary* m = chosenSummary())
            emit invalidRequested(m->id, !m->invalid);
    });
    connect(BtnAthletAendern, &QPushButton::clicked, this, [this] {
        if (!chosenTry().isNull())
            emit moveRequested(chosenTry());
    });
    connect(BtnNeuAuswerten, &QPushButton::clicked, this, [this] {
        if (!chosenTry().isNull())
            emit reevaluateRequested(chosenTry());
    });
    connect(TabelleVersuche, &QWidget::customContextMenuRequested, this,
            &TestDayWindow::showTryMenu);
    // The shortcuts work only while the table of tries or a child of it has the focus. The point
    // (-1, -1) lies outside the visible cells, which makes showTryMenu choose the place itself.
    auto* menuKey = new QAction(TabelleVersuche);
    menuKey->setObjectName(QStringLiteral("ActionVersuchKontextmenue"));
    menuKey->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QAction::triggered, this, [this] { showTryMenu(QPoint(-1, -1)); });
    TabelleVersuche->addAction(menuKey);
    connect(BtnCsv, &QPushButton::clicked, this, &TestDayWindow::BtnCsvClick);
    connect(BtnPdf, &QPushButton::clicked, this, &TestDayWindow::BtnPdfClick);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // From the team to the athlete's tries to their corrections; the day is
    // reached with Alt+T.
    QWidget::setTabOrder(TabelleTeam, TabelleVersuche);
    QWidget::setTabOrder(TabelleVersuche, BtnOeffnen);
    // No data is there yet, so this starts the window with its try and export buttons disabled.
    updateButtons();
}

void TestDayWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Up and Down in the date field would change the day unseen.
    TabelleTeam->setFocus(Qt::OtherFocusReason);
}

// Opens the menu for the current try, or not at all when none is selected. Both the point and the
// cell's rectangle are in viewport coordinates, which is why the viewport does the mapping to the
// screen.
void TestDayWindow::showTryMenu(const QPoint& at)
{
    const QModelIndex current = TabelleVersuche->currentIndex();
    if (!current.isValid() || chosenTry().isNull())
        return;
    // From the keyboard the menu opens at the try's row, not where the mouse is.
    const QRect row = TabelleVersuche->visualRect(current);
    // A click inside the current cell opens the menu right there; any other point, such as one
    // below the last row, falls back to the middle of that cell.
    const QPoint where = row.contains(at) ? at : row.center();
    MenuVersuch->popup(TabelleVersuche->viewport()->mapToGlobal(where));
}

QDate TestDayWindow::day() const
{
    return DateTag->date();
}

// Takes over new data for a day and keeps the selected athlete and try where they still exist.
// Call it again after each change to the measurements, as the window holds its own copy of the
// table.
void TestDayWindow::setTable(const TestDayTable& table, const QDate& day)
{
    // Both ids must be read before fillTeam, which clears the cells they are stored in.
    const QUuid athlete = [&] {
        const QList<QTableWidgetItem*> chosen = TabelleTeam->selectedItems();
        return chosen.isEmpty()
                   ? QUuid()
                   : TabelleTeam->item(chosen.first()->row(), 0)->data(IdRole).toUuid();
    }();
    const QUuid chosenTryId = chosenTry();
    m_table = table;
    {
        // Without the blocker, setting the date would emit dayChosen as if the user had picked the
        // day.
        const QSignalBlocker block(DateTag);
        DateTag->setDate(day);
    }
    fillTeam();
    // Selecting the athlete fills the tries through the selection signal, so the former try can be
    // looked for only afterwards. If it is gone, or now belongs to another athlete, the row chosen
    // by fillTries stays selected.
    chooseAthlete(athlete);
    for (int row = 0; row < TabelleVersuche->rowCount(); ++row)
        if (TabelleVersuche->item(row, 0)->data(IdRole).toUuid() == chosenTryId)
            TabelleVersuche->selectRow(row);
}

// Selects the athlete's row, or the first row as currently sorted if the id is not in the table.
// With no rows at all there is no selection to signal a change, so the tries are emptied by a
// direct call.
void TestDayWindow::chooseAthlete(const QUuid& athlete)
{
    for (int row = 0; row < TabelleTeam->rowCount(); ++row)
        if (TabelleTeam->item(row, 0)->data(IdRole).toUuid() == athlete) {
            TabelleTeam->selectRow(row);
            return;
        }
    if (TabelleTeam->rowCount() > 0)
        TabelleTeam->selectRow(0);
    else
        fillTries();
}

// Rebuilds the team table from m_table, headers included, since the set of disciplines can differ
// from day to day. It leaves no athlete selected; setTable calls chooseAthlete right after it.
void TestDayWindow::fillTeam()
{
    TabelleTeam->setUpdatesEnabled(false);
    // Sorting must be off while cells are set: otherwise a value put into the sorted column could
    // move its row at once, and the remaining cells would land in another athlete's row.
    TabelleTeam->setSortingEnabled(false);
    TabelleTeam->clear();
    // Each column's header, tooltip and the order its first click sorts in:
    // the best first (the most tries, the highest, a contact the shortest).
    struct Column
    {
        QString header;
        QString tip;
        Qt::SortOrder first = Qt::DescendingOrder;
    };
    // This list and the cells put in below must agree in number and order. The name takes one
    // column and each discipline three, with two more for a drop jump or a series: a drop jump and
    // a contact discipline make 1 + 5 + 3 = 9.
    QList<Column> columns{{tr("Athlet"), QString(), Qt::AscendingOrder}};
    const QString rsiTip = tr("RSI = Sprunghöhe in m / Kontaktzeit in s");
    const QString ofBest = tr("Des besten Versuchs");
    for (const Discipline& d : std::as_const(m_table.disciplines)) {
        const QString name = DisciplineText(d);
        const QString unit = scoreUnit(d);
        const QString scoreTip = unit == tr("RSI") ? rsiTip : QString();
        const Qt::SortOrder scoreFirst =
            d.kind == MeasurementKind::Contact ? Qt::AscendingOrder : Qt::DescendingOrder;
        columns << Column{tr("%1: Versuche").arg(name), QString()}
                << Column{tr("%1: Bester %2").arg(name, unit), scoreTip, scoreFirst}
                << Column{tr("%1: Mittel %2").arg(name, unit), scoreTip, scoreFirst};
        // A drop jump is judged by RSI: the height and contact time it came from beside it.
        if (isDropJump(d))
            columns << Column{tr("%1: Höhe [cm]").arg(name), ofBest}
                    << Column{tr("%1: Kontaktzeit [ms]").arg(name), ofBest, Qt::AscendingOrder};
        // The series' mean height is its judged value: not a column of its own again.
        if (d.kind == MeasurementKind::Series)
            columns << Column{tr("%1: Mittlere Kontaktzeit [ms]").arg(name), QString(),
                              Qt::AscendingOrder}
                    << Column{tr("%1: RSI").arg(name), rsiTip};
    }
    TabelleTeam->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        auto* header = new QTableWidgetItem(columns[c].header);
        header->setToolTip(columns[c].tip);
        // Tells the header which direction the first click on this column sorts in.
        header->setData(Qt::InitialSortOrderRole, int(columns[c].first));
        TabelleTeam->setHorizontalHeaderItem(c, header);
    }
    TabelleTeam->setRowCount(int(m_table.rows.size()));
    for (int row = 0; row < m_table.rows.size(); ++row) {
        // Row and index in m_table agree only until sorting is switched on again below; after that
        // the id is the only link.
        const TestDayRow& r = m_table.rows[row];
        QTableWidgetItem* name = textCell(OneLineText(r.athlete.name));
        name->setData(IdRole, r.athlete.id);
        TabelleTeam->setItem(row, 0, name);
        int column = 1;
        // Fills the next cell of the row and moves on, so the order of the calls decides the
        // column. A missing value still takes its cell, which keeps the following ones in place.
        auto put = [&](const std::optional<double>& value, int decimals) {
            TabelleTeam->setItem(row, column++, new NumberItem(number(value, decimals), value));
        };
        for (int d = 0; d < m_table.disciplines.size(); ++d) {
            const Discipline& discipline = m_table.disciplines[d];
            // The results run parallel to the disciplines: index d means the same discipline in
            // both.
            const DisciplineResult& result = r.results[d];
            const int decimals = ScoreDecimals(discipline);
            QStringList values;
            // The marks are added from the inside out: doubt in front, star behind, brackets
            // around both. Tries shown as 31, 33 and 30, the second the best and the third
            // invalid, read "31 · 33★ · (30)".
            for (int t = 0; t < result.tries.size(); ++t) {
                const MeasurementSummary& m = result.tries[t];
                QString value = number(ShownScore(m), decimals);
                if (IsDoubtfulTry(m, m_table.uncertaintyLimitUs))
                    value = DoubtMark() + value; // counts for nothing until accepted
                if (t == result.best)
                    value += QStringLiteral("★");
                values << (m.invalid ? QStringLiteral("(%1)").arg(value) : value);
            }
            // The cell shows the single values but sorts by the number of valid tries.
            TabelleTeam->setItem(
                row, column++,
                new NumberItem(values.join(QStringLiteral(" · ")), double(result.validTries)));
            // Null when no try counts as the best; the cells taken from it then show a dash and
            // sort last.
            const MeasurementSummary* best = result.bestTry();
            put(best ? ShownScore(*best) : std::nullopt, decimals);
            put(meanScore(discipline, result), decimals);
            if (isDropJump(discipline)) {
                put(best ? std::optional<double>(best->bestHeight) : std::nullopt, 1);
                // A contact time of zero stands for none measured and becomes a dash, not "0".
                put(best && best->meanContactTime > 0
                        ? std::optional<double>(best->meanContactTime * 1000)
                        : std::nullopt,
                    0);
            }
            if (discipline.kind == MeasurementKind::Series) {
                put(result.meanContactTime ? std::optional<double>(*result.meanContactTime * 1000)
                                           : std::nullopt,
                    0);
                put(result.meanRsi, 2);
            }
        }
    }
    // Switching sorting on sorts at once by the column and direction the header shows, so a refill
    // keeps the user's order.
    TabelleTeam->setSortingEnabled(true);
    TabelleTeam->setUpdatesEnabled(true);
    // The columns were made anew, so the overlaid view has to hide all but the first again.
    m_frozenAthletes->follow();
    fillTries();
}

// Lists the tries of the selected athlete, grouped by discipline in the order of the team table's
// columns. It ends with a selected row whenever there are tries, so the buttons have something to
// act on.
void TestDayWindow::fillTries()
{
    TabelleVersuche->setUpdatesEnabled(false);
    TabelleVersuche->clearContents();
    TabelleVersuche->setRowCount(0);
    const QList<QTableWidgetItem*> chosen = TabelleTeam->selectedItems();
    // Without a selection the id stays null and serves as one that should match no athlete, which
    // leaves the table empty.
    const QUuid athlete = chosen.isEmpty()
                              ? QUuid()
                              : TabelleTeam->item(chosen.first()->row(), 0)->data(IdRole).toUuid();
    for (const TestDayRow& r : std::as_const(m_table.rows)) {
        if (r.athlete.id != athlete)
            continue;
        for (int d = 0; d < m_table.disciplines.size(); ++d) {
            const DisciplineResult& result = r.results[d];
            for (int t = 0; t < result.tries.size(); ++t) {
                const MeasurementSummary& m = result.tries[t];
                const int row = TabelleVersuche->rowCount();
                TabelleVersuche->insertRow(row);
                const bool jumps = m.jumpCount > 0;
                const bool single = m.kind == MeasurementKind::SingleJump;
                // One cell per TryColumn, in that order. The start is stored in UTC and shown in
                // local time. The number cells get no sort value: this table is not sorted, and
                // the class is used here for its alignment and flags. EKA is filled in for single
                // jumps only.
                QList<QTableWidgetItem*> cells{
                    textCell(DisciplineText(m_table.disciplines[d])),
                    textCell(QLocale().toString(m.startedUtc.toLocalTime().time(),
                                                QStringLiteral("HH:mm:ss"))),
                    new NumberItem(jumps ? formatFixed(m.meanHeight, 1) : Dash, std::nullopt),
                    new NumberItem(m.meanContactTime > 0 ? formatFixed(m.meanContactTime * 1000, 0)
                                                         : Dash,
                                   std::nullopt),
                    new NumberItem(
                        single ? number(ElasticityIndex(m.flightTime, m.meanContactTime), 3) : Dash,
                        std::nullopt),
                    new NumberItem(number(m.reactiveStrengthIndex(), 2), std::nullopt),
                    textCell(t == result.best ? tr("★ Bester") : QString())};
                // chosenTry and setTable find the measurement through this id.
                cells[0]->setData(IdRole, m.id);
                const QString tip = m.invalidReason.isEmpty()
                                        ? tr("ungültig")
                                        : tr("Ungültig: %1").arg(m.invalidReason);
                const bool doubtful = IsDoubtfulTry(m, m_table.uncertaintyLimitUs);
                if (doubtful) {
                    // Marked, with why it counts for nothing.
                    cells[2]->setText(DoubtMark() + cells[2]->text());
                    const QString doubt =
                        tr("Unsicher gemessen (%1): zählt nicht für Bestwert und Mittel")
                            .arg(UncertaintyText(m.worstUncertaintyNs, QLocale()));
                    for (QTableWidgetItem* cell : cells)
                        cell->setToolTip(doubt);
                }
                // Runs after the marking of doubt, so a try both doubtful and invalid keeps its
                // doubt mark but shows the tooltip for invalid. The table owns each cell from
                // setItem on.
                for (int c = 0; c < cells.size(); ++c) {
                    if (m.invalid) {
                        QFont font = cells[c]->font();
                        font.setStrikeOut(true);
                        cells[c]->setFont(font);
                        cells[c]->setToolTip(tip);
                    }
                    TabelleVersuche->setItem(row, c, cells[c]);
                }
                // The word takes the place of the best mark and is set last, as it is reached
                // through the table, which must hold the cell by then.
                if (m.invalid)
                    TabelleVersuche->item(row, TryBest)->setText(tr("ungültig"));
            }
        }
    }
    TabelleVersuche->setUpdatesEnabled(true);
    // The newest try is the one a correction is most often for.
    if (TabelleVersuche->rowCount() > 0)
        TabelleVersuche->selectRow(TabelleVersuche->rowCount() - 1);
    // Needed for an empty table, where no row is selected above and the buttons must still be
    // disabled.
    updateButtons();
}

// Finds the selected try's data by its id, or returns null if none is selected or the id is not in
// m_table. The pointer leads into m_table and is good only until setTable replaces it, so fetch it
// anew each time instead of keeping it.
const MeasurementSummary* TestDayWindow::chosenSummary() const
{
    const QUuid id = chosenTry();
    if (id.isNull())
        return nullptr;
    for (const TestDayRow& r : m_table.rows)
        for (const DisciplineResult& result : r.results)
            for (const MeasurementSummary& m : result.tries)
                if (m.id == id)
                    return &m;
    return nullptr;
}

// Any selected cell gives the row, and column 0 of that row gives the id. A null id means that no
// try is selected.
QUuid TestDayWindow::chosenTry() const
{
    const QList<QTableWidgetItem*> chosen = TabelleVersuche->selectedItems();
    if (chosen.isEmpty())
        return QUuid();
    return TabelleVersuche->item(chosen.first()->row(), 0)->data(IdRole).toUuid();
}

// Brings buttons and menu in line with the selected try and the table. It runs on each change of
// the selection and at the end of fillTries.
void TestDayWindow::updateButtons()
{
    const MeasurementSummary* m = chosenSummary();
    for (QPushButton* button : {BtnOeffnen, BtnUngueltig, BtnAthletAendern})
        button->setEnabled(m != nullptr);
    // A contact measurement can't be evaluated anew from here, though it can be opened, moved and
    // marked.
    BtnNeuAuswerten->setEnabled(m && m->kind != MeasurementKind::Contact);
    BtnUngueltig->setText(m && m->invalid ? tr("&Gültig") : tr("&Ungültig"));
    BtnUngueltig->setAccessibleName(m && m->invalid ? tr("Gültig") : tr("Ungültig"));
    // The positions follow the order in which the constructor added the entries: 0 invalid, 2
    // evaluate anew, 3 the reason. A new entry in between would shift them.
    const QList<QAction*> menuItems = MenuVersuch->actions();
    menuItems[0]->setText(BtnUngueltig->text());
    menuItems[2]->setEnabled(BtnNeuAuswerten->isEnabled());
    menuItems[3]->setEnabled(m && m->invalid);
    // The exports depend on the day having athletes, not on a selected try.
    const bool any = !m_table.rows.isEmpty();
    BtnCsv->setEnabled(any);
    BtnPdf->setEnabled(any);
}

// Writes the whole day, whichever athlete is selected. An empty name from the file dialog or an
// empty path from confirmedSavePath ends it without a message; a failed write shows the error text
// it was given.
void TestDayWindow::BtnCsvClick()
{
    const QString chosen = chooseCsvFileName();
    if (chosen.isEmpty())
        return;
    const QString path = confirmedSavePath(chosen, QStringLiteral(".csv"), askReplace);
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteTestDayCsvFile(m_table, path, &error))
        showError(error);
}

// Takes the same path as the CSV export, with the report built only once the target is settled.
// The day comes from the date field and the values from m_table.
void TestDayWindow::BtnPdfClick()
{
    const QString chosen = choosePdfFileName();
    if (chosen.isEmpty())
        return;
    const QString path = confirmedSavePath(chosen, QStringLiteral(".pdf"), askReplace);
    if (path.isEmpty())
        return;
    QString error;
    if (!writeTeamReportPdf(BuildTeamReport(m_table, day()), path, &error))
        showError(error);
}
