/*
 * Shows a series of jumps as table, chart, progress and status, and connects them to the series
 * measurement and to files. The measurement writes into the page's table and the shared store, and
 * reports back through the observer methods near the end. Loading a file goes the other way: the
 * table is read first, the store is built from it, and the charts from the store. The page also
 * tracks where the series shown came from, because that decides which raw changes can be saved.
 * Saving commands share one path that asks for the file, writes it and reports a failure.
 */
#include "seriespage.h"

#include "colourpanel.h"
#include "csvfile.h"
#include "dialogfolder.h"
#include "graphchartdata.h"
#include "measurementgate.h"
#include "rawchangesfile.h"
#include "replacequestion.h"
#include "resultstyle.h"
#include "savepath.h"
#include "serieschartview.h"
#include "seriesstore.h"
#include "seriestable.h"
#include "stringgridmodel.h"
#include "stringgridview.h"
#include "userreport.h"
#include "valuedoubt.h"
#include "valuesfile.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// The busy cursor while a file is written or read, restored on every way out.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { restore(); }
    void restore()
    {
        // Qt keeps override cursors on a stack, so each one set must be taken off exactly once.
        // The flag lets restore() be called early without the destructor removing someone else's
        // cursor.
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

// Designed geometry of the page (for narrower fonts; widened where text needs it).
constexpr int PageWidth = 592;
constexpr int PageHeight = 329;
constexpr int FixedColumnWidth = 30;
constexpr int DefaultColumnWidth = 64;

} // namespace

// The series measurement keeps working on this page's table, so m_series is declared after
// m_table: it is constructed later and destroyed earlier.
SeriesPage::SeriesPage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                       SeriesStore& store, GraphChartData& graph, UserReport& report,
                       QWidget* parent)
    : QWidget(parent), m_store(store), m_graph(graph), m_report(report),
      m_series(mat, stopwatch, wait, settings, store, m_table, *this, report)
{
    setObjectName(QStringLiteral("TabSheetSerie"));
    m_table.setColumnCount(SeriesTableColumns);
    m_table.setRowCount(1);

    m_model = new StringGridModel(m_table, this);
    // A doubtful value is shown with "≈" and explained in its tooltip; the
    // table's texts, which the files take, stay as they are.
    m_model->cellNote = [this, &settings](int column, int row) {
        // Settings are captured by reference and read at each call, so a changed limit counts as
        // soon as the notes are asked for again. They must outlive the model.
        return SeriesCellNote(m_store, column, row, settings);
    };
    m_grid = new StringGridView(this);
    m_grid->setObjectName(QStringLiteral("StringGridSerie"));
    m_grid->setAccessibleName(tr("Serientabelle"));
    m_grid->setGridModel(m_model);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuSerie"));
    m_save = m_popup->addAction(tr("Werte speichern"), this, &SeriesPage::MenuItemSaveClick);
    m_save->setObjectName(QStringLiteral("MenuItemSave"));
    m_load = m_popup->addAction(tr("Werte laden"), this, &SeriesPage::MenuItemLoadClick);
    m_load->setObjectName(QStringLiteral("MenuItemLoad"));
    m_saveCsv = m_popup->addAction(tr("CSV speichern"), this, &SeriesPage::MenuItemSaveCSVClick);
    m_saveCsv->setObjectName(QStringLiteral("MenuItemSaveCSV"));
    m_saveRaw =
        m_popup->addAction(tr("Rohdaten speichern"), this, &SeriesPage::MenuItemSaveRawClick);
    m_saveRaw->setObjectName(QStringLiteral("MenuItemSaveRaw"));
    // The disabled raw data item says why.
    m_popup->setToolTipsVisible(true);
    // For a scrolling view the position arrives in the viewport's coordinates, so the viewport has
    // to map it, not the grid.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // The file commands' keys work anywhere on the page while it is shown
    // (the actions belong to the page as well as to the menu).
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The raw data command has no key and stays in the menu only.
    addActions({m_save, m_load, m_saveCsv});
    // Shift+F10 opens the table's menu from the keyboard, at the current cell.
    m_menuKey = new QAction(this);
    m_menuKey->setObjectName(QStringLiteral("ActionSerieKontextmenue"));
    m_menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    connect(m_menuKey, &QAction::triggered, this, &SeriesPage::showTableMenuAtCurrentCell);
    addAction(m_menuKey);

    m_chart = new SeriesChartView(this);
    m_chart->setObjectName(QStringLiteral("ChartSerie"));
    m_chart->setAccessibleName(tr("Seriensprünge"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBarSerie"));
    m_progress->setAccessibleName(tr("Fortschritt der Serie"));
    m_progress->setTextVisible(false);
    m_progress->setMaximum(100);
    m_progress->setValue(0);

    m_panel = new ColourPanel(this);
    m_panel->setObjectName(QStringLiteral("PanelStart"));
    m_panel->setAccessibleName(tr("Mattenzustand"));
    // Two 4-px bevels would leave an 8 x 2 px spot of colour in this 24 x 18
    // panel; 2-px bevels keep the look and leave the state visible.
    m_panel->setBevels(ColourPanel::Bevel::Raised, ColourPanel::Bevel::Lowered, 2);
    m_panel->setColour(matPanelColour(MatPanelState::Idle));

    m_statusLabel = new QLabel(tr("Status:"), this);
    m_statusLabel->setObjectName(QStringLiteral("Label3"));

    m_status = new QLineEdit(tr("Status"), this);
    m_status->setObjectName(QStringLiteral("EditStatus"));
    m_status->setAccessibleName(tr("Status"));
    m_status->setReadOnly(true);
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::Base, QColor(128, 128, 128));
    statusPalette.setColor(QPalette::Text, QColor(255, 255, 0));
    m_status->setPalette(statusPalette);
    m_statusLabel->setBuddy(m_status);

    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(QStringLiteral("BitBtnStartSerie"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("BitBtnStopSerie"));
    m_reset = new QPushButton(tr("Reset"), this);
    m_reset->setObjectName(QStringLiteral("BitBtnResetSerie"));
    for (QPushButton* button : {m_start, m_stop, m_reset}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    // Comes after the buttons have their texts, as setting a text would drop the shortcut.
    assignPageKeys(m_start, m_stop, m_reset);
    m_owner = new QLabel(this);
    m_owner->setObjectName(QStringLiteral("LblSerieAthlet"));
    m_owner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The owner's text is shown as it stands, even if it contains characters that look like
    // markup.
    m_owner->setTextFormat(Qt::PlainText);
    connect(m_start, &QPushButton::clicked, this, &SeriesPage::BitBtnStartSerieClick);
    connect(m_stop, &QPushButton::clicked, this, &SeriesPage::BitBtnStopSerieClick);
    connect(m_reset, &QPushButton::clicked, this, &SeriesPage::BitBtnResetSerieClick);

    // The folder is looked up when the dialog opens, so it starts where the last file was chosen
    // or saved.
    chooseSaveFileName = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(window(), QString(), DialogFolder::current(), filter);
    };
    chooseOpenFileName = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(window(), QString(), DialogFolder::current(), filter);
    };
    askReplace = [this](const QString& path) { return askReplaceFile(this, path); };

    // Must stay last: it measures fonts and size hints of the children created above.
    layoutChildren();
}

SeriesPage::~SeriesPage()
{
    // The view and its model read the table, which goes before the children do.
    delete m_grid;
    // The grid goes first because it still refers to the model. Deleting a child also takes it off
    // its parent's list, so QWidget does not delete either one again.
    delete m_model;
}

// Runs once, from the constructor, and works from left to right: the texts set the column width,
// the columns the grid, the grid the chart's left edge, and that the page's width. A change to an
// early value therefore moves everything after it.
void SeriesPage::layoutChildren()
{
    // The designed arrangement, widened where the font needs more room than
    // the design's narrow font did.
    const QFontMetrics metrics = m_grid->fontMetrics();
    const int margin =
        2 * m_grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid) + 8;
    int columnWidth = DefaultColumnWidth;
    for (int column = 1; column < SeriesTableColumns; ++column)
        columnWidth =
            std::max(columnWidth, metrics.horizontalAdvance(seriesHeaderText(column)) + margin);
    // A column must also hold a value of this length, even where its header is shorter.
    columnWidth =
        std::max(columnWidth, metrics.horizontalAdvance(QStringLiteral("000,000")) + margin);
    // The view counts its columns without the fixed one, so table column 1 is column 0 here and
    // there is one fewer to set.
    for (int column = 0; column < SeriesTableColumns - 1; ++column)
        m_grid->setColumnWidth(column, columnWidth);
    const int fixedWidth =
        std::max(FixedColumnWidth, metrics.horizontalAdvance(QStringLiteral("1000")) + 8);
    m_grid->setFixedColumnWidth(fixedWidth);
    const int scrollWidth =
        m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // Room for the fixed column and three others without sideways scrolling. With a frame of 1,
    // columns of 70, a fixed column of 30 and a scroll bar of 16 this is 2 + 30 + 210 + 16 + 1 =
    // 259; narrower sums are raised to 248.
    const int gridWidth =
        std::max(248, 2 * m_grid->frameWidth() + fixedWidth + 3 * columnWidth + scrollWidth + 1);

    const int left = 12;
    m_grid->setGeometry(left, 10, gridWidth, 240);
    m_progress->setGeometry(left, 256, gridWidth, 12);
    const int chartLeft = left + gridWidth + 16;
    // The chart gets at least 240 pixels. A grid of 248 puts it at 276 and keeps the page at 592,
    // leaving the chart 304; a grid of 330 puts it at 358 and widens the page to 610.
    const int pageWidth = std::max(PageWidth, chartLeft + 240 + 12);
    m_chart->setGeometry(chartLeft, 10, pageWidth - 12 - chartLeft, 252);

    m_panel->setGeometry(left, 276, 24, 18);
    const int labelLeft = 52;
    m_statusLabel->adjustSize();
    // Centres the label on y = 285, the middle of the coloured panel, which starts at 276 and is
    // 18 high.
    m_statusLabel->move(labelLeft, 285 - m_statusLabel->height() / 2);
    const int statusLeft = std::max(100, labelLeft + m_statusLabel->width() + 6);
    const QFontMetrics statusMetrics = m_status->fontMetrics();
    // Ends level with the grid's right edge unless a status text needs more. The loop tries the
    // texts in advance, so the field need not change its size during a series; a status added
    // later belongs in this list.
    int statusWidth = left + gridWidth - statusLeft;
    for (auto status :
         {Status::Waiting, Status::Started, Status::Ended, Status::Reset, Status::ReadFailed})
        statusWidth =
            std::max(statusWidth, statusMetrics.horizontalAdvance(seriesStatusText(status)) + 16);
    m_status->setGeometry(statusLeft, 273, statusWidth, 23);

    // Buttons 75 × 30 at 12, 100 and 185, as wide as their text needs.
    int buttonWidth = 75;
    for (QPushButton* button : {m_start, m_stop, m_reset})
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    // The designed step from button to button is 88. A width of 75 leaves a gap of 13 and gives
    // 12, 100 and 185; a width of 90 takes the minimum gap of 10 and gives 12, 112 and 209. The 3
    // subtracted for Reset keeps its designed place.
    const int gap = std::max(10, 88 - buttonWidth);
    m_start->setGeometry(left, 298, buttonWidth, 30);
    m_stop->setGeometry(left + buttonWidth + gap, 298, buttonWidth, 30);
    m_reset->setGeometry(left + 2 * (buttonWidth + gap) - 3, 298, buttonWidth, 30);
    const int ownerLeft = m_reset->geometry().right() + 16;
    // Takes what is left of the row: with buttons of 75 it starts at 275 and is 305 wide.
    m_owner->setGeometry(ownerLeft, 298, pageWidth - 12 - ownerLeft, 30);
    setMinimumSize(pageWidth, PageHeight);
}

void SeriesPage::showTableMenuAtCurrentCell()
{
    const QModelIndex current = m_grid->currentIndex();
    // Without a current cell the menu opens near the table's top left corner.
    const QPoint at = current.isValid() ? m_grid->visualRect(current).center() : QPoint(8, 8);
    m_grid->setFocus(Qt::ShortcutFocusReason);
    m_popup->popup(m_grid->viewport()->mapToGlobal(at));
}

void SeriesPage::uncertaintyLimitChanged()
{
    // The marks come from cellNote and not from the table's texts, so only the notes have to be
    // asked for anew.
    m_model->notesChanged();
}

void SeriesPage::showOwner(const QString& text)
{
    // Shortened to the label's present width, so the label must have its place by then. The full
    // text remains in the accessible name, and in the tooltip when something was cut.
    const QString shown = m_owner->fontMetrics().elidedText(text, Qt::ElideRight, m_owner->width());
    m_owner->setText(shown);
    m_owner->setToolTip(shown == text ? QString() : text);
    m_owner->setAccessibleName(text);
}

void SeriesPage::prepareTable()
{
    PrepareSeriesTable(m_table);
}

void SeriesPage::setSeriesStopRequested(bool requested)
{
    m_series.setStopRequested(requested);
}

bool SeriesPage::isMeasuring() const
{
    return m_series.isRunning();
}

void SeriesPage::requestStop()
{
    m_series.Stop();
}

void SeriesPage::BitBtnStartSerieClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    // Start() returns when the series is over, and the observer methods below are called in the
    // meantime. If it returns false, no measurementFinished follows.
    if (m_series.Start())
        emit measurementFinished();
}

void SeriesPage::BitBtnStopSerieClick()
{
    m_series.Stop();
}

void SeriesPage::BitBtnResetSerieClick()
{
    if (m_gate && m_gate->refuse(*this, m_report, true))
        return;
    // Also holds when no gate is set, since the check above is then skipped.
    if (m_series.isRunning())
        return;
    m_series.Reset();
    showOwner(QString());
    // Drops a kept record too, so raw data of the cleared series can no longer be saved.
    setRawSource(RawSource::Measured);
}

void SeriesPage::MenuItemSaveClick()
{
    saveAs(tr("ASCII-Werte (*.txt)"), QStringLiteral(".txt"),
           [this](const QString& path, QString* error) {
               return WriteValuesFile(m_table, path, error);
           });
}

// The writer is called before this method returns, so it may capture the caller's local variables
// by reference. A cancelled dialog or a declined replacement gives an empty path and ends the
// command without a message.
void SeriesPage::saveAs(const QString& filter, const QString& extension,
                        const std::function<bool(const QString&, QString*)>& write)
{
    const QString path = confirmedSavePath(chooseSaveFileName(filter), extension);
    if (path.isEmpty())
        return;
    // Remembered before writing, so the next dialog opens in this folder even if the write fails.
    DialogFolder::remember(path);
    BusyCursor busy;
    QString error;
    if (!write(path, &error)) {
        // The wait cursor must go before the message, or it would stay on while the user has to
        // answer it.
        busy.restore();
        m_report.error(error);
    }
}

QString SeriesPage::confirmedSavePath(const QString& chosen, const QString& extension) const
{
    if (chosen.isEmpty())
        return QString();
    // The leading :: selects the free function; without it the name would mean this method.
    return ::confirmedSavePath(chosen, extension, askReplace);
}

void SeriesPage::MenuItemLoadClick()
{
    // Replacing table and store under a running series would leave it
    // writing into a table it did not build.
    if (m_series.isRunning()) {
        m_report.message(tr("Während einer Serienmessung können keine Werte geladen werden."));
        return;
    }
    // The store is emptied only when a file is loaded: cancelling keeps the series.
    const QString path = chooseOpenFileName(tr("ASCII-Werte (*.txt)"));
    if (path.isEmpty())
        return;
    DialogFolder::remember(path);
    BusyCursor busy;
    QString error;
    // On failure the method ends here, so store, charts and raw data source still belong to the
    // earlier series.
    if (!ReadValuesFile(m_table, path, &error)) {
        busy.restore();
        m_report.error(error);
        return;
    }
    // The order matters: the store is filled from the table just read, and the charts from the
    // store. The signal comes last, when all of them agree.
    LoadSeriesFromTable(m_table, m_store);
    RefillSeriesCharts(m_store, *m_chart, m_graph);
    setRawSource(RawSource::ValuesFile);
    emit seriesLoaded();
}

void SeriesPage::MenuItemSaveCSVClick()
{
    saveAs(
        tr("CSV-Trennzeichen getrennt (*.csv)"), QStringLiteral(".csv"),
        [this](const QString& path, QString* error) { return WriteCsvFile(m_table, path, error); });
}

void SeriesPage::keptSeriesShown(const MatRecord& raw, qint64 firstContactNs)
{
    // Record and reference time are stored before the source changes to Kept, the one source for
    // which setRawSource leaves the record in place.
    m_keptRaw = raw;
    m_keptFirstContactNs = firstContactNs;
    setRawSource(RawSource::Kept);
}

void SeriesPage::setRawSource(RawSource source)
{
    m_rawSource = source;
    // The kept record serves one source only, so its memory is released as soon as another takes
    // over.
    if (source != RawSource::Kept)
        m_keptRaw = MatRecord{};
    const bool fromValuesFile = source == RawSource::ValuesFile;
    m_saveRaw->setEnabled(!fromValuesFile);
    m_saveRaw->setToolTip(fromValuesFile ? tr("Eine Wertedatei enthält keine Rohdaten.")
                                         : QString());
}

void SeriesPage::MenuItemSaveRawClick()
{
    // The menu item is disabled in this case, but the slot is public and can be called directly.
    // The item's tooltip then serves as the message.
    if (m_rawSource == RawSource::ValuesFile) {
        m_report.message(m_saveRaw->toolTip());
        return;
    }
    const bool kept = m_rawSource == RawSource::Kept;
    // Each source has its own test for being empty; a kept series may have come without raw
    // changes.
    if (kept ? m_keptRaw.changes.empty() : !m_series.hasRawChanges()) {
        m_report.message(tr("Es gibt noch keine Rohdaten: sie entstehen bei einer Serienmessung."));
        return;
    }
    // Taken now: the dialog's event loop could let a new series start meanwhile.
    const MatRecord raw = kept ? m_keptRaw : m_series.rawChanges();
    const qint64 referenceNs = kept ? m_keptFirstContactNs : m_series.firstContactNs();
    // Capturing the local copy by reference works because saveAs is finished with the writer when
    // it returns.
    saveAs(tr("CSV-Trennzeichen getrennt (*.csv)"), QStringLiteral(".csv"),
           [&raw, referenceNs](const QString& path, QString* error) {
               return WriteRawChangesFile(raw, referenceNs, path, error);
           });
}

void SeriesPage::panelStateChanged(MatPanelState state)
{
    m_panel->setColour(matPanelColour(state));
    // Sent after the panel has its colour, for listeners that show the state elsewhere.
    emit matStateShown(state);
}

void SeriesPage::setStatus(Status status)
{
    m_status->setText(seriesStatusText(status));
    // Waiting marks the beginning of a new series. The source is switched first, so that slots of
    // seriesStarted no longer find a kept record in use; seriesStatusShown follows for this status
    // as for the others.
    if (status == Status::Waiting) {
        setRawSource(RawSource::Measured);
        emit seriesStarted();
    }
    emit seriesStatusShown(status);
}

void SeriesPage::setProgressMaximum(int maximum)
{
    // A negative maximum becomes 0, for which QProgressBar shows a busy indicator instead of a
    // share.
    m_progress->setMaximum(std::max(0, maximum));
}

// QProgressBar ignores a value outside its range, so 101 of 100 would leave the bar at its
// previous position; clamped, it fills to 100. The maximum has to be set first, as it is the limit
// used here.
void SeriesPage::setProgressPosition(int position)
{
    // The last pass may end a fraction past the series time.
    m_progress->setValue(std::clamp(position, 0, m_progress->maximum()));
}

// Row 0 does not scroll, as nothing lies above it.
void SeriesPage::rowAdded(int row)
{
    // Keep the newest contact in sight while the series runs.
    if (row > 0)
        m_grid->scrollToBottom();
}

// Takes the charts from the store, by the same call that loading a file uses, so both ways show a
// series alike.
void SeriesPage::refillCharts()
{
    RefillSeriesCharts(m_store, *m_chart, m_graph);
}
