/*
 * Binds a driver to a main vehicle (Mode 1) or a trailer to a vehicle (Mode 2) with one picker
 * window. The two openers fill Mode and the ids in their prepare step, because the reading of the
 * rows, the choice and the current binding all branch on them. Choosing a row and "Без привязки"
 * end in the same store calls, the latter with -1 for the vehicle, and a refused call leaves the
 * window open. T_ID changes its meaning with Mode: the driver's main vehicle in Mode 1, the
 * trailer itself in Mode 2.
 */
#include "fleet/windows/JoinTransportUnit.h"

#include "fleet/Bindings.h"
#include "fleet/Trailers.h"
#include "fleet/windows/AdditionalUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TJoinTransportForm::TJoinTransportForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Привязать к транспорту"), QStringLiteral("Выберите транспорт (основная привязка):"),
                       false)
{
    SelectBtn->setText(QStringLiteral("Привязать"));
    NoJoinBtn = new QPushButton(QStringLiteral("Без привязки"), this);
    NoJoinBtn->setObjectName(QStringLiteral("NoJoinBtn"));
    NoJoinBtn->setAutoDefault(false);
    // The place is taken from CancelBtn's index, so the order becomes "Привязать", "Без привязки",
    // "Отмена" whatever stands before them in the row.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(CancelBtn), NoJoinBtn);

    auto* head = new QWidget(this);
    auto* grid = new QGridLayout(head);
    grid->setContentsMargins(0, 0, 0, 0);
    CurrentCaption = new QLabel(QStringLiteral("Основная текущая привязка:"), head);
    CurrentValueLabel = new QLabel(QStringLiteral("(нет)"), head);
    CurrentValueLabel->setObjectName(QStringLiteral("CurrentValueLabel"));
    // Vehicle texts are data: without the plain format QLabel would guess, and could render a text
    // that looks like HTML as markup.
    CurrentValueLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(CurrentCaption, 0, 0);
    grid->addWidget(CurrentValueLabel, 0, 1);
    AdditionalRow = new QWidget(head);
    auto* further = new QHBoxLayout(AdditionalRow);
    further->setContentsMargins(0, 0, 0, 0);
    further->addWidget(new QLabel(QStringLiteral("Дополнительные привязки:"), AdditionalRow));
    AddValueLabel = new QLabel(QStringLiteral("(нет)"), AdditionalRow);
    AddValueLabel->setObjectName(QStringLiteral("AddValueLabel"));
    AddValueLabel->setTextFormat(Qt::PlainText);
    AddValueLabel->setWordWrap(true);
    // QLabel has no double-click signal, so the form watches the label's events and opens the
    // further vehicles from eventFilter.
    AddValueLabel->installEventFilter(this);
    further->addWidget(AddValueLabel, 1);
    AddValueEditBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), AdditionalRow);
    AddValueEditBtn->setObjectName(QStringLiteral("AddValueEditBtn"));
    further->addWidget(AddValueEditBtn);
    grid->addWidget(AdditionalRow, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The base constructor gives the form a QVBoxLayout; index 0 puts the current binding above
    // the caption and the list.
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertWidget(0, head);

    connect(NoJoinBtn, &QPushButton::clicked, this, ui::Guard([this] { NoJoinBtnClick(); }));
    connect(AddValueEditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { AddValueEditBtnClick(); }));
    // The further vehicles changed in their window.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // For "Привязки" the id of the change is compared with the driver, so changes for other
        // drivers are passed over. In Mode 2 the row of further vehicles is hidden and needs no
        // refresh.
        if (Mode == 1 && c.table == u"Привязки" && c.id == D_ID)
            ui::RunGuarded([this] {
                // Both are read again, since the label and the offered rows come from separate
                // queries. ReadCurrent is not repeated here, so T_ID and the main vehicle's label
                // keep what they had.
                GetAdditional();
                LoadData();
            });
    });
    DependentWindows = {QStringLiteral("AdditionalForm")};
    HelpPage = QStringLiteral("ispolniteli.html");
}

TJoinTransportForm* TJoinTransportForm::OpenForDriver(TChildWindowHost& host, int driverId, const QString& curName,
                                                      const QString& baseName)
{
    return OpenChildWindow<TJoinTransportForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Привязать к транспорту: ") + curName},
        {.prepare =
             [&](TJoinTransportForm& w) {
                 // Mode and D_ID must be set before ReadCurrent, which picks its store by the one
                 // and looks up by the other. It also fills T_ID, which the load step then passes
                 // to MainOffer.
                 w.Mode = 1;
                 w.D_ID = driverId;
                 w.CurName = curName;
                 w.ReadCurrent();
                 // Hiding the buttons does more than tidy the window: Choose and the click
                 // handlers test this visibility, so Enter or a double click on a row changes
                 // nothing without the right.
                 const bool allowed = w.ctx().rights().ACCESS_EDITOR_DRV_EDIT;
                 w.SelectBtn->setVisible(allowed);
                 w.NoJoinBtn->setVisible(allowed);
                 w.AddValueEditBtn->setVisible(allowed);
             },
         .load =
             [](TJoinTransportForm& w) {
                 w.LoadData();
                 w.GetAdditional();
                 w.List->Grid->setFocus();
             }});
}

TJoinTransportForm* TJoinTransportForm::OpenForTrailer(TChildWindowHost& host, int trailerId, const QString& trailerText,
                                                       const QString& baseName)
{
    return OpenChildWindow<TJoinTransportForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Привязать к транспорту: ") + trailerText},
        {.prepare =
             [&](TJoinTransportForm& w) {
                 w.Mode = 2;
                 w.SingleJoin();
                 // Here T_ID is the key ReadCurrent searches by, so it has to be set first, the
                 // reverse of the driver's case, where ReadCurrent produces it.
                 w.T_ID = trailerId;
                 w.CurName = trailerText;
                 w.ReadCurrent();
                 // The trailer's own editing right decides here. The link for further vehicles
                 // needs no setting, as SingleJoin has hidden the whole row it sits in.
                 const bool allowed = w.ctx().rights().ACCESS_EDITOR_TLR_EDIT;
                 w.SelectBtn->setVisible(allowed);
                 w.NoJoinBtn->setVisible(allowed);
             },
         .load =
             [](TJoinTransportForm& w) {
                 w.LoadData();
                 w.List->Grid->setFocus();
             }});
}

void TJoinTransportForm::SingleJoin()
{
    CurrentCaption->setText(QStringLiteral("Текущая привязка:"));
    AdditionalRow->hide();
    Label->setText(QStringLiteral("Выберите транспорт:"));
}

void TJoinTransportForm::ReadCurrent()
{
    // Mode 1 writes T_ID as well as the label, with 0 for a driver without a main vehicle. Mode 2
    // changes only the label, because there T_ID names the trailer.
    if (Mode == 1) {
        const std::optional<VehicleRow> main = BindingStore(ctx()).MainVehicle(D_ID);
        T_ID = main ? main->ID : 0;
        CurrentValueLabel->setText(main ? main->text() : QStringLiteral("(нет)"));
    } else {
        const std::optional<QString> vehicle = TrailerStore(ctx()).CurrentVehicle(T_ID);
        CurrentValueLabel->setText(vehicle.value_or(QStringLiteral("(нет)")));
    }
}

void TJoinTransportForm::GetAdditional()
{
    // Joined in the order the store gives them: two vehicles with the texts A and B show as "A;
    // B", and an empty list falls back to "(нет)".
    QStringList texts;
    for (const VehicleRow& v : BindingStore(ctx()).FurtherVehicles(D_ID))
        texts << v.text();
    AddValueLabel->setText(texts.isEmpty() ? QStringLiteral("(нет)") : texts.join(QStringLiteral("; ")));
}

QList<catalogue::Row> TJoinTransportForm::ReadRows()
{
    // A driver is offered what MainOffer gives for him and his current main vehicle; a trailer
    // gets the store's whole vehicle list.
    const QList<VehicleRow> vehicles = Mode == 1 ? BindingStore(ctx()).MainOffer(D_ID, T_ID) : VehicleStore(ctx()).List();
    QList<catalogue::Row> rows;
    for (const VehicleRow& v : vehicles) {
        // Texts keeps the unescaped text under the vehicle's id, while the row needs make and
        // number escaped because the list renders HTML.
        Texts.insert(v.ID, v.text());
        rows.append({v.ID, QStringLiteral("<b>") + v.Make.toHtmlEscaped() + QStringLiteral("</b> [") + v.Number.toHtmlEscaped() + u']',
                     false, {}, {}, {}});
    }
    return rows;
}

bool TJoinTransportForm::Choose(int id, const QString&)
{
    // Enter and a double click come here without the button, so its visibility is tested again.
    // isVisibleTo asks whether it is hidden within this form, so the answer does not depend on the
    // form itself being on screen.
    if (!SelectBtn->isVisibleTo(this))
        return false;
    // The fixed side of the binding comes first and the picked vehicle second. A refusal is shown
    // by Refused and turns into false, which keeps the picker open.
    const Refusal r = Mode == 1 ? BindingStore(ctx()).SetMainVehicle(D_ID, id) : TrailerStore(ctx()).Attach(T_ID, id, false);
    return !Refused(r);
}

void TJoinTransportForm::NoJoinBtnClick()
{
    if (!NoJoinBtn->isVisibleTo(this))
        return;
    ctx().CheckConnection();
    // "No vehicle" is written as -1 in both modes, unlike the 0 that T_ID holds for a driver
    // without a main vehicle.
    const Refusal r = Mode == 1 ? BindingStore(ctx()).SetMainVehicle(D_ID, -1) : TrailerStore(ctx()).Attach(T_ID, -1, false);
    if (!Refused(r))
        CloseWindow();
}

bool TJoinTransportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AddValueLabel && event->type() == QEvent::MouseButtonDblClick) {
        ui::RunGuarded([this] { AddValueEditBtnClick(); });
        // The double click is used up here; everything else goes on to the base class.
        return true;
    }
    return TFleetPickerForm::eventFilter(watched, event);
}

void TJoinTransportForm::AddValueEditBtnClick()
{
    // The label's double click arrives even when the link is hidden for want of rights, so the
    // check belongs here and not only on the link.
    if (Mode != 1 || !AddValueEditBtn->isVisibleTo(this))
        return;
    AddValueEditBtn->setEnabled(false);
    // The destructor enables the link again on every way out, including an exception from Open;
    // until then a second click cannot start another opening.
    struct Enable {
        QWidget* b;
        ~Enable() { b->setEnabled(true); }
    } enable{AddValueEditBtn};
    TAdditionalForm::Open(*host(), D_ID, T_ID, CurName);
}

}  // namespace kv
