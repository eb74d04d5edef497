#include "setasidedialog.h"

#include "historydatabase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString kindText(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::SingleJump:
        return SetAsideDialog::tr("Einzelsprung");
    case MeasurementKind::Contact:
        return SetAsideDialog::tr("Kontakt");
    case MeasurementKind::Series:
        return SetAsideDialog::tr("Serie");
    }
    return QString();
}

// What a set-aside change is: a measurement's kind, or what was done.
QString changeText(const SetAsideMeasurement& item)
{
    switch (item.operation) {
    case OperationKind::NewMeasurement:
        return kindText(item.kind);
    case OperationKind::SaveAthlete:
        return SetAsideDialog::tr("Athlet gespeichert"); // new or edited
    case OperationKind::AddAthlete:
        return SetAsideDialog::tr("Athlet angelegt");
    case OperationKind::DeleteMeasurement:
        return SetAsideDialog::tr("Messung gelöscht");
    case OperationKind::DeleteAthlete:
        return SetAsideDialog::tr("Athlet gelöscht");
    case OperationKind::MergeAthletes:
        return SetAsideDialog::tr("Athleten zusammengeführt");
    case OperationKind::UpdateMeasurement:
        return SetAsideDialog::tr("Messung korrigiert");
    }
    return QString();
}

} // namespace

SetAsideDialog::SetAsideDialog(HistoryDatabase& local, QWidget* parent)
    : QDialog(parent), m_local(local)
{
    setObjectName(QStringLiteral("FormZurueckgestellt"));
    setWindowTitle(tr("Zurückgestellte Messungen"));
    LabelHinweis = new QLabel(tr("Diese Messungen hat der Vereinsserver abgelehnt. Sie bleiben "
                                 "auf diesem Rechner; „Erneut senden“ schickt die gewählten "
                                 "(ohne Wahl alle) noch einmal, z. B. nachdem ein Name geändert "
                                 "oder die Datenbank umgestellt wurde."));
    LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
    LabelHinweis->setWordWrap(true);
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
    BtnSchliessen = new QPushButton(tr("Schließen"));
    BtnSchliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    BtnSchliessen->setAccessibleName(tr("Schließen"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnErneutSenden);
    buttons->addStretch(1);
    buttons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHinweis);
    layout->addWidget(TabelleZurueckgestellt, 1);
    layout->addLayout(buttons);
    resize(760, 360);
    connect(BtnErneutSenden, &QPushButton::clicked, this, &SetAsideDialog::BtnErneutSendenClick);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

bool SetAsideDialog::reload()
{
    const std::optional<QList<SetAsideMeasurement>> items = m_local.setAsideMeasurements();
    TabelleZurueckgestellt->setRowCount(0);
    if (!items)
        return false;
    TabelleZurueckgestellt->setRowCount(int(items->size()));
    for (int row = 0; row < items->size(); ++row) {
        const SetAsideMeasurement& item = (*items)[row];
        auto* date = new QTableWidgetItem(
            item.startedUtc.isValid()
                ? QLocale().toString(item.startedUtc.toLocalTime(),
                                     QStringLiteral("dd.MM.yyyy HH:mm"))
                : tr("–"));
        date->setData(Qt::UserRole, item.id);
        TabelleZurueckgestellt->setItem(row, 0, date);
        TabelleZurueckgestellt->setItem(row, 1, new QTableWidgetItem(changeText(item)));
        TabelleZurueckgestellt->setItem(
            row, 2, new QTableWidgetItem(item.athleteName.isEmpty() ? tr("–") : item.athleteName));
        auto* reason = new QTableWidgetItem(item.reason);
        reason->setToolTip(item.reason);
        TabelleZurueckgestellt->setItem(row, 3, reason);
    }
    TabelleZurueckgestellt->resizeColumnsToContents();
    BtnErneutSenden->setEnabled(!items->isEmpty());
    return true;
}

void SetAsideDialog::BtnErneutSendenClick()
{
    QList<QUuid> ids;
    const QModelIndexList chosen = TabelleZurueckgestellt->selectionModel()->selectedRows();
    for (int row = 0; row < TabelleZurueckgestellt->rowCount(); ++row) {
        const bool wanted = chosen.isEmpty() || std::any_of(chosen.begin(), chosen.end(),
                                                            [row](const QModelIndex& index) {
                                                                return index.row() == row;
                                                            });
        if (wanted)
            ids.append(TabelleZurueckgestellt->item(row, 0)->data(Qt::UserRole).toUuid());
    }
    if (ids.isEmpty())
        return;
    if (m_local.sendAgain(ids))
        emit sentAgain();
    reload();
}
