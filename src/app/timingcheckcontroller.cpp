/*
 * Opens the timing check window, follows its start and end signals, and stores the result of a
 * finished run in the local history. open() passes the gate and the search for a mat before the
 * window appears; from then on the window's signals drive the wire bridging and keep().
 * latestForReport() later reads back what keep() stored, found by the adapter's serial number.
 * Both need the history to be open.
 */
#include "timingcheckcontroller.h"

#include "fileversion.h"
#include "historycontroller.h"
#include "mataccess.h"
#include "measurementgate.h"
#include "timingcheckwindow.h"
#include "userreport.h"

TimingCheckController::TimingCheckController(MatAccess& mat, HistoryController& history,
                                             UserReport& report, QWidget* window)
    : QObject(window), m_mat(mat), m_history(history), m_report(report),
      m_window(new TimingCheckWindow(mat, window))
{
    // Set before exec(), so that Qt blocks the parent window rather than the whole application.
    m_window->setWindowModality(Qt::WindowModal);
    // bridgeWires is looked up when the signal arrives, so it may be set after construction.
    connect(m_window, &TimingCheckWindow::checkStarting, this, [this] {
        if (bridgeWires)
            bridgeWires(true);
    });
    connect(m_window, &TimingCheckWindow::checkEnded, this, [this](TimingCheckRun::State state) {
        if (bridgeWires)
            bridgeWires(false);
        // Stored before checkEnded() is emitted, so whoever handles that signal already finds the
        // new certificate in the history.
        keep(state);
        emit checkEnded();
    });
}

TimingCheckController::~TimingCheckController() = default;

bool TimingCheckController::isMeasuring() const
{
    // An open window alone does not count as a measurement; only a check in progress does.
    return m_window->checking();
}

void TimingCheckController::requestStop()
{
    m_window->cancelCheck();
}

TimingCheckReading TimingCheckController::reading() const
{
    return TimingCheckReading{m_mat.sampledInAdapter(),
                              m_mat.sampledInAdapter() ? m_mat.sampling().rateHz : 0};
}

void TimingCheckController::open(const MeasurementGate& gate)
{
    // The gate is asked first, so no mat is searched for while a measurement runs.
    if (gate.refuse(*this, m_report))
        return;
    // A mat plugged in since the start, or again after it was pulled out.
    m_mat.findMatIfMissing();
    if (!m_mat.MatFound()) {
        m_report.message(
            QCoreApplication::translate("TFormMain", "FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    // Handed over before exec(), which returns only when the window is closed.
    m_window->setReading(reading());
    m_window->exec();
}

TimingCertificate TimingCheckController::certificateOf(const TimingFigures& figures,
                                                       const TimingCheckReading& reading,
                                                       const QString& serial,
                                                       const QString& chipType)
{
    TimingCertificate certificate;
    // Each call makes a new id and takes the current time, so the same figures passed twice give
    // two distinct certificates, dated when they were made rather than when the run began.
    certificate.id = QUuid::createUuid();
    certificate.checkedUtc = QDateTime::currentDateTimeUtc();
    certificate.adapterSerial = serial;
    certificate.chipType = chipType;
    certificate.inAdapter = reading.inAdapter;
    certificate.rateHz = reading.rateHz;
    certificate.resolutionNs = figures.resolutionNs;
    certificate.commanded = figures.commanded;
    certificate.missed = figures.missed;
    certificate.extra = figures.extra;
    certificate.medianDelayNs = figures.medianDelayNs;
    certificate.p99SpreadNs = figures.p99SpreadNs;
    certificate.maxSpreadNs = figures.maxSpreadNs;
    certificate.programVersion = FileVersionText(QStringLiteral("Plenvik.exe"));
    return certificate;
}

void TimingCheckController::keep(TimingCheckRun::State state)
{
    // Runs that were cancelled or failed leave no certificate.
    if (state != TimingCheckRun::State::Finished || !m_window->run())
        return;
    const TimingCertificate certificate = certificateOf(
        m_window->run()->analysis().figures, reading(), m_mat.matSerial(), m_mat.matChipType());
    QString error;
    // The connection is used only if the history is open. If it is not, `error` stays empty and
    // the message names the closed history as the reason.
    if (!m_history.local().isOpen() ||
        !TimingCertificates::add(m_history.local().connection(), certificate, &error))
        m_report.error(tr("Das Ergebnis der Prüfung konnte nicht im Verlauf gespeichert werden. %1")
                           .arg(error.isEmpty() ? tr("Der Verlauf ist nicht geöffnet.") : error));
}

std::optional<SeriesReportInput::TimingCheck> TimingCheckController::latestForReport()
{
    const QString serial = m_mat.matSerial();
    if (serial.isEmpty() || !m_history.local().isOpen())
        return std::nullopt;
    // A check that cannot be read is left out of the report, which is still made.
    const std::optional<TimingCertificate> latest =
        TimingCertificates::latestFor(m_history.local().connection(), serial);
    if (!latest)
        return std::nullopt;
    // Converted to local time before the date is taken: a check at 23:30 UTC on 1 March counts as
    // 2 March in Germany.
    return SeriesReportInput::TimingCheck{latest->checkedUtc.toLocalTime().date(),
                                          latest->p99SpreadNs};
}
