/*
 * Shows one athlete's past measurements at a time as a table and a height chart, and turns clicks
 * into deletions, a CSV file or signals. reload reads the athlete list, and showAthlete reads the
 * chosen athlete's summaries into m_summaries, from which fillTable and fillChart draw. The id
 * kept in a row's date cell leads from the table back to the measurement, and the button handlers
 * start from there. setDatabases has to come before reload, since without a source the window
 * stays empty. m_waiting locks the controls during a wait, and m_closedWhileWaiting keeps late
 * errors quiet.
 */
#include "historywindow.h"

#include "uncertainty.h"

#include "historycsv.h"
#include "historysource.h"
#include "numberformat.h"
#include "onelinetext.h"
#include "replacequestion.h"
#include "savepath.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// The order has to match the header labels set in the constructor, since cells are written by
// these numbers. ColumnCount comes last and so equals the number of real columns, 9.
enum Column
{
    DateColumn,
    KindColumn,
    JumpKindColumn,
    JumpsColumn,
    BestColumn,
    MeanColumn,
    ContactColumn,
    EkaColumn,
    RsiColumn,
    ColumnCount
};

const QString Dash = QStringLiteral("–");

// The button gets its parent later, from the layout that takes it in. Auto-default is off because
// a push button in a QDialog otherwise reacts to Enter, which could start a deletion or an export.
QPushButton* makeButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

// Without Qt::ItemIsEditable the cell is read-only whatever the table's edit triggers are. The
// table owns the item once setItem has taken it.
QTableWidgetItem* cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// There is no default branch, so a compiler can point out a kind added later; such a kind gives an
// empty text.
QString kindText(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::SingleJump:
        return HistoryWindow::tr("Einzelsprung");
    case MeasurementKind::Contact:
        return HistoryWindow::tr("Kontakt");
    case MeasurementKind::Series:
        return HistoryWindow::tr("Serie");
    }
    return QString();
}

} // namespace

// Builds the window without reading any data; the list and the table stay empty until reload.
// Widgets are created without a parent and get one from the splitters and layouts. The function
// objects for questions and errors get their defaults here, so a caller replaces them after
// construction.
HistoryWindow::HistoryWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormVerlauf"));
    setWindowTitle(tr("Verlauf"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowModality(Qt::WindowModal);

    LabelQuelle = new QLabel;
    LabelQuelle->setObjectName(QStringLiteral("LabelQuelle"));
    BusyServer = new QProgressBar;
    BusyServer->setObjectName(QStringLiteral("BusyServer"));
    BusyServer->setAccessibleName(tr("Der Vereinsserver wird gelesen"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    BusyServer->setRange(0, 0);
    BusyServer->setMaximumHeight(12);
    BusyServer->setTextVisible(false);
    BusyServer->hide();

    ListAthleten = new QListWidget;
    ListAthleten->setObjectName(QStringLiteral("ListAthleten"));
    ListAthleten->setAccessibleName(tr("Athleten"));

    TabelleMessungen = new QTableWidget(0, ColumnCount);
    TabelleMessungen->setObjectName(QStringLiteral("TabelleMessungen"));
    TabelleMessungen->setAccessibleName(tr("Messungen"));
    TabelleMessungen->setHorizontalHeaderLabels(
        {tr("Datum"), tr("Art"), tr("Sprungart"), tr("Sprünge"), tr("Beste Höhe [cm]"),
         tr("Mittlere Höhe [cm]"), tr("Mittlere Kontaktzeit [ms]"), tr("EKA"), tr("RSI")});
    TabelleMessungen->horizontalHeaderItem(EkaColumn)->setToolTip(
        tr("EKA = Flugzeit² / Kontaktzeit, in Sekunden"));
    TabelleMessungen->horizontalHeaderItem(RsiColumn)->setToolTip(
        tr("RSI = mittlere Sprunghöhe in m / mittlere Kontaktzeit in s"));
    TabelleMessungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabelleMessungen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TabelleMessungen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabelleMessungen->verticalHeader()->hide();
    TabelleMessungen->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column widths from the rows in sight, not from hundreds of rows.
    TabelleMessungen->horizontalHeader()->setResizeContentsPrecision(40);
    TabelleMessungen->setWordWrap(false);

    m_chart = new QChart;
    m_chart->setTitle(tr("Höhe über die Zeit"));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_best = new QLineSeries;
    m_best->setName(tr("Beste Höhe"));
    m_best->setPointsVisible(true);
    m_best->setColor(QColor(0, 128, 255));
    m_mean = new QLineSeries;
    m_mean->setName(tr("Mittlere Höhe"));
    m_mean->setPointsVisible(true);
    m_mean->setColor(QColor(0, 160, 0));
    m_chart->addSeries(m_best);
    m_chart->addSeries(m_mean);
    m_dates = new QDateTimeAxis;
    m_dates->setFormat(QStringLiteral("dd.MM.yy"));
    m_dates->setTitleText(tr("Datum"));
    m_heights = new QValueAxis;
    m_heights->setTitleText(tr("Höhe [cm]"));
    m_heights->setLabelFormat(QStringLiteral("%.0f"));
    // Series and axes have to belong to the chart before attachAxis can tie them together, so this
    // loop of attaching comes last.
    m_chart->addAxis(m_dates, Qt::AlignBottom);
    m_chart->addAxis(m_heights, Qt::AlignLeft);
    for (QLineSeries* series : {m_best, m_mean}) {
        series->attachAxis(m_dates);
        series->attachAxis(m_heights);
    }
    // The view takes over the chart, and the chart its series and axes, so these pointers live as
    // long as the view.
    ChartVerlauf = new QChartView(m_chart);
    ChartVerlauf->setObjectName(QStringLiteral("ChartVerlauf"));
    ChartVerlauf->setAccessibleName(tr("Höhe über die Zeit"));
    ChartVerlauf->setRenderHint(QPainter::Antialiasing);
    ChartVerlauf->setMinimumHeight(200);

    BtnInSerieLaden = makeButton("BtnInSerieLaden", tr("In Serie laden"));
    BtnLoeschen = makeButton("BtnLoeschen", tr("Löschen"));
    BtnExportieren = makeButton("BtnExportieren", tr("Exportieren (CSV)"));
    BtnUngueltig = makeButton("BtnUngueltig", tr("Ungültig"));
    BtnAthletAendern = makeButton("BtnAthletAendern", tr("Anderem Athleten zuordnen…"));
    BtnNeuAuswerten = makeButton("BtnNeuAuswerten", tr("Neu auswerten…"));
    BtnSchliessen = makeButton("BtnSchliessen", tr("Schließen"));

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(TabelleMessungen);
    right->addWidget(ChartVerlauf);
    right->setChildrenCollapsible(false);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(ListAthleten);
    split->addWidget(right);
    // Extra width goes to the table and chart, while the athlete list keeps its own. The start
    // sizes 160 and 840 add up to the window's width of 1000.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 840});
    right->setSizes({260, 320});
    split->setChildrenCollapsible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnInSerieLaden);
    buttons->addWidget(BtnLoeschen);
    buttons->addWidget(BtnExportieren);
    buttons->addWidget(BtnUngueltig);
    buttons->addWidget(BtnAthletAendern);
    buttons->addWidget(BtnNeuAuswerten);
    buttons->addStretch(1);
    buttons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelQuelle);
    layout->addWidget(BusyServer);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(1000, 640);

    // No is the default answer, so a hasty Enter deletes nothing.
    confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    chooseSaveFileName = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            tr("CSV-Trennzeichen getrennt (*.csv)"));
    };
    askReplace = [this](const QString& path) { return askReplaceFile(this, path); };
    showError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };

    // A change of the current row by mouse or keyboard goes straight to showAthlete; reload blocks
    // this signal while it rebuilds the list.
    connect(ListAthleten, &QListWidget::currentRowChanged, this, &HistoryWindow::showAthlete);
    connect(TabelleMessungen, &QTableWidget::itemSelectionChanged, this,
            &HistoryWindow::updateButtons);
    connect(BtnInSerieLaden, &QPushButton::clicked, this, &HistoryWindow::BtnInSerieLadenClick);
    connect(BtnLoeschen, &QPushButton::clicked, this, &HistoryWindow::BtnLoeschenClick);
    connect(BtnExportieren, &QPushButton::clicked, this, &HistoryWindow::BtnExportierenClick);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // Asks for the opposite of the present state: a valid measurement goes out with true, an
    // invalid one with false. m_summaries is not touched here, so the new state shows after the
    // next read.
    connect(BtnUngueltig, &QPushButton::clicked, this, [this] {
        if (const MeasurementSummary* m = singleChosen())
            emit invalidRequested(m->id, !m->invalid);
    });
    connect(BtnAthletAendern, &QPushButton::clicked, this, [this] {
        if (const MeasurementSummary* m = singleChosen())
            emit moveRequested(m->id);
    });
    connect(BtnNeuAuswerten, &QPushButton::clicked, this, [this] {
        if (const MeasurementSummary* m = singleChosen())
            emit reevaluateRequested(m->id);
    });
    // Nothing is chosen yet, so this disables the buttons that need a measurement.
    updateButtons();
}

// Null when none or several are chosen, or when the id is not in m_summaries. The pointer leads
// into m_summaries and ends when showAthlete or reload refills it, so it must not be kept.
const MeasurementSummary* HistoryWindow::singleChosen() const
{
    const QList<QUuid> ids = selectedIds();
    if (ids.size() != 1)
        return nullptr;
    for (const MeasurementSummary& m : m_summaries)
        if (m.id == ids.first())
            return &m;
    return nullptr;
}

// Does nothing when the id is not in the table. Relies on fillTable having given each row its date
// cell, where the id is stored.
void HistoryWindow::choose(const QUuid& measurement)
{
    for (int row = 0; row < TabelleMessungen->rowCount(); ++row)
        if (TabelleMessungen->item(row, DateColumn)->data(Qt::UserRole).toUuid() == measurement) {
            TabelleMessungen->selectRow(row);
            TabelleMessungen->scrollToItem(TabelleMessungen->item(row, DateColumn));
        }
}

void HistoryWindow::reloadKeeping(const QUuid& measurement)
{
    if (!isVisible())
        return;
    // Only the measurements are read again; the athlete list and its names stay as they are.
    showAthlete(ListAthleten->currentRow());
    choose(measurement);
}

void HistoryWindow::reloadFollowing()
{
    if (!isVisible())
        return;
    const QList<QUuid> ids = selectedIds();
    // With none or several chosen, an id set earlier through chooseOnReload stays in force.
    if (ids.size() == 1)
        m_chooseOnReload = ids.first();
    // reload gets m_athlete by reference, and showAthlete assigns to it. That works because reload
    // has finished comparing ids by the time it calls showAthlete.
    reload(m_athlete);
}

// Both pointers are borrowed and have to outlive their use here. A null `shown` empties the window
// at the next reload, and `local` may be null or the same object as `shown`. Nothing is read until
// reload is called.
void HistoryWindow::setDatabases(HistorySource* shown, HistorySource* local,
                                 const QString& sourceText)
{
    m_shown = shown;
    m_local = local;
    LabelQuelle->setText(sourceText);
}

void HistoryWindow::setWaiting(bool waiting)
{
    m_waiting = waiting;
    // Cleared when a wait begins, not when it ends: a failure may be reported after
    // setWaiting(false), and it has to stay quiet if the window was closed meanwhile.
    if (waiting)
        m_closedWhileWaiting = false;
    BusyServer->setVisible(waiting);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ListAthleten, TabelleMessungen, ChartVerlauf})
        widget->setEnabled(!waiting);
    if (waiting) {
        for (QPushButton* button : {BtnInSerieLaden, BtnLoeschen, BtnExportieren, BtnUngueltig,
                                    BtnAthletAendern, BtnNeuAuswerten})
            button->setEnabled(false);
    } else {
        // Needs m_waiting to be false already, as updateButtons tests it and would otherwise keep
        // the buttons disabled.
        updateButtons();
    }
}

// QDialog's accept and reject both end here, so closing by button and by Escape are treated alike.
// With m_deleted emptied, the next opening shows whatever the source then returns.
void HistoryWindow::done(int result)
{
    if (m_waiting)
        m_closedWhileWaiting = true;
    m_deleted.clear();
    QDialog::done(result);
}

void HistoryWindow::sayError(const QString& text)
{
    if (!m_closedWhileWaiting)
        showError(text);
}

bool HistoryWindow::reload(const QUuid& athlete)
{
    m_athletes.clear();
    m_summaries.clear();
    // Clearing the list and setting the current row could each emit currentRowChanged and start a
    // read. With the signal blocked, showAthlete runs once, through the call below.
    const QSignalBlocker block(ListAthleten);
    ListAthleten->clear();
    if (!m_shown) {
        fillTable();
        fillChart();
        return false;
    }
    const std::optional<QList<Athlete>> athletes = m_shown->athletes();
    // A failed read leaves m_athlete and m_chooseOnReload as they were, so a later reload can
    // return to the same athlete and measurement.
    if (!athletes) {
        sayError(m_shown->lastError());
        fillTable();
        fillChart();
        return false;
    }
    m_athletes = *athletes;
    // The entry goes into m_athletes itself so that list rows and indexes agree. Its null id
    // matches a null `athlete`, which therefore finds row 0.
    m_athletes.prepend(Athlete{QUuid(), tr("(ohne Athlet)"), std::nullopt, QString()});
    // An athlete who is not in the list falls back to row 0.
    int current = 0;
    // Rows as high as the font's tallest marks: a capital's umlaut dots and
    // accents rise above its ascent, and the list's rows would cut them off.
    const QFontMetrics metrics(ListAthleten->font());
    // The larger of the two heights counts: a line height of 18 and marks of 21 pixels give 21 + 4
    // = 25.
    const int rowHeight =
        std::max(metrics.height(), metrics.boundingRect(QStringLiteral("ÅÄÖÜÉÎgjpqy|")).height()) +
        4;
    for (qsizetype row = 0; row < m_athletes.size(); ++row) {
        const Athlete& a = m_athletes[row];
        const QString name = OneLineText(a.name);
        const QString text =
            a.birthYear ? QStringLiteral("%1 (%2)").arg(name).arg(*a.birthYear) : name;
        auto* item = new QListWidgetItem(text, ListAthleten);
        item->setSizeHint(QSize(metrics.horizontalAdvance(text) + 8, rowHeight));
        if (a.id == athlete)
            current = int(row);
    }
    ListAthleten->setCurrentRow(current);
    showAthlete(current);
    if (!m_chooseOnReload.isNull())
        choose(m_chooseOnReload);
    // Only once the history itself has been read.
    if (m_shown)
        m_chooseOnReload = QUuid();
    return true;
}

// Row -1, which Qt sends when no row is current, a missing source and a failed read all end in an
// empty table and chart. m_athlete changes only for a valid row, so reloadFollowing can come back
// to it.
void HistoryWindow::showAthlete(int row)
{
    m_summaries.clear();
    if (m_shown && row >= 0 && row < m_athletes.size()) {
        m_athlete = m_athletes[row].id;
        const std::optional<QList<MeasurementSummary>> summaries = m_shown->summaries(m_athlete);
        if (summaries) {
            m_summaries = *summaries;
            // The source may still return a measurement whose deletion has not reached it. Taking
            // it out here keeps table, chart and shownMeasurements in agreement, since they share
            // m_summaries.
            m_summaries.removeIf([this](const MeasurementSummary& summary) {
                return m_deleted.contains(summary.id);
            });
        } else
            sayError(m_shown->lastError());
    }
    fillTable();
    fillChart();
}

// Builds the rows anew, row n showing m_summaries[n]. Since the cells are new each time, doubt
// marks and strike-outs cannot pile up or stay behind from an earlier filling.
void HistoryWindow::fillTable()
{
    // Painting waits until the rows are complete, so a half-filled table is not drawn.
    TabelleMessungen->setUpdatesEnabled(false);
    TabelleMessungen->clearContents();
    TabelleMessungen->setRowCount(int(m_summaries.size()));
    for (int row = 0; row < m_summaries.size(); ++row) {
        const MeasurementSummary& m = m_summaries[row];
        const bool jumps = m.jumpCount > 0;
        const std::optional<double> rsi = m.reactiveStrengthIndex();
        auto* date =
            cell(QLocale().toString(m.startedUtc.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")),
                 false);
        // selectedIds and choose identify a row by this id, so it has to stay on the date cell.
        date->setData(Qt::UserRole, m.id);
        TabelleMessungen->setItem(row, DateColumn, date);
        TabelleMessungen->setItem(row, KindColumn, cell(kindText(m.kind), false));
        // Series and contacts keep the dash. A drop jump also names its fall height: 30 gives a
        // text ending in "(30 cm)".
        QString jumpKind = Dash;
        if (m.kind == MeasurementKind::SingleJump)
            jumpKind = m.jumpKind == JumpKind::Drop
                           ? tr("%1 (%2 cm)").arg(JumpKindText(m.jumpKind)).arg(m.fallHeightCm)
                           : JumpKindText(m.jumpKind);
        TabelleMessungen->setItem(row, JumpKindColumn, cell(jumpKind, false));
        // The index is formed from one flight and one contact, so the other kinds get no value and
        // show the dash.
        const std::optional<double> eka = m.kind == MeasurementKind::SingleJump
                                              ? ElasticityIndex(m.flightTime, m.meanContactTime)
                                              : std::nullopt;
        TabelleMessungen->setItem(row, EkaColumn, cell(eka ? formatFixed(*eka, 3) : Dash, true));
        TabelleMessungen->setItem(
            row, JumpsColumn,
            cell(m.kind == MeasurementKind::Contact ? Dash : QString::number(m.jumpCount), true));
        TabelleMessungen->setItem(row, BestColumn,
                                  cell(jumps ? formatFixed(m.bestHeight, 1) : Dash, true));
        TabelleMessungen->setItem(row, MeanColumn,
                                  cell(jumps ? formatFixed(m.meanHeight, 1) : Dash, true));
        // The time is held in seconds and shown in milliseconds: 0.185 becomes 185. Zero stands
        // for no contact time and shows the dash.
        TabelleMessungen->setItem(
            row, ContactColumn,
            cell(m.meanContactTime > 0 ? formatFixed(m.meanContactTime * 1000, 0) : Dash, true));
        TabelleMessungen->setItem(row, RsiColumn, cell(rsi ? formatFixed(*rsi, 2) : Dash, true));
        // Comes after the cells are set, because it edits their text, and before the strike-out,
        // whose tooltip replaces the one about uncertainty on an invalid row.
        markDoubtful(row, m);
        // Kept and shown, but counted nowhere.
        if (m.invalid)
            for (int column = 0; column < ColumnCount; ++column) {
                QTableWidgetItem* item = TabelleMessungen->item(row, column);
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
                item->setToolTip(m.invalidReason.isEmpty()
                                     ? tr("ungültig")
                                     : tr("Ungültig: %1").arg(m.invalidReason));
            }
    }
    TabelleMessungen->setUpdatesEnabled(true);
    // The oldest come first, so the bottom rows hold the newest measurements.
    if (!m_summaries.isEmpty())
        TabelleMessungen->scrollToBottom();
    // Called directly because a refill need not change the selection and so need not emit its
    // signal, while the measurements behind the rows may have changed.
    updateButtons();
}

// Changes cells that fillTable has already set. The uncertainties are in nanoseconds and the limit
// in microseconds, so a limit of 1000 stands for 1,000,000 ns.
void HistoryWindow::markDoubtful(int row, const MeasurementSummary& m)
{
    // A series' heights and contact times together, a try's by its values.
    const bool series = m.kind == MeasurementKind::Series;
    const qint64 heights = series ? m.worstUncertaintyNs : m.flightUncertaintyNs;
    const qint64 contact = series ? m.worstUncertaintyNs : m.contactUncertaintyNs;
    const bool doubtfulTry = IsDoubtfulTry(m, uncertaintyLimitUs);
    auto mark = [&](int column, qint64 uncertainty) {
        QTableWidgetItem* item = TabelleMessungen->item(row, column);
        // A dash has no value to doubt, so it stays unmarked.
        if (item->text() == Dash || !IsDoubtful(uncertainty, uncertaintyLimitUs))
            return;
        item->setText(DoubtMark() + item->text());
        // The longer text is for a try that does not count; fillChart leaves out the same tries by
        // the same test.
        item->setToolTip(
            doubtfulTry
                ? tr("Unsicher gemessen (%1): zählt nicht für Bestwert und Mittel")
                      .arg(UncertaintyText(uncertainty, QLocale()))
                : tr("Unsicher gemessen (%1)").arg(UncertaintyText(uncertainty, QLocale())));
    };
    for (int column : {BestColumn, MeanColumn})
        mark(column, heights);
    mark(ContactColumn, contact);
}

// Relies on m_summaries being in order of time, since the first and last points set the date
// range. Both series get the same x values.
void HistoryWindow::fillChart()
{
    QList<QPointF> best;
    QList<QPointF> mean;
    double low = 0;
    double high = 0;
    for (const MeasurementSummary& m : std::as_const(m_summaries)) {
        // A doubtful try counts as little as an invalid one.
        if (m.jumpCount == 0 || m.invalid || IsDoubtfulTry(m, uncertaintyLimitUs))
            continue;
        // QDateTimeAxis places points by milliseconds since the epoch.
        const double x = double(m.startedUtc.toMSecsSinceEpoch());
        best.append({x, m.bestHeight});
        mean.append({x, m.meanHeight});
        high = std::max(high, m.bestHeight);
    }
    // One call per series: the chart lays itself out once.
    m_best->replace(best);
    m_mean->replace(mean);
    if (best.isEmpty()) {
        // Without points the axis still needs a range, so it shows the past week.
        const QDateTime now = QDateTime::currentDateTime();
        m_dates->setRange(now.addDays(-7), now);
    } else {
        // A day on either side, so that points at the ends are not cut.
        const qint64 day = 24 * 3600 * 1000LL;
        const qint64 first = qint64(best.first().x()) - day;
        const qint64 last = qint64(best.last().x()) + day;
        m_dates->setRange(QDateTime::fromMSecsSinceEpoch(first),
                          QDateTime::fromMSecsSinceEpoch(last));
        // Marks a day or less apart need the time to tell them apart.
        m_dates->setFormat(last - first <= 5 * day ? QStringLiteral("dd.MM. HH:mm")
                                                   : QStringLiteral("dd.MM.yy"));
    }
    // The top is a tenth above the highest value, rounded up to a multiple of 5: for 46 cm, 50.6 /
    // 5 = 10.12 becomes 11, which gives 55. Without a height it is 50.
    m_heights->setRange(low, high > 0 ? std::ceil(high * 1.1 / 5) * 5 : 50);
}

// Works out each button's state from the selection, m_summaries and m_waiting, so it has to run
// after a change to any of them.
void HistoryWindow::updateButtons()
{
    const QList<QUuid> ids = selectedIds();
    // Stays false for a series without jumps, which has nothing to load.
    bool oneSeries = false;
    if (ids.size() == 1)
        for (const MeasurementSummary& m : std::as_const(m_summaries))
            if (m.id == ids.first())
                oneSeries = m.kind == MeasurementKind::Series && m.jumpCount > 0;
    BtnInSerieLaden->setEnabled(oneSeries && !m_waiting);
    BtnLoeschen->setEnabled(!ids.isEmpty() && !m_waiting);
    BtnExportieren->setEnabled(!ids.isEmpty() && !m_waiting);
    const MeasurementSummary* one = singleChosen();
    BtnUngueltig->setEnabled(one && !m_waiting);
    BtnAthletAendern->setEnabled(one && !m_waiting);
    BtnNeuAuswerten->setEnabled(one && one->kind != MeasurementKind::Contact && !m_waiting);
    // The button names what a click will do, so it reads "Gültig" on an invalid measurement.
    // Without a single choice it goes back to "Ungültig".
    BtnUngueltig->setText(one && one->invalid ? tr("Gültig") : tr("Ungültig"));
    BtnUngueltig->setAccessibleName(BtnUngueltig->text());
}

// Gives the ids in table order, whatever the order of the clicks: rows 7 and then 2 give the id of
// row 2 first. Deletion and export follow this order.
QList<QUuid> HistoryWindow::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex& index : TabelleMessungen->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<QUuid> ids;
    for (int row : rows)
        if (QTableWidgetItem* item = TabelleMessungen->item(row, DateColumn))
            ids.append(item->data(Qt::UserRole).toUuid());
    return ids;
}

// A null id is answered before the search, because row 0 of m_athletes also has a null id and its
// placeholder would be returned as a name. An unknown id gives an empty text too.
QString HistoryWindow::athleteName(const QUuid& id) const
{
    if (id.isNull())
        return QString();
    for (const Athlete& athlete : m_athletes)
        if (athlete.id == id)
            return athlete.name;
    return QString();
}

void HistoryWindow::BtnInSerieLadenClick()
{
    const QList<QUuid> ids = selectedIds();
    if (ids.size() != 1 || !m_shown)
        return;
    // The table holds summaries, so the full record is read from the source now.
    const std::optional<MeasurementRecord> record = m_shown->measurement(ids.first());
    if (!record) {
        sayError(m_shown->lastError());
        return;
    }
    // Tests the record just read, which may differ from the summary that enabled the button.
    if (record->kind != MeasurementKind::Series)
        return;
    emit loadSeries(*record, athleteName(record->athleteId));
    // The series page is behind this window: close it so the series is seen.
    accept();
}

// Deletes the chosen ids one by one and stops at the first failure. Those deleted before it stay
// deleted, and the read at the end shows what is left.
void HistoryWindow::BtnLoeschenClick()
{
    const QList<QUuid> ids = selectedIds();
    if (ids.isEmpty() || !m_shown)
        return;
    const QString question =
        ids.size() == 1 ? tr("Die gewählte Messung wirklich löschen?")
                        : tr("Die %1 gewählten Messungen wirklich löschen?").arg(ids.size());
    if (!confirm(question))
        return;
    for (const QUuid& id : ids) {
        // With the hook set, neither database is touched here. The id goes into m_deleted only
        // after success, so a measurement that could not be deleted stays in the table.
        if (deleteMeasurement) {
            QString error;
            if (!deleteMeasurement(id, &error)) {
                sayError(error);
                break;
            }
            m_deleted.insert(id);
            continue;
        }
        // The shown source goes first: if it refuses, the local copy is kept as well.
        if (!m_shown->deleteMeasurement(id)) {
            sayError(m_shown->lastError());
            break;
        }
        // The laptop's copy goes too, or it would come back from there.
        if (m_local && m_local != m_shown && !m_local->deleteMeasurement(id)) {
            sayError(m_local->lastError());
            break;
        }
    }
    showAthlete(ListAthleten->currentRow());
}

void HistoryWindow::BtnExportierenClick()
{
    const QList<QUuid> ids = selectedIds();
    if (ids.isEmpty() || !m_shown)
        return;
    const QString chosen = chooseSaveFileName();
    if (chosen.isEmpty())
        return;
    // An empty path means that replacing an existing file was declined, which ends the export like
    // a cancelled file dialog.
    const QString path = confirmedSavePath(chosen, QStringLiteral(".csv"), askReplace);
    if (path.isEmpty())
        return;
    // The records are read completely before the file is written, so a failed read leaves no
    // partial export behind.
    QList<ExportedMeasurement> exported;
    for (const QUuid& id : ids) {
        std::optional<MeasurementRecord> record = m_shown->measurement(id);
        if (!record) {
            sayError(m_shown->lastError());
            return;
        }
        // Braces evaluate from left to right, so athleteId is read before the record is moved
        // away.
        exported.append({athleteName(record->athleteId), std::move(*record)});
    }
    QString error;
    if (!WriteHistoryCsvFile(exported, path, &error))
        showError(error);
}
