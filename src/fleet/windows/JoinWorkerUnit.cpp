/*
 * Sets or removes the performer a vehicle belongs to. The opener stores the vehicle and its
 * current performer before the rows are loaded, since the query for the rows takes the current
 * performer as its argument. A picked row and "Без привязки" both go through LinkPerformer, and
 * the window closes only when the store does not refuse.
 */
#include "fleet/windows/JoinWorkerUnit.h"

#include "fleet/Vehicles.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TJoinWorkerForm::TJoinWorkerForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Привязать к исполнителю"), QStringLiteral("Выберите исполнителя:"), false)
{
    SelectBtn->setText(QStringLiteral("Привязать"));
    NoJoinBtn = new QPushButton(QStringLiteral("Без привязки"), this);
    NoJoinBtn->setObjectName(QStringLiteral("NoJoinBtn"));
    NoJoinBtn->setAutoDefault(false);
    // Put directly before "Отмена", wherever that button stands in the row.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(CancelBtn), NoJoinBtn);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Текущая привязка:"), this));
    CurrentValueLabel = new QLabel(QStringLiteral("(нет)"), this);
    CurrentValueLabel->setObjectName(QStringLiteral("CurrentValueLabel"));
    CurrentValueLabel->setTextFormat(Qt::PlainText);
    current->addWidget(CurrentValueLabel, 1);
    // The base class lays the form out in a QVBoxLayout, so the current binding goes in at its
    // top, above the caption.
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertLayout(0, current);
    connect(NoJoinBtn, &QPushButton::clicked, this, ui::Guard([this] { NoJoinBtnClick(); }));
    HelpPage = QStringLiteral("ispolniteli.html");
}

TJoinWorkerForm* TJoinWorkerForm::Open(TChildWindowHost& host, int vehicleId, const QString& vehicleText,
                                       const QString& baseName)
{
    return OpenChildWindow<TJoinWorkerForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Привязать к исполнителю: ") + vehicleText},
        {.prepare =
             [&](TJoinWorkerForm& w) {
                 w.A_ID = vehicleId;
                 const std::optional<PerformerItem> current = VehicleStore(w.ctx()).CurrentPerformer(vehicleId);
                 // W_ID becomes 0 when the vehicle has no performer, and Performers then receives
                 // that 0. It must be set here, before LoadData runs in the load step.
                 w.W_ID = current ? current->ID : 0;
                 w.CurrentValueLabel->setText(current ? current->Name : QStringLiteral("(нет)"));
             },
         .load =
             [](TJoinWorkerForm& w) {
                 w.LoadData();
                 w.List->Grid->setFocus();
             }});
}

QList<catalogue::Row> TJoinWorkerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    for (const PerformerItem& p : VehicleStore(ctx()).Performers(W_ID)) {
        // The plain name is kept for the choice; the row gets an escaped copy because the list
        // renders HTML.
        Texts.insert(p.ID, p.Name);
        rows.append({p.ID, p.Name.toHtmlEscaped(), false, {}, {}, {}});
    }
    return rows;
}

bool TJoinWorkerForm::Choose(int id, const QString&)
{
    // A refusal has already been shown to the user when this returns false, and the picker stays
    // open for another choice.
    return !Refused(VehicleStore(ctx()).LinkPerformer(A_ID, id));
}

void TJoinWorkerForm::NoJoinBtnClick()
{
    // -1 in place of a performer's id removes the link. This path does not pass through
    // SelectBtnClick, so it closes the window itself.
    if (!Refused(VehicleStore(ctx()).LinkPerformer(A_ID, -1)))
        CloseWindow();
}

}  // namespace kv
