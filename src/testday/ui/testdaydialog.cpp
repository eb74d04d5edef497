/*
 * Lets the user edit a test day's plan on a working set of widgets and hands back a new plan on
 * request. The constructor fills the widgets from the given plan; from then on they alone hold the
 * edits, with the list's row order standing for the order of the athletes. Nothing is written back
 * on OK: the caller reads plan() after the dialog was accepted and drops the dialog otherwise.
 */
#include "testdaydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TestDayDialog::TestDayDialog(const QList<Athlete>& athletes, const TestDayPlan& plan,
                             QWidget* parent)
    : QDialog(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("FormTesttag"));
    setWindowTitle(tr("Testtag"));

    auto* athletesBox = new QGroupBox(tr("Athleten des Tages"), this);
    athletesBox->setObjectName(QStringLiteral("GroupBoxTagesAthleten"));
    athleteList = new QListWidget(athletesBox);
    athleteList->setObjectName(QStringLiteral("ListTagesAthleten"));
    athleteList->setAccessibleName(tr("Athleten des Tages"));
    athleteList->setToolTip(tr("Anhaken, wer heute testet; die Reihenfolge mit „Nach oben“ und "
                               "„Nach unten“ oder durch Ziehen"));
    athleteList->setDragDropMode(QAbstractItemView::InternalMove);
    // The athletes of the day first, in their order; then the others.
    QList<Athlete> ordered;
    // The outer loop runs over the plan's ids, so the list takes the plan's order and not that of
    // the athletes passed in. An id without a matching athlete gets no row and is therefore
    // missing from the plan read back later.
    for (const QUuid& id : plan.athletes)
        for (const Athlete& athlete : athletes)
            if (athlete.id == id)
                ordered << athlete;
    for (const Athlete& athlete : athletes)
        if (!plan.athletes.contains(athlete.id))
            ordered << athlete;
    for (const Athlete& athlete : ordered) {
        auto* item = new QListWidgetItem(athlete.name, athleteList);
        // The id travels with the item when it is moved or dragged, so plan() needs neither the
        // name nor the original position.
        item->setData(Qt::UserRole, athlete.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(plan.athletes.contains(athlete.id) ? Qt::Checked : Qt::Unchecked);
    }
    up = new QPushButton(tr("Nach &oben"), athletesBox);
    up->setObjectName(QStringLiteral("BtnNachOben"));
    up->setAccessibleName(tr("Nach oben"));
    down = new QPushButton(tr("Nach &unten"), athletesBox);
    down->setObjectName(QStringLiteral("BtnNachUnten"));
    down->setAccessibleName(tr("Nach unten"));
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addWidget(up);
    moveButtons->addWidget(down);
    moveButtons->addStretch();
    auto* athletesLayout = new QHBoxLayout(athletesBox);
    athletesLayout->addWidget(athleteList);
    athletesLayout->addLayout(moveButtons);

    auto* triesBox = new QGroupBox(tr("Versuche je Sprungart"), this);
    triesBox->setObjectName(QStringLiteral("GroupBoxVersuche"));
    auto* triesLayout = new QFormLayout(triesBox);
    for (TestDayKind kind : AllTestDayKinds()) {
        auto* spin = new QSpinBox(triesBox);
        spin->setObjectName(QStringLiteral("SpinVersuche%1").arg(int(kind)));
        spin->setRange(1, 20);
        // The range set before clamps the value: a plan with 25 tries shows 20 here, and plan()
        // then returns 20.
        spin->setValue(plan.triesOf(kind));
        // The names are looked up in the context "TestDayPlan", not in this dialog's own, so tr()
        // would not find their translations.
        const QString name = QCoreApplication::translate("TestDayPlan", TestDayKindName(kind));
        spin->setAccessibleName(tr("Versuche %1").arg(name));
        triesLayout->addRow(name, spin);
        tries.insert(kind, spin);
    }

    order = new QComboBox(this);
    order->setObjectName(QStringLiteral("ComboReihenfolge"));
    order->setAccessibleName(tr("Reihenfolge"));
    // Each entry carries its enum value as data, which plan() reads back. The tooltips and the
    // current index below go by position, so they must change along with the order of these two
    // entries.
    order->addItem(tr("reihum"), int(TestDayOrder::RoundRobin));
    order->addItem(tr("nacheinander"), int(TestDayOrder::OneAfterAnother));
    order->setItemData(0, tr("Jeder Athlet einen Versuch, dann der nächste"), Qt::ToolTipRole);
    order->setItemData(1, tr("Alle Versuche eines Athleten, dann der nächste"), Qt::ToolTipRole);
    order->setCurrentIndex(plan.order == TestDayOrder::RoundRobin ? 0 : 1);
    chooseNext = new QCheckBox(tr("Nächsten Athleten automatisch wählen"), this);
    chooseNext->setObjectName(QStringLiteral("CheckNaechsterAutomatisch"));
    chooseNext->setAccessibleName(tr("Nächsten Athleten automatisch wählen"));
    chooseNext->setChecked(plan.chooseNextAutomatically);
    auto* orderLayout = new QFormLayout;
    orderLayout->addRow(tr("Reihenfolge:"), order);
    orderLayout->addRow(chooseNext);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonsTesttag"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(triesBox);
    right->addLayout(orderLayout);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(athletesBox, 1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    athleteList->setFocus();
    if (athleteList->count() > 0)
        athleteList->setCurrentRow(0);
}

// Moves the current athlete by `step` rows and keeps it current, so repeated clicks carry the same
// athlete on. Without a current row, or at either end of the list, nothing happens.
void TestDayDialog::move(int step)
{
    const int row = athleteList->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= athleteList->count())
        return;
    // Taking the item out first closes the gap, so `to` counts in the shortened list: in A B C D,
    // moving B down takes it from row 1, leaves A C D and inserts at 2, giving A C B D. The list
    // gives up the item here and owns it again after the insertion, its tick and id unchanged.
    QListWidgetItem* item = athleteList->takeItem(row);
    athleteList->insertItem(to, item);
    athleteList->setCurrentRow(to);
}

// Starts from the plan as given, so whatever has no widget here is kept, and then replaces the
// parts the dialog edits. It changes nothing in the dialog and can be called repeatedly.
TestDayPlan TestDayDialog::plan() const
{
    TestDayPlan result = m_plan;
    result.athletes.clear();
    // Rows are read from top to bottom, so moves by button and by dragging both count. Athletes
    // without a tick are left out, and their place in the list is not kept.
    for (int row = 0; row < athleteList->count(); ++row) {
        const QListWidgetItem* item = athleteList->item(row);
        if (item->checkState() == Qt::Checked)
            result.athletes << item->data(Qt::UserRole).toUuid();
    }
    // One who left the day no longer sits out of it.
    for (auto it = result.skipped.begin(); it != result.skipped.end();)
        it = result.athletes.contains(*it) ? std::next(it) : result.skipped.erase(it);
    result.tries.clear();
    for (auto it = tries.cbegin(); it != tries.cend(); ++it)
        result.tries.insert(it.key(), it.value()->value());
    result.order = TestDayOrder(order->currentData().toInt());
    result.chooseNextAutomatically = chooseNext->isChecked();
    return result;
}
