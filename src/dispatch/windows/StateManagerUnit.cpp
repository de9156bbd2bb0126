/*
 * Lists the order statuses and edits them: one window shows the list and a second one, the card,
 * creates or changes a single status. The list opens the card with itself as OwnerForm and with an
 * ID, where 0 means a status not stored yet. The card writes through OrderStateStore, then has the
 * owner reload and closes itself. The list removes statuses and switches the default one directly
 * in the store, and reloads after each such change.
 */
#include "dispatch/windows/StateManagerUnit.h"

#include "shell/ColorScheme.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The parent owns the button. The object name lets it be found among the parent's children.
QPushButton* stateButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// Only builds and connects; the rows come with LoadData, which Open calls.
TStateManagerForm::TStateManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Статусы заказов"));
    resize(460, 400);
    // The same name under which NewBtnClick and EditBtnClick open the card; the three must stay
    // equal.
    DependentWindows << QStringLiteral("StateEditForm");
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Статусы заказов в системе:"), this);
    left->addWidget(label);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // Column 0 holds the ID for SelectedID and is not shown; the user sees only the name in column
    // 1.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    label->setBuddy(Grid);
    left->addWidget(Grid, 1);
    root->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    NewBtn = stateButton(this, QStringLiteral("Создать"), "NewBtn");
    EditBtn = stateButton(this, QStringLiteral("Редактировать"), "EditBtn");
    DeleteBtn = stateButton(this, QStringLiteral("Удалить"), "DeleteBtn");
    right->addWidget(NewBtn);
    right->addWidget(EditBtn);
    right->addWidget(DeleteBtn);
    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QLabel(QStringLiteral("Использовать"), box), 0, Qt::AlignHCenter);
    auto* bold = new QLabel(QStringLiteral("<b>по умолчанию</b>"), box);
    boxLayout->addWidget(bold, 0, Qt::AlignHCenter);
    auto* onOff = new QHBoxLayout;
    OnBtn = stateButton(box, QStringLiteral("Вкл."), "OnBtn");
    OffBtn = stateButton(box, QStringLiteral("Откл."), "OffBtn");
    onOff->addWidget(OnBtn);
    onOff->addWidget(OffBtn);
    boxLayout->addLayout(onOff);
    right->addWidget(box);
    right->addStretch(1);
    CloseBtn = stateButton(this, QStringLiteral("Закрыть"), "CloseBtn");
    right->addWidget(CloseBtn);
    root->addLayout(right);

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateManagerForm::NewBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateManagerForm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateManagerForm::DeleteBtnClick));
    connect(OnBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateManagerForm::OnBtnClick));
    connect(OffBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateManagerForm::OffBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
}

// Rebuilds the rows from the store and puts the selection back on the same status, found by ID
// because its row may have changed. If that status is gone, no row is reselected. The default
// status is shown in bold.
void TStateManagerForm::LoadData()
{
    // Must be read before the rows are replaced, since SelectedID takes the number from the cells.
    const int keep = SelectedID();
    m_rows = OrderStateStore(ctx()).List();
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const OrderState& s = m_rows[r];
        auto* id = new QTableWidgetItem(QString::number(s.id));
        id->setData(Qt::UserRole, s.id);
        // The table takes ownership of the item and deletes the one it replaces, so repeated loads
        // do not pile up cells.
        Grid->setItem(r, 0, id);
        auto* name = new QTableWidgetItem(s.name);
        QFont f = Grid->font();
        f.setBold(s.isDefault);
        name->setFont(f);
        Grid->setItem(r, 1, name);
        if (s.id == keep)
            Grid->selectRow(r);
    }
}

int TStateManagerForm::SelectedID() const
{
    const int row = Grid->currentRow();
    // The current row may be unselected, and then no status counts as chosen. Callers treat 0 as
    // "do nothing".
    if (row < 0 || !Grid->selectionModel()->isRowSelected(row, {}))
        return 0;
    const QTableWidgetItem* item = Grid->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Opens an empty card. The button stays disabled while the card is being opened, so a second click
// cannot start another one in the meantime.
void TStateManagerForm::NewBtnClick()
{
    if (!host())
        return;
    NewBtn->setEnabled(false);
    // A guarded pointer, since the hook keeps it apart from this window: it turns null if the list
    // is destroyed.
    QPointer<TStateManagerForm> self(this);
    OpenChildWindow<TStateEditForm>(*host(), {.name = QStringLiteral("StateEditForm")},
                                    {.prepare =
                                         [self](TStateEditForm& w) {
                                             w.OwnerForm = self;
                                             w.setWindowTitle(QStringLiteral("Новый статус"));
                                             w.OKBtn->setText(QStringLiteral("Создать"));
                                             // Tells OKBtnClick that the status is new; after a
                                             // successful store the card takes over the ID found
                                             // in the record.
                                             w.ID = 0;
                                         },
                                     .load = [](TStateEditForm& w) { w.StateName->setFocus(); }});
    NewBtn->setEnabled(true);
}

// Used by the button, a double click and F2, so it checks the selection itself.
void TStateManagerForm::EditBtnClick()
{
    const int id = SelectedID();
    if (id == 0 || !host())
        return;
    ctx().CheckConnection();
    // Read from the store again instead of from m_rows, so the card starts with the current name
    // and colour. If another user has removed the status meanwhile, nothing opens.
    const std::optional<OrderState> s = OrderStateStore(ctx()).Load(id);
    if (!s)
        return;
    EditBtn->setEnabled(false);
    QPointer<TStateManagerForm> self(this);
    OpenChildWindow<TStateEditForm>(*host(),
                                    {.name = QStringLiteral("StateEditForm"),
                                     .buttonCaption = QStringLiteral("Редактирование статуса: ") + s->name},
                                    {.prepare =
                                         [self, s](TStateEditForm& w) {
                                             w.OwnerForm = self;
                                             w.setWindowTitle(QStringLiteral("Редактирование статуса"));
                                             w.OKBtn->setText(QStringLiteral("Сохранить"));
                                             w.ID = s->id;
                                             w.StateName->setText(s->name);
                                             w.SetColor(s->color);
                                         },
                                     .load = [](TStateEditForm& w) { w.OKBtn->setFocus(); }});
    EditBtn->setEnabled(true);
}

void TStateManagerForm::DeleteBtnClick()
{
    const int id = SelectedID();
    // The Delete key gets here without the button, so a hidden button has to block the key as
    // well.
    if (id == 0 || !DeleteBtn->isVisible())
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить статус?</b>")))
        return;
    OrderStateStore(ctx()).Remove(id);
    LoadData();
}

void TStateManagerForm::OnBtnClick()
{
    const int id = SelectedID();
    if (id == 0)
        return;
    // A true Refusal means the store declined, and its title and text are shown. The list is
    // reloaded in either case, so the bold row matches what is stored.
    if (const Refusal r = OrderStateStore(ctx()).SetDefault(id))
        ctx().messages().ShowInformation(r.title, r.html);
    LoadData();
}

// Needs no selection: it clears the default whichever status has it.
void TStateManagerForm::OffBtnClick()
{
    OrderStateStore(ctx()).ClearDefault();
    LoadData();
}

// The grid has no edit triggers, so F2 does not start editing in a cell and is free to open the
// card.
void TStateManagerForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("statusy_zakazov.html"));
        return;
    case Qt::Key_F2:
        EditBtnClick();
        return;
    case Qt::Key_Delete:
        DeleteBtnClick();
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    default:
        TChildForm::keyPressEvent(e);
    }
}

TStateManagerForm* TStateManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    // The load hook fills the grid before giving it the focus, so the arrow keys work at once.
    return OpenChildWindow<TStateManagerForm>(host,
                                              {.name = QStringLiteral("StateManagerForm"), .single = true,
                                               .command = command},
                                              {.load =
                                                   [](TStateManagerForm& w) {
                                                       w.LoadData();
                                                       w.Grid->setFocus();
                                                   }});
}

// ---- The card ---------------------------------------------------------------

TStateEditForm::TStateEditForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый статус"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    StateName = new QLineEdit(this);
    StateName->setObjectName(QStringLiteral("StateName"));
    StateName->setMaxLength(kOrderStateNameLength);
    // An apostrophe cannot be typed.
    StateName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), StateName));
    auto* nameLabel = new QLabel(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), this);
    nameLabel->setBuddy(StateName);
    form->addRow(nameLabel, StateName);
    StateColor = new QLabel(this);
    StateColor->setObjectName(QStringLiteral("StateColor"));
    StateColor->setFixedWidth(208);
    // Without this the label would not paint its palette's Window colour, and SetColor would
    // change nothing on screen.
    StateColor->setAutoFillBackground(true);
    auto* sampleLayout = new QHBoxLayout(StateColor);
    sampleLayout->setContentsMargins(2, 2, 2, 2);
    SampleLink = new ui::TLinkLabel(QStringLiteral(" Образец"), StateColor);
    SampleLink->setObjectName(QStringLiteral("SampleLink"));
    sampleLayout->addWidget(SampleLink);
    RandomLink = new ui::TLinkLabel(QStringLiteral("Любой"), this);
    RandomLink->setObjectName(QStringLiteral("RandomLink"));
    RandomLink->setToolTip(QStringLiteral("Сгенерировать произвольный цвет"));
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(StateColor);
    colorRow->addWidget(RandomLink);
    colorRow->addStretch(1);
    form->addRow(QStringLiteral("Цвет заказа:"), colorRow);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OKBtn = stateButton(this, QStringLiteral("Создать"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = stateButton(this, QStringLiteral("Отмена"), "CancelBtn");
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // Gives a new status its starting colour and sets m_color before any handler can read it. For
    // an existing status EditBtnClick replaces it.
    SetColor(clWhite);

    // Kept in a replaceable member, so the colour can be supplied without showing the dialog. An
    // empty result means the user cancelled.
    AskColor = [this](TColor current) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(QColor(TColorRed(current), TColorGreen(current), TColorBlue(current)),
                                                this);
        if (!c.isValid())
            return std::nullopt;
        return RgbToTColor(c.red(), c.green(), c.blue());
    };
    connect(SampleLink, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // Both an unset AskColor and a cancelled choice end in nullopt, and the colour stays as it
        // was.
        if (const std::optional<TColor> c = AskColor ? AskColor(m_color) : std::nullopt)
            SetColor(*c);
    }));
    connect(RandomLink, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TStateEditForm::RandomColor));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TStateEditForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// The one place that changes the colour, so m_color, which is what gets stored, and the sample on
// screen cannot differ.
void TStateEditForm::SetColor(TColor c)
{
    // Keeps the three colour bytes and drops the top one: 0x02123456 becomes 0x123456.
    m_color = c & 0xFFFFFF;
    QPalette p = StateColor->palette();
    p.setColor(QPalette::Window, QColor(TColorRed(m_color), TColorGreen(m_color), TColorBlue(m_color)));
    StateColor->setPalette(p);
}

// Supplies the random numbers and leaves the choice of a light shade to RandomLightColor. The
// result is only previewed until the card is saved.
void TStateEditForm::RandomColor()
{
    SetColor(RandomLightColor([] { return QRandomGenerator::global()->generate(); }));
}

// Saves the card. If the store refuses, it shows the reason, leaves the window open with the input
// intact and returns false; otherwise it closes the window and returns true.
bool TStateEditForm::OKBtnClick()
{
    OrderState s{ID, StateName->text(), m_color, false};
    if (const Refusal r = OrderStateStore(ctx()).Store(s)) {
        ctx().messages().ShowInformation(r.title, r.html);
        return false;
    }
    // Taken back from the record because a new status went in with ID 0.
    ID = s.id;
    // The owner may be absent, and the status is stored all the same. The reload comes before
    // CloseWindow, after which no member of the card is used.
    if (OwnerForm)
        OwnerForm->LoadData();
    CloseWindow();
    return true;
}

void TStateEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("statusy_zakazov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // Enter saves from any field that passes the key on, not just when the button has the focus.
    // The result is not needed here, since a refusal has already been shown.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OKBtnClick();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
