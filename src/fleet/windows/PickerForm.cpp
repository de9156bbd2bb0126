/*
 * Gives the fleet's pickers their common window and the path from a row to a result. LoadData
 * fills the list from the subclass's ReadRows; the button, a row's activation and Enter all lead
 * to SelectBtnClick, which passes the id and plain text to the subclass's Choose. Choose decides
 * by its result whether the window closes.
 */
#include "fleet/windows/PickerForm.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TFleetPickerForm::TFleetPickerForm(AppContext& ctx, const QString& caption, const QString& label, bool hiding)
    : TChildForm(ctx)
{
    setWindowTitle(caption);
    auto* col = new QVBoxLayout(this);
    Label = new QLabel(label, this);
    Label->setObjectName(QStringLiteral("Label"));
    col->addWidget(Label);
    List = new ui::TSearchGrid(this);
    List->setHtmlText(true);
    List->setHidingSearch(hiding);
    ui::LimitToFormat(List->SearchEdit, 60);
    List->SearchEdit->setPlaceholderText(QStringLiteral("Найти"));
    col->addWidget(List, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    row->addWidget(SelectBtn);
    row->addWidget(CancelBtn);
    col->addLayout(row);
    m_buttons = row;
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard(this, &TFleetPickerForm::SelectBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(List, &ui::TSearchGrid::rowActivated, this, ui::Guard([this](int) { SelectBtnClick(); }));
    ui::SetDesignedSize(this, {360, 420});
    ui::KeepFrameAround(this);
}

void TFleetPickerForm::LoadData()
{
    // Emptied first because ReadRows only inserts: texts of rows that are gone would otherwise
    // stay behind.
    Texts.clear();
    List->setRows(ReadRows());
}

int TFleetPickerForm::ChosenId() const
{
    const int row = List->Grid->currentRow();
    // A row can stay current while the search hides it, so both cases give 0, which callers take
    // as nothing chosen. Ids of real rows must therefore not be 0.
    if (row < 0 || List->Grid->isRowHidden(row))
        return 0;
    return List->currentId();
}

void TFleetPickerForm::SelectBtnClick()
{
    const int id = ChosenId();
    if (id == 0)
        return;
    // Texts comes first; the list's own plain text serves only when the subclass stored none for
    // this id.
    const QString text = Texts.value(id, List->currentPlainText());
    // Stays false if Choose throws inside the guard, so a failed choice leaves the picker open.
    bool close = false;
    ui::RunGuarded([&] { close = Choose(id, text); });
    if (close)
        CloseWindow();
}

void TFleetPickerForm::HandOver(int slot, const QString& value)
{
    ctx().exchange().Put(Wnd, slot, value);
}

bool TFleetPickerForm::Refused(const Refusal& r)
{
    if (!r)
        return false;
    // The refusal is shown here, so callers only have to stop or keep the window open.
    ShowInformation(r.title, r.html);
    return true;
}

void TFleetPickerForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        if (!HelpPage.isEmpty())
            OpenHelpPage(ctx(), HelpPage);
        // F1 is consumed even when no help page is set.
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SelectBtnClick();
        return;
    default:
        TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv
