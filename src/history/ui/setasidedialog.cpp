/*
 * Lists the changes the club server has refused and lets the user send them again or discard one
 * for good. reload fills m_items and the table from the local database, with row n showing
 * m_items[n], and chosenIds uses that match to turn selected rows into ids. Both actions change
 * the database first and then call reload, so the list shows what is really left. The constructor
 * reads nothing, so reload has to be called before the dialog has content.
 */
#include "setasidedialog.h"

#include "setasidetexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// The database is held by reference and has to outlive the dialog. confirmDiscard and showError
// get message boxes as defaults here and can be replaced after construction.
SetAsideDialog::SetAsideDialog(HistoryDatabase& local, QWidget* parent)
    : QDialog(parent), m_local(local)
{
    setObjectName(QStringLiteral("FormZurueckgestellt"));
    setWindowTitle(tr("Zurückgestellte Messungen"));
    LabelHinweis = new QLabel(
        tr("Diese Änderungen hat der Vereinsserver abgelehnt. Sie bleiben auf diesem Rechner; "
           "„Erneut senden“ schickt die gewählten (ohne Wahl alle) noch einmal, z. B. nachdem "
           "ein Name geändert oder die Datenbank umgestellt wurde. „Verwerfen…“ nimmt die "
           "gewählte aus der Liste: Der Vereinsserver bekommt sie nie."));
    LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
    LabelHinweis->setWordWrap(true);
    // reload writes the four columns by number, in the order of the labels below.
    TabelleZurueckgestellt = new QTableWidget(0, 4);
    TabelleZurueckgestellt->setObjectName(QStringLiteral("TabelleZurueckgestellt"));
    TabelleZurueckgestellt->setAccessibleName(tr("Zurückgestellte Messungen"));
    TabelleZurueckgestellt->setHorizontalHeaderLabels(
        {tr("Datum"), tr("Art"), tr("Athlet"), tr("Grund")});
    TabelleZurueckgestellt->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabelleZurueckgestellt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabelleZurueckgestellt->verticalHeader()->hide();
    TabelleZurueckgestellt->horizontalHeader()->setStretchLastSection(true);
    BtnErneutSenden = new QPushButton(tr("Erneut senden"));
    BtnErneutSenden->setObjectName(QStringLiteral("BtnErneutSenden"));
    BtnErneutSenden->setAccessibleName(tr("Erneut senden"));
    BtnVerwerfen = new QPushButton(tr("Verwerfen…"));
    BtnVerwerfen->setObjectName(QStringLiteral("BtnVerwerfen"));
    BtnVerwerfen->setAccessibleName(tr("Verwerfen"));
    BtnVerwerfen->setToolTip(
        tr("Nimmt die gewählte Änderung aus der Liste; der Vereinsserver bekommt sie nie"));
    BtnSchliessen = new QPushButton(tr("Schließen"));
    BtnSchliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    BtnSchliessen->setAccessibleName(tr("Schließen"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnErneutSenden);
    buttons->addWidget(BtnVerwerfen);
    buttons->addStretch(1);
    buttons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHinweis);
    layout->addWidget(TabelleZurueckgestellt, 1);
    layout->addLayout(buttons);
    resize(760, 360);
    // No is the default answer, so a hasty Enter discards nothing.
    confirmDiscard = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    showError = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };
    connect(BtnErneutSenden, &QPushButton::clicked, this, &SetAsideDialog::BtnErneutSendenClick);
    connect(BtnVerwerfen, &QPushButton::clicked, this, &SetAsideDialog::BtnVerwerfenClick);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(TabelleZurueckgestellt, &QTableWidget::itemSelectionChanged, this,
            &SetAsideDialog::enableButtons);
}

// Reads the list again and keeps the choice by id, since row numbers may shift when entries come
// or go. A failed read leaves the table empty and returns false.
bool SetAsideDialog::reload()
{
    // Has to come before the rows are dropped and m_items is replaced, as it needs both.
    const QList<QUuid> chosen = chosenIds();
    const std::optional<QList<SetAsideMeasurement>> items = m_local.setAsideMeasurements();
    TabelleZurueckgestellt->setRowCount(0);
    m_items = items.value_or(QList<SetAsideMeasurement>{});
    TabelleZurueckgestellt->setRowCount(int(m_items.size()));
    for (int row = 0; row < m_items.size(); ++row) {
        const SetAsideMeasurement& item = m_items[row];
        auto* date = new QTableWidgetItem(
            item.startedUtc.isValid()
                ? QLocale().toString(item.startedUtc.toLocalTime(),
                                     QStringLiteral("dd.MM.yyyy HH:mm"))
                : tr("–"));
        date->setData(Qt::UserRole, item.id);
        TabelleZurueckgestellt->setItem(row, 0, date);
        // The cell has the short text and its tooltip the full description.
        auto* change = new QTableWidgetItem(SetAsideTexts::change(item));
        change->setToolTip(SetAsideTexts::description(item));
        TabelleZurueckgestellt->setItem(row, 1, change);
        TabelleZurueckgestellt->setItem(
            row, 2, new QTableWidgetItem(item.athleteName.isEmpty() ? tr("–") : item.athleteName));
        auto* reason = new QTableWidgetItem(item.reason);
        reason->setToolTip(item.reason);
        TabelleZurueckgestellt->setItem(row, 3, reason);
        // Select adds to the selection instead of replacing it, so several chosen rows are all
        // restored; Rows extends the one index to the whole row.
        if (chosen.contains(item.id))
            TabelleZurueckgestellt->selectionModel()->select(
                TabelleZurueckgestellt->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TabelleZurueckgestellt->resizeColumnsToContents();
    // Needed even if no selection signal came, because the resend button depends on m_items.
    enableButtons();
    return items.has_value();
}

QList<QUuid> SetAsideDialog::chosenIds() const
{
    QList<QUuid> ids;
    // A selection change can arrive while reload is exchanging rows and items, so a row beyond
    // m_items is skipped.
    for (const QModelIndex& index : TabelleZurueckgestellt->selectionModel()->selectedRows())
        if (index.row() < m_items.size())
            ids.append(m_items[index.row()].id);
    return ids;
}

void SetAsideDialog::enableButtons()
{
    // Needs no selection, because sending without a choice means sending the whole list.
    BtnErneutSenden->setEnabled(!m_items.isEmpty());
    // One at a time: the question names what is lost.
    BtnVerwerfen->setEnabled(chosenIds().size() == 1);
}

void SetAsideDialog::BtnErneutSendenClick()
{
    QList<QUuid> ids = chosenIds();
    // No choice stands for all: with three entries and none selected, three ids are sent.
    if (ids.isEmpty())
        for (const SetAsideMeasurement& item : std::as_const(m_items))
            ids.append(item.id);
    if (ids.isEmpty())
        return;
    // The signal goes out only when the database accepted the request, while the list is read
    // again in either case.
    if (m_local.sendAgain(ids))
        emit sentAgain();
    reload();
}

// Discards the one chosen change after a question that names it. The button is enabled for exactly
// one row, and the same condition is tested here for direct calls.
void SetAsideDialog::BtnVerwerfenClick()
{
    const QList<QUuid> chosen = chosenIds();
    if (chosen.size() != 1)
        return;
    // The id was taken from m_items by chosenIds just before, so the search finds it.
    const auto item =
        std::find_if(m_items.cbegin(), m_items.cend(),
                     [&](const SetAsideMeasurement& one) { return one.id == chosen[0]; });
    if (!confirmDiscard(SetAsideTexts::discardQuestion(*item)))
        return;
    // A copy, because reload replaces m_items and the id is still needed afterwards to look for
    // the entry.
    const SetAsideMeasurement discarding = *item;
    const bool done = m_local.discardSetAside(discarding.id);
    // Fetched before reload, whose own access to the same database could change the last error.
    const QString error = m_local.lastError();
    if (done)
        emit discarded();
    // Runs before the check below, which has to look at the fresh list: an entry still there after
    // a failure is reported, one that is gone is not.
    reload();
    // Sent or replaced by a newer edit meanwhile, it has left the list anyway.
    if (!done && std::any_of(m_items.cbegin(), m_items.cend(), [&](const SetAsideMeasurement& one) {
            return one.id == discarding.id;
        }))
        showError(error);
}
