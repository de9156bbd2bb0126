/*
 * Lets the user choose one of the values known for a position and returns it through the OnPick
 * callback. LoadData reads the values that fit the position, the client and the two boxes into
 * m_values and shows them as numbered rows; selected turns the current row back into its value.
 * Choosing hands over that value, filling all adds the values of the order it came from, and both
 * then close the window. Hiding takes a value out of the search and reads the list again.
 */
#include "clients/windows/InfoBaseUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TInfoBaseForm::TInfoBaseForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Выбор информации"));
    auto* col = new QVBoxLayout(this);
    Route = new ui::TSearchGrid(this);
    Route->setObjectName(QStringLiteral("Route"));
    col->addWidget(Route, 1);
    auto* boxes = new QHBoxLayout;
    OnlyClientBase = new QCheckBox(QStringLiteral("только по клиенту"), this);
    UseArchive = new QCheckBox(QStringLiteral("включая архивные"), this);
    boxes->addWidget(OnlyClientBase);
    boxes->addWidget(UseArchive);
    boxes->addStretch(1);
    col->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    FillAllBtn = new QPushButton(QStringLiteral("Заполнить все"), this);
    HideBtn = new QPushButton(QStringLiteral("Скрыть"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(SelectBtn);
    buttons->addWidget(FillAllBtn);
    buttons->addWidget(HideBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    // The signal toggled also fires when code sets the box, so Open disables the box meanwhile and
    // this test skips the load; otherwise the list could be read twice on opening. UseArchive is
    // not set by Open and needs no such test.
    auto reload = [this] {
        if (OnlyClientBase->isEnabled())
            ui::RunGuarded([this] { LoadData(); });
    };
    connect(OnlyClientBase, &QCheckBox::toggled, this, reload);
    connect(UseArchive, &QCheckBox::toggled, this, ui::Guard([this] { LoadData(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(Route, &ui::TSearchGrid::rowActivated, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(FillAllBtn, &QPushButton::clicked, this, ui::Guard([this] { FillAllBtnClick(); }));
    connect(HideBtn, &QPushButton::clicked, this, ui::Guard([this] { HideBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TInfoBaseForm::CloseWindow));
    ui::SetDesignedSize(this, {529, 400});
}

TInfoBaseForm* TInfoBaseForm::Open(TChildWindowHost& host, const QString& baseName, int posId, int infoRow,
                                   int clientId, const QString& value, std::function<void(const InfoPick&)> onPick)
{
    return OpenChildWindow<TInfoBaseForm>(host, {.name = baseName},
                                          {.prepare =
                                               [&](TInfoBaseForm& w) {
                                                   // The position and the client have to be in place
                                                   // before LoadData below, since filter reads them
                                                   // from the form.
                                                   w.Pos_ID = posId;
                                                   w.InfoRow = infoRow;
                                                   w.C_ID = clientId;
                                                   w.OnPick = onPick;
                                                   // No reload while the box is set.
                                                   w.OnlyClientBase->setEnabled(false);
                                                   // Without a client the restriction makes no sense:
                                                   // the box is cleared and hidden, and the list covers
                                                   // all clients.
                                                   w.OnlyClientBase->setChecked(clientId != 0);
                                                   w.OnlyClientBase->setVisible(clientId != 0);
                                                   // Enabling the box again turns its reload on, so
                                                   // this has to come after setChecked.
                                                   w.OnlyClientBase->setEnabled(true);
                                                   w.LoadData();
                                               },
                                           .load =
                                               [value](TInfoBaseForm& w) {
                                                   w.Route->SearchEdit->setText(value);
                                                   w.Route->Grid->setFocus();
                                               }});
}

InfoValueFilter TInfoBaseForm::filter() const
{
    // The values go in by position and are read from the boxes at each call, so the list and the
    // later search for the source order use the same rules as long as the boxes do not change.
    return {Pos_ID, C_ID, OnlyClientBase->isChecked(), UseArchive->isChecked()};
}

void TInfoBaseForm::LoadData()
{
    m_values = m_store.Values(filter());
    QList<catalogue::Row> rows;
    // A row's id is its index plus one, so m_values[0] is row 1. The row shows the trimmed text,
    // while m_values keeps the text as read; both must be replaced together for the ids to stay
    // true.
    for (int i = 0; i < m_values.size(); ++i)
        rows.append({i + 1, m_values[i].trimmed(), false, {}, {}});
    Route->setRows(rows);
}

std::optional<QString> TInfoBaseForm::selected() const
{
    const int id = Route->currentId();
    // With three values the ids 1 to 3 pass, and id 3 leads to m_values[2]. Anything else,
    // including each id when the list is empty, counts as no choice.
    if (id < 1 || id > m_values.size())
        return std::nullopt;
    // The untrimmed text is returned, because the store is later asked for this very value by
    // SourceOrder and Hide.
    return m_values[id - 1];
}

void TInfoBaseForm::SelectBtnClick()
{
    const std::optional<QString> value = selected();
    if (!value)
        return;
    InfoPick pick;
    pick.InfoRow = InfoRow;
    pick.Value = *value;
    // Negative rows stand for contacts: -1 takes the loading telephone and any other negative row
    // the unloading one. Rows from 0 up need no telephone and skip the query.
    if (InfoRow < 0) {
        // The contact's telephone from the order the contact comes from.
        const int source = m_store.SourceOrder(filter(), pick.Value);
        pick.Phone = m_store.OrderValuesByCode(source).value(
            InfoRow == -1 ? QStringLiteral("$ПОГРУЗКА_ТЕЛ$") : QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"));
    }
    // Calling an empty std::function throws, so a window opened without a callback just closes.
    if (OnPick)
        OnPick(pick);
    // Closing comes last: if OnPick throws, this line is not reached and the window stays open.
    CloseWindow();
}

void TInfoBaseForm::FillAllBtnClick()
{
    const std::optional<QString> value = selected();
    if (!value)
        return;
    InfoPick pick;
    pick.InfoRow = InfoRow;
    pick.Value = *value;
    // The flag tells the receiver to use the whole set of values and not just Value.
    pick.FillAll = true;
    const int source = m_store.SourceOrder(filter(), pick.Value);
    // The same order is read twice, once as a plain set and once keyed by code, so that the
    // receiver can match its fields either way.
    pick.Values = m_store.OrderValues(source);
    pick.ValuesByCode = m_store.OrderValuesByCode(source);
    if (OnPick)
        OnPick(pick);
    CloseWindow();
}

void TInfoBaseForm::HideBtnClick()
{
    const std::optional<QString> value = selected();
    if (!value)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить значение из поиска?</b>")))
        return;
    // Only the position and the value are passed, so neither the client nor the archive box
    // narrows what is hidden.
    m_store.Hide(Pos_ID, *value);
    // Reading anew renumbers the rows, and an id taken before this call no longer points to the
    // same value.
    LoadData();
}

void TInfoBaseForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("sozdanie_zakaza.html"));
        // Key events are accepted unless ignored, so returning here ends the handling of F1, and
        // likewise of Escape below; other keys go to the base class.
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
