/*
 * Shows the figures of one athlete for one day: the drop-jump table and chart, the comparison of
 * jump kinds and the latest series. The constructor builds the widgets and displays an empty
 * DayFigures; showAthlete then picks source, athlete and day. showAthlete, reread and dayChosen
 * get their figures through ReadDayFigures, from the summaries held in m_summaries, and hand them
 * to showFigures, which stores them in m_figures before the fill methods read them from there. The
 * source is kept as a plain pointer and not owned, so it must outlive its use by this window.
 */
#include "figureswindow.h"

#include "historysource.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// Uses the default locale, so 1.234 with two decimals reads "1,23" under German settings and
// "1.23" under English ones.
QString Number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// The value with its unit, or "–" without a value.
QString NumberOrDash(const std::optional<double>& value, int decimals, const QString& unit = {})
{
    // The unit is dropped together with the value, so a missing figure is a bare dash and not "–
    // %". With a value of 12.34, one decimal and "%", the text is "12,3 %" under German settings.
    if (!value)
        return QStringLiteral("–");
    return unit.isEmpty() ? Number(*value, decimals)
                          : Number(*value, decimals) + QLatin1Char(' ') + unit;
}

// The dash is there from the start, so the label reads as "no value" until figures are filled in.
// The label has no parent yet; the layout it is put into gives it one.
QLabel* ValueLabel(const char* name, const QString& toolTip)
{
    auto* label = new QLabel(QStringLiteral("–"));
    label->setObjectName(QLatin1String(name));
    label->setToolTip(toolTip);
    // Lets the user mark and copy a figure, which a plain label does not offer.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Builds a table with its columns but no rows; the fill methods set the row count. The header
// tooltips matter beyond the header: the fill methods copy them to the cells below.
QTableWidget* ReadOnlyTable(const char* name, const QString& accessibleName,
                            const QStringList& headers, const QStringList& toolTips)
{
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setObjectName(QLatin1String(name));
    table->setAccessibleName(accessibleName);
    table->setHorizontalHeaderLabels(headers);
    // The header items exist only once the labels are set, so this loop has to come after
    // setHorizontalHeaderLabels. value(c) gives an empty tooltip if toolTips is shorter than
    // headers.
    for (int c = 0; c < headers.size(); ++c)
        table->horizontalHeaderItem(c)->setToolTip(toolTips.value(c));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Tab leaves the table for the next widget instead of stepping through its cells.
    table->setTabKeyNavigation(false);
    return table;
}

// The caller passes the new item to setItem, and the table owns it from then on.
QTableWidgetItem* Cell(const QString& text, const QString& toolTip)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(toolTip);
    return item;
}

} // namespace

// Widgets are created without a parent and come under the dialog when their layouts are installed,
// so one that is not added to a layout would be neither shown in the dialog nor deleted with it.
FiguresWindow::FiguresWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormKennwerte"));
    setWindowTitle(tr("Kennwerte"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(780, 700);

    LabelAthlet = new QLabel(QStringLiteral("–"));
    LabelAthlet->setObjectName(QStringLiteral("LabelAthlet"));
    auto* dayLabel = new QLabel(tr("&Tag:"));
    DateTag = new QDateEdit(QDate::currentDate());
    DateTag->setObjectName(QStringLiteral("DateTag"));
    DateTag->setAccessibleName(tr("Tag"));
    DateTag->setCalendarPopup(true);
    // Makes the label's shortcut, the letter after the ampersand, move the focus to the date
    // field.
    dayLabel->setBuddy(DateTag);

    const QString rsiTip = tr("RSI = Sprunghöhe in m / Kontaktzeit in s");
    TabelleDropJump = ReadOnlyTable(
        "TabelleDropJump", tr("Drop-Jump-Profil"),
        {tr("Fallhöhe [cm]"), tr("Bester RSI"), tr("Kontaktzeit [ms]"), tr("Höhe [cm]"),
         tr("Optimal")},
        {tr("Die Höhe, aus der der Athlet auf die Matte fällt"), rsiTip,
         tr("Die Kontaktzeit des Versuchs mit dem besten RSI"),
         tr("h = g · Tf² / 8 (Tf: Flugzeit) des Versuchs mit dem besten RSI"),
         tr("★: die Fallhöhe mit dem höchsten RSI, bei gleichem RSI die niedrigere")});
    LabelOptimaleFallhoehe =
        ValueLabel("LabelOptimaleFallhoehe",
                   tr("Die Fallhöhe mit dem höchsten RSI, bei gleichem RSI die niedrigere"));
    ChartDropJump = new QChartView;
    ChartDropJump->setObjectName(QStringLiteral("ChartDropJump"));
    ChartDropJump->setAccessibleName(tr("RSI über der Fallhöhe"));
    ChartDropJump->setToolTip(rsiTip);
    ChartDropJump->setMinimumSize(280, 200);
    ChartDropJump->setRenderHint(QPainter::Antialiasing);
    ChartDropJump->chart()->legend()->hide();
    // The axes' numbers with the interface's decimal separator.
    ChartDropJump->chart()->setLocalizeNumbers(true);

    WertExzentrisch =
        ValueLabel("WertExzentrisch", tr("EUR = h(CMJ) / h(SJ), je der beste gültige Versuch"));
    WertArmschwung = ValueLabel(
        "WertArmschwung",
        tr("Armschwung = (h(CMJ mit Armschwung) − h(CMJ)) / h(CMJ) · 100 %, je der beste "
           "gültige Versuch"));

    LabelSerie = new QLabel(QStringLiteral("–"));
    LabelSerie->setObjectName(QStringLiteral("LabelSerie"));
    const QString powerTip = tr("P = g² · Tf · T / (4 · n · (T − Tf)); Tf: summierte Flugzeit, "
                                "T: Serienzeit, n: Zahl der Sprünge");
    WertLeistung = ValueLabel("WertLeistung", powerTip);
    TabelleFenster =
        ReadOnlyTable("TabelleFenster", tr("Leistung je 5 s"),
                      {tr("Ab [s]"), tr("Sprünge"), tr("Leistung [W/kg]")},
                      {tr("Der erste Kontakt des Fensters, ab dem ersten Kontakt der Serie"),
                       tr("Die Sprünge, deren Kontakt im Fenster beginnt"), powerTip});
    WertErmuedung = ValueLabel(
        "WertErmuedung",
        tr("Ermüdungsindex = 100 · (P erstes Fenster − P letztes Fenster) / P erstes Fenster"));
    WertSteifigkeit = ValueLabel("WertSteifigkeit", tr("Braucht die Körpermasse des Athleten"));

    BtnSchliessen = new QPushButton(tr("&Schließen"));
    BtnSchliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    // The accessible name is given separately so that it carries no shortcut ampersand.
    BtnSchliessen->setAccessibleName(tr("Schließen"));
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(LabelAthlet, 1);
    top->addWidget(dayLabel);
    top->addWidget(DateTag);

    auto* dropGroup = new QGroupBox(tr("Drop-Jump-Profil"));
    auto* dropRow = new QHBoxLayout;
    // Every column in sight, the "Optimal" column with its mark included.
    int tableWidth = 2 * TabelleDropJump->frameWidth() +
                     TabelleDropJump->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < TabelleDropJump->columnCount(); ++c)
        tableWidth += TabelleDropJump->horizontalHeader()->sectionSizeHint(c);
    TabelleDropJump->setMinimumWidth(tableWidth);
    dropRow->addWidget(TabelleDropJump, 1);
    dropRow->addWidget(ChartDropJump, 1);
    auto* dropLayout = new QVBoxLayout(dropGroup);
    dropLayout->addLayout(dropRow);
    dropLayout->addWidget(LabelOptimaleFallhoehe);

    auto* kindsGroup = new QGroupBox(tr("Sprungarten im Vergleich"));
    auto* kindsLayout = new QFormLayout(kindsGroup);
    kindsLayout->addRow(tr("Exzentrischer Nutzungsquotient (CMJ/SJ):"), WertExzentrisch);
    kindsLayout->addRow(tr("Anteil des Armschwungs:"), WertArmschwung);

    auto* seriesGroup = new QGroupBox(tr("Serie"));
    auto* seriesForm = new QFormLayout;
    // A row with a single widget spans both columns, so the sentence about the series stands above
    // the labelled values.
    seriesForm->addRow(LabelSerie);
    seriesForm->addRow(tr("Leistung:"), WertLeistung);
    seriesForm->addRow(tr("Ermüdungsindex:"), WertErmuedung);
    seriesForm->addRow(tr("Beinsteifigkeit:"), WertSteifigkeit);
    auto* seriesLayout = new QHBoxLayout(seriesGroup);
    seriesLayout->addLayout(seriesForm, 1);
    seriesLayout->addWidget(TabelleFenster, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSchliessen);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Spare height goes to the two groups with tables, in a ratio of two to one; the comparison
    // group has no stretch as it holds only two lines of text.
    layout->addWidget(dropGroup, 2);
    layout->addWidget(kindsGroup);
    layout->addWidget(seriesGroup, 1);
    layout->addLayout(buttons);

    connect(DateTag, &QDateEdit::dateChanged, this, &FiguresWindow::dayChosen);
    // Brings labels, tables and chart to their "no value" state through the same path as real
    // figures. m_source is still null here, so choosing a day reads nothing until showAthlete has
    // set it.
    showFigures(DayFigures{});
}

// Reads the summaries first and returns before touching the window if that fails. Source,
// summaries and limit are kept because dayChosen and reread need them later.
bool FiguresWindow::showAthlete(HistorySource& source, const Athlete& athlete, qint32 limitUs)
{
    const std::optional<QList<MeasurementSummary>> summaries = source.summaries(athlete.id);
    if (!summaries)
        return false;
    m_source = &source;
    m_athlete = athlete;
    m_summaries = *summaries;
    m_limitUs = limitUs;
    LabelAthlet->setText(tr("Athlet: %1").arg(athlete.name));
    const QList<QDate> days = MeasurementDays(m_summaries);
    // Takes the last entry as the latest day, which relies on MeasurementDays returning the days
    // in ascending order.
    const QDate day = days.isEmpty() ? QDate::currentDate() : days.last();
    const std::optional<DayFigures> figures = ReadDayFigures(source, m_summaries, day, limitUs);
    if (!figures)
        return false;
    {
        // Without the blocker, setDate would emit dateChanged and dayChosen would read the same
        // day a second time. The blocker ends with this scope, so later choices by the user are
        // noticed again.
        const QSignalBlocker block(DateTag);
        DateTag->setDate(day);
    }
    showFigures(*figures);
    return true;
}

// Keeps the day in DateTag, unlike showAthlete, which jumps to the latest one. Before the first
// showAthlete there is nothing to read again, and that counts as success. The athlete, the label
// and the summaries change only after the new summaries have been read.
bool FiguresWindow::reread(const Athlete& athlete, qint32 limitUs)
{
    if (!m_source)
        return true;
    const std::optional<QList<MeasurementSummary>> summaries = m_source->summaries(athlete.id);
    if (!summaries)
        return false;
    m_athlete = athlete;
    LabelAthlet->setText(tr("Athlet: %1").arg(athlete.name));
    m_summaries = *summaries;
    m_limitUs = limitUs;
    const std::optional<DayFigures> figures =
        ReadDayFigures(*m_source, m_summaries, DateTag->date(), m_limitUs);
    if (!figures)
        return false;
    showFigures(*figures);
    return true;
}

// Works on the summaries already held and does not fetch the list again, so measurements added
// since are found only by reread or showAthlete. It has no caller to return a failure to, hence
// the signal.
void FiguresWindow::dayChosen()
{
    if (!m_source)
        return;
    const std::optional<DayFigures> figures =
        ReadDayFigures(*m_source, m_summaries, DateTag->date(), m_limitUs);
    if (!figures) {
        emit readFailed(m_source->lastError());
        return;
    }
    showFigures(*figures);
}

// Changes neither the athlete label nor the date field; callers set those themselves. The copy
// into m_figures must come first, since fillDropJumps and fillSeries take no arguments and read
// the member.
void FiguresWindow::showFigures(const DayFigures& figures)
{
    m_figures = figures;
    fillDropJumps();
    WertExzentrisch->setText(NumberOrDash(m_figures.eccentricUtilisationRatio, 2));
    WertArmschwung->setText(NumberOrDash(m_figures.armSwingPercent, 1, QStringLiteral("%")));
    fillSeries();
}

// Rebuilds the table and the chart from m_figures.dropJumps. The rows must be ordered by ascending
// fall height, because the chart takes its horizontal range from the first and the last one.
void FiguresWindow::fillDropJumps()
{
    const QString rsiTip = tr("RSI = Sprunghöhe in m / Kontaktzeit in s");
    // Shrinking the row count deletes surplus rows with their items; in the rows that stay,
    // setItem replaces and deletes the old items.
    TabelleDropJump->setRowCount(int(m_figures.dropJumps.size()));
    for (int r = 0; r < m_figures.dropJumps.size(); ++r) {
        const DropJumpRow& row = m_figures.dropJumps[r];
        // The order must match the columns set up in the constructor: fall height, RSI, contact
        // time, jump height, mark.
        const QStringList cells{Number(row.fallHeightCm, 0), Number(row.rsi, 2),
                                Number(row.contactMs, 0), Number(row.heightCm, 1),
                                row.optimal ? QStringLiteral("★") : QString()};
        for (int c = 0; c < cells.size(); ++c)
            TabelleDropJump->setItem(
                r, c, Cell(cells[c], TabelleDropJump->horizontalHeaderItem(c)->toolTip()));
        TabelleDropJump->item(r, 1)->setToolTip(rsiTip);
    }
    LabelOptimaleFallhoehe->setText(m_figures.optimalFallHeightCm
                                        ? tr("Optimale Fallhöhe: %1 cm (bester RSI)")
                                              .arg(Number(*m_figures.optimalFallHeightCm, 0))
                                        : tr("Optimale Fallhöhe: –"));

    QChart* chart = ChartDropJump->chart();
    // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, so
    // each one is deleted here. Otherwise the axes would pile up with every day shown. axes()
    // returns its own list, so the loop is not disturbed by the removals.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* line = new QLineSeries;
    // The points repeat the line's data so that each measured height is marked; with a single row
    // the line alone would draw nothing.
    auto* points = new QScatterSeries;
    points->setMarkerSize(8);
    double highest = 0, lowestHeight = 0, highestHeight = 0;
    for (const DropJumpRow& row : m_figures.dropJumps) {
        line->append(row.fallHeightCm, row.rsi);
        points->append(row.fallHeightCm, row.rsi);
        highest = std::max(highest, row.rsi);
    }
    if (!m_figures.dropJumps.isEmpty()) {
        lowestHeight = m_figures.dropJumps.first().fallHeightCm;
        highestHeight = m_figures.dropJumps.last().fallHeightCm;
    }
    chart->addSeries(line);
    chart->addSeries(points);
    auto* x = new QValueAxis;
    x->setTitleText(tr("Fallhöhe [cm]"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    // Leaves 10 cm on either side but does not go below zero: heights from 20 to 60 give 10 to 70,
    // a lowest height of 5 starts at 0, and no rows at all give 0 to 10.
    x->setRange(std::max(0.0, lowestHeight - 10), highestHeight + 10);
    auto* y = new QValueAxis;
    y->setTitleText(tr("RSI [m/s]"));
    // Leaves a fifth of headroom above the best value, so 2.0 gives an axis up to 2.4. Without a
    // positive RSI the axis ends at 1, as a range from 0 to 0 would have no extent.
    y->setRange(0, highest > 0 ? highest * 1.2 : 1.0);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to an axis its chart already holds, so this comes after
    // addSeries and addAxis. Both series share the two axes; otherwise points and line would not
    // lie on each other.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(points)}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// The start time alone decides whether a series is announced. The values below carry their own "no
// value" state, so one of them can show a dash while the others have a number.
void FiguresWindow::fillSeries()
{
    if (m_figures.seriesStartedUtc)
        LabelSerie->setText(
            tr("Serie von %1 Uhr: %2 Sprünge in %3 s")
                .arg(QLocale().toString(m_figures.seriesStartedUtc->toLocalTime().time(),
                                        QLocale::ShortFormat))
                .arg(m_figures.seriesJumps)
                .arg(Number(m_figures.seriesSeconds, 2)));
    else
        LabelSerie->setText(tr("Keine gültige Serie an diesem Tag"));
    WertLeistung->setText(NumberOrDash(m_figures.seriesPower, 1, tr("W/kg")));
    WertErmuedung->setText(NumberOrDash(m_figures.fatigueIndexPercent, 1, QStringLiteral("%")));
    WertSteifigkeit->setText(NumberOrDash(m_figures.legStiffness, 1, tr("kN/m")));

    TabelleFenster->setRowCount(int(m_figures.seriesWindows.size()));
    for (int r = 0; r < m_figures.seriesWindows.size(); ++r) {
        const WindowPower& window = m_figures.seriesWindows[r];
        // No unit in the power cell because the column header names it; a window without a power
        // gets a dash.
        const QStringList cells{Number(window.start, 2), QString::number(window.jumps),
                                NumberOrDash(window.power, 1)};
        for (int c = 0; c < cells.size(); ++c)
            TabelleFenster->setItem(
                r, c, Cell(cells[c], TabelleFenster->horizontalHeaderItem(c)->toolTip()));
    }
}
