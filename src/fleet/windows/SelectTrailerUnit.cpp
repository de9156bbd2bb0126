/*
 * Picks a trailer, or none, in one of two ways. In Mode 2 the choice is written to the store at
 * once for the vehicle Auto_ID, and a refusal keeps the window open; in any other mode the result
 * goes as text into slot 26 of the opener. Open sets mode, target and vehicle before the list is
 * loaded.
 */
#include "fleet/windows/SelectTrailerUnit.h"

#include "fleet/Trailers.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

TSelectTrailerForm::TSelectTrailerForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Выбор прицепа"), QStringLiteral("Выберите прицеп:"), true)
{
    NoTrailerBtn = new QPushButton(QStringLiteral("Без прицепа"), this);
    NoTrailerBtn->setObjectName(QStringLiteral("NoTrailerBtn"));
    NoTrailerBtn->setAutoDefault(false);
    // Stands between "Выбрать" and "Отмена", as CancelBtn's index is looked up at this point.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(CancelBtn), NoTrailerBtn);
    connect(NoTrailerBtn, &QPushButton::clicked, this, ui::Guard([this] { NoTrailerBtnClick(); }));
    HelpPage = QStringLiteral("sozdanie_zakaza.html");
}

TSelectTrailerForm* TSelectTrailerForm::Open(TChildWindowHost& host, const OpenRequest& r)
{
    return OpenChildWindow<TSelectTrailerForm>(host, {.name = r.baseName},
                                               {.prepare =
                                                    [&](TSelectTrailerForm& w) {
                                                        w.Mode = r.mode;
                                                        w.Wnd = r.wnd;
                                                        w.Auto_ID = r.autoId;
                                                        w.VehicleCreatedHere = r.vehicleCreatedHere;
                                                    },
                                                .load =
                                                    [](TSelectTrailerForm& w) {
                                                        w.LoadData();
                                                        w.List->Grid->setFocus();
                                                    }});
}

QList<catalogue::Row> TSelectTrailerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    for (const TrailerRow& t : TrailerStore(ctx()).List()) {
        // This plain text is what reaches slot 26 later; the row below carries the escaped HTML
        // form for display.
        Texts.insert(t.ID, t.text());
        rows.append({t.ID, QStringLiteral("<b>") + t.Make.toHtmlEscaped() + QStringLiteral("</b> [") + t.Number.toHtmlEscaped() + u']',
                     false, {}, {}, {}});
    }
    return rows;
}

bool TSelectTrailerForm::Choose(int id, const QString& plainText)
{
    // The trailer is the first argument and the vehicle the second, so the picked id leads here.
    if (Mode == 2)
        return !Refused(TrailerStore(ctx()).Attach(id, Auto_ID, true, VehicleCreatedHere));
    HandOver(26, plainText);
    return true;
}

void TSelectTrailerForm::NoTrailerBtnClick()
{
    if (Mode == 2) {
        // Returning early leaves the window open after a refusal, which Refused has already shown.
        if (Refused(TrailerStore(ctx()).Release(Auto_ID, VehicleCreatedHere)))
            return;
    } else {
        // A fixed word instead of a trailer's text tells the opener that "no trailer" was chosen,
        // which differs from cancelling, where nothing is written.
        HandOver(26, QStringLiteral("_no_"));
    }
    CloseWindow();
}

}  // namespace kv
