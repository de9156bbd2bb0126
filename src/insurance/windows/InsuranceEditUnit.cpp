/*
 * Builds the window in which a cargo insurance claim is filled in, written and sent. The
 * constructor creates the widgets of four pages through the build methods, gives them starting
 * values, and then wires buttons, lists and menus to the methods that load, save and send. Three
 * pages become tabs at once, while the policy page with its read-only results is built but left
 * out of the tabs at that point. The flags m_opening and m_readOnly decide whether a changed firm
 * or contract has any effect. Tinting comes last because it looks up pages by tab index and fields
 * by pointer.
 */
#include "insurance/windows/InsuranceEditUnit.h"

#include "insurance/ClaimFlow.h"
#include "insurance/InsurerService.h"
#include "insurance/windows/InsuranceListUnit.h"
#include "insurance/windows/InsuranceSettingsUnit.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"
#include "shell/Opener.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserMessages.h"
#include "shell/UserSettings.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/FirmBox.h"
#include "ui/DateDelegate.h"
#include "ui/ErrorReport.h"
#include "ui/FieldTint.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

using namespace insurance;

namespace {

// Column and format are two ways of limiting the input, and the column wins if both are given.
// With an empty column and a format of 0 the field gets no limit from here.
QLineEdit* line(QWidget* parent, const char* name, const QString& column = {}, int format = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    if (!column.isEmpty())
        ui::LimitToColumn(e, QStringLiteral("Полисы"), column);
    else if (format > 0)
        ui::LimitToFormat(e, format);
    return e;
}

// The display pattern is the same one the constructor uses to turn the waybill date into text and
// back.
QDateEdit* date(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromUtf8(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// The grid starts with no rows, and the number of headers fixes the number of columns. Cells open
// for editing on a double click or the edit key; callers whose rows are not to be typed into
// switch that off afterwards.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QString::fromUtf8(name));
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(21);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Without this policy the customContextMenuRequested signal, on which the row menus of the
    // constructor depend, would not be emitted.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

}  // namespace

// The order matters: the pages come first, because everything after them uses their fields, then
// the starting values, then the connections. The starting values are therefore set before the
// handlers connected here can react to them.
TInsuranceEditForm::TInsuranceEditForm(AppContext& ctx) : TChildForm(ctx), m_lists(std::make_unique<Lists>())
{
    setObjectName(QStringLiteral("TInsuranceEditForm"));
    setWindowTitle(QStringLiteral("Оформление страхования груза"));
    // Held as a callable member, so the way of asking can be replaced without touching the
    // callers. Cancelling gives nullopt, which differs from an accepted but empty answer: that
    // comes back as an empty string. The result is trimmed, so an entry of blanks also ends up
    // empty.
    AskEmail = [this](const QString& title, const QString& current) -> std::optional<QString> {
        QInputDialog d(this);
        d.setWindowTitle(title);
        d.setLabelText(QStringLiteral("E-mail:"));
        d.setTextValue(current);
        // An empty current address means a new one is being added, so the button reads "Добавить";
        // with an existing address it reads "Готово".
        d.setOkButtonText(current.isEmpty() ? QStringLiteral("Добавить") : QStringLiteral("Готово"));
        // The input dialog has no accessor for its editor, so it is looked up among the children.
        // It is there by now because setting the text value puts the dialog into text mode. If
        // none is found, the dialog still works, only without the limit.
        if (QLineEdit* e = d.findChild<QLineEdit*>())
            ui::LimitToFormat(e, 50);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue().trimmed();
    };

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* terms = new QWidget;
    terms->setObjectName(QStringLiteral("TermsPage"));
    auto* carriage = new QWidget;
    carriage->setObjectName(QStringLiteral("CarriagePage"));
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("OtherPage"));
    // Kept as a member, unlike the other three pages, because it is not added to the tabs below
    // and could not be reached through a tab index.
    PolicyPage = new QWidget;
    PolicyPage->setObjectName(QStringLiteral("PolicyPage"));
    // Each page scrolls where the window is smaller than its fields.
    buildTermsPage(ui::ScrollingBody(terms));
    buildCarriagePage(ui::ScrollingBody(carriage));
    buildOtherPage(ui::ScrollingBody(other));
    buildPolicyPage(ui::ScrollingBody(PolicyPage));
    Pages->addTab(terms, QStringLiteral("Условия"));
    Pages->addTab(carriage, QStringLiteral("Перевозка"));
    Pages->addTab(other, QStringLiteral("Прочее"));

    // Captions and names arrive as narrow literals and are read as UTF-8, which the Russian
    // captions need. The object name matches the member name.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    SendBtn = button("SendBtn", "Отправить");
    OKBtn = button("OKBtn", "Записать");
    CancelBtn = button("CancelBtn", "Закрыть");
    PdfBtn = button("PdfBtn", "PDF полис");
    // Hidden from the start; a hidden widget takes no room in the bottom row, so the other buttons
    // close up.
    PdfBtn->hide();
    ManualBtn = new ui::TLinkLabel(QStringLiteral("Инструкция"), this);
    ManualBtn->setObjectName(QStringLiteral("ManualBtn"));
    SettingsBtn = new ui::TLinkLabel(QStringLiteral("Параметры"), this);
    SettingsBtn->setObjectName(QStringLiteral("SettingsBtn"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ManualBtn);
    bottom->addWidget(SettingsBtn);
    bottom->addStretch(1);
    bottom->addWidget(PdfBtn);
    bottom->addWidget(SendBtn);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Pages, 1);
    v->addLayout(bottom);
    resize(760, 560);

    // Runs before Firm is connected. The first item put into an empty combo box changes its
    // current index, and with the handler in place that would start LoadData in the middle of
    // construction.
    AddOwnFirms(ctx.caches().Firms, Firm);
    // The dates start at today until an order or the stored claim gives them.
    for (QDateEdit* d : {StartDate, EndDate, WaybillDate, TransDocDate})
        d->setDate(ctx.clock().today());
    Status->setText(kDrafting);
    // The toggled signal of the kinds is not connected yet, so this tick triggers nothing and
    // applyKinds has to be called by hand to bring the form in line with it.
    KindAuto->setChecked(true);
    applyKinds();

    // A change of firm reloads the data, except while the form is being opened or is read-only.
    // The signal also fires when code changes the index, not just on a user's pick, which is why
    // the flags are needed.
    connect(Firm, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_opening && !m_readOnly)
            ui::RunGuarded([this] { LoadData(); });
    });
    // Unlike the firm, the contract is not held back by m_opening: a contract set while the form
    // opens still runs ContractChange. Only the read-only state stops it.
    connect(Contract, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_readOnly)
            ui::RunGuarded([this] { ContractChange(); });
    });
    // A pick in a list hands the focus on to "Закрыть" once the list has closed.
    for (QComboBox* box : {Firm, Contract, Product, Currency})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, CancelBtn, ui::Guard([this] { CancelBtn->setFocus(); })); }));
    for (QCheckBox* k : {KindAuto, KindAir, KindTrain, KindSea, KindCourier})
        connect(k, &QCheckBox::toggled, this, [this] { applyKinds(); });
    // Ticking the box stores the date as text and locks the field; unticking puts the stored date
    // back. If nothing valid was stored, for instance because the text is still empty, parsing
    // gives an invalid date and today is used instead.
    connect(NoWaybillDate, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_rememberedWaybill = WaybillDate->date().toString(QStringLiteral("dd.MM.yyyy"));
            WaybillDate->setEnabled(false);
        } else {
            // The pattern has to stay equal to the one used for storing above; otherwise parsing
            // fails and the user's date is silently replaced by today.
            const QDate d = QDate::fromString(m_rememberedWaybill, QStringLiteral("dd.MM.yyyy"));
            WaybillDate->setDate(d.isValid() ? d : this->ctx().clock().today());
            // Unticking must not unlock the field in a read-only form, so the flag is asked again
            // here.
            WaybillDate->setEnabled(!m_readOnly);
        }
    });
    // Sending and saving share one method; the argument is true for "Отправить" and false for
    // "Записать".
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(PdfBtn, &QPushButton::clicked, this, ui::Guard([this] { PdfBtnClick(); }));
    connect(SettingsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { OpenSettings(); }));
    connect(ManualBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The constructor's parameter ctx hides the method of the same name and is not captured by
        // the lambda, so the method is called through this. An empty address means there is
        // nothing to open, and the click does nothing.
        const QString url = this->ctx().env().Settings.serviceUrl(QStringLiteral("/help/insurance.pdf"));
        if (!url.isEmpty())
            this->ctx().opener().open(url);
    }));
    connect(AddRecipientBtn, &QPushButton::clicked, this, ui::Guard([this] { AddRecipient(); }));
    connect(EditRecipientBtn, &QPushButton::clicked, this, ui::Guard([this] { EditRecipient(); }));
    // In-cell editing is switched off for this grid, so a double click is free to go to the same
    // method as the "Изменить" button.
    connect(Recipients, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditRecipient(); }));
    connect(DelRecipientBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteRecipient(); }));
    connect(ClientMailBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { AddClientMail(); }));
    // Gives a grid one menu with two ways in: the link beside its heading and a right click on the
    // grid. The inner handlers copy the pointers, since the parameters of this lambda are gone by
    // the time a signal arrives.
    const auto menuOf = [this](QTableWidget* g, ui::TLinkLabel* more, std::function<void()> add, std::function<void()> remove) {
        auto* menu = new QMenu(this);
        menu->setObjectName(g->objectName() + QStringLiteral("Menu"));
        connect(menu->addAction(QStringLiteral("Добавить")), &QAction::triggered, this, ui::Guard(add));
        connect(menu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, ui::Guard(remove));
        // Opens at the cursor rather than at the grid, because the grid may be hidden while it has
        // no rows.
        connect(more, &ui::TLinkLabel::clicked, this, ui::Guard([menu] { menu->popup(QCursor::pos()); }));
        // For a scrolling view such as a table the signal gives the point in viewport coordinates,
        // so it is mapped from the viewport; mapping from the grid itself would shift the menu by
        // the header and frame.
        connect(g, &QWidget::customContextMenuRequested, this, ui::Guard([menu, g](const QPoint& p) {
            if (g->isEnabled())
                menu->popup(g->viewport()->mapToGlobal(p));
        }));
    };
    menuOf(Transport, TransportMoreBtn, [this] { AddTransport(); }, [this] { RemoveTransport(); });
    menuOf(Drivers, DriversMoreBtn, [this] { AddDriver(); }, [this] { RemoveDriver(); });
    // Needs the three tabs in place and all fields created, so it stays at the end.
    applyColors();
}

// Defined here rather than left implicit, because the unique_ptr in m_lists needs the complete
// type Lists at the point where it deletes it.
TInsuranceEditForm::~TInsuranceEditForm() = default;

void TInsuranceEditForm::applyColors()
{
    // With coloured accents the pages take a light grey and the fields the
    // grounds of their group: the insurance terms, the money, the cargo,
    // where and when the carriage starts, where and when it ends, the
    // carriage itself.
    if (!ctx().options().personal.ColorFields)
        return;
    const QColor page(248, 248, 248);
    // The indices rely on the order of the addTab calls in the constructor. The inner widget is
    // found by the page's object name plus "Body", so "TermsPage" leads to "TermsPageBody";
    // renaming one without the other leaves that page untinted without an error.
    for (QWidget* body : {Pages->widget(0), Pages->widget(1), Pages->widget(2), PolicyPage})
        if (QWidget* inner = body->findChild<QWidget*>(body->objectName() + QStringLiteral("Body")))
            ui::TintField(inner, page);
    // The groups follow meaning, not pages: Transport and WaybillNumber share a ground though they
    // sit on different tabs. No field appears twice, so the order of the groups has no effect. A
    // new field keeps its usual ground until it is listed here.
    const QList<QPair<QColor, QList<QWidget*>>> groups = {
        {QColor(240, 248, 255), {Firm, Contract, Product, Risks}},
        {QColor(240, 255, 240), {CargoCost, Currency}},
        {QColor(242, 242, 242), {CargoName, ContainerNumber}},
        {QColor(255, 255, 230), {CargoSender, DeparturePoint, StartDate}},
        {QColor(255, 255, 191), {CargoReceiver, ArrivalPoint, EndDate}},
        {QColor(243, 238, 249), {Transport, Drivers, Forwarder, WaybillNumber}},
    };
    for (const auto& [ground, fields] : groups)
        for (QWidget* w : fields)
            ui::TintField(w, ground);
}

// Creates the fields without values; the firm list and the status text are filled in by the
// constructor once the pages exist.
void TInsuranceEditForm::buildTermsPage(QWidget* page)
{
    Firm = new QComboBox(page);
    Firm->setObjectName(QStringLiteral("Firm"));
    Contract = new QComboBox(page);
    Contract->setObjectName(QStringLiteral("Contract"));
    Product = new QComboBox(page);
    Product->setObjectName(QStringLiteral("Product"));
    Currency = new QComboBox(page);
    Currency->setObjectName(QStringLiteral("Currency"));
    CargoCost = new ui::TMoneyEdit(page, QStringLiteral("Стоимость груза"));
    CargoCost->setObjectName(QStringLiteral("CargoCost"));
    CargoName = line(page, "CargoName", QStringLiteral("CargoName"));
    OneHundredTen = new QCheckBox(QStringLiteral("Застраховать груз на 110% от его стоимости"), page);
    OneHundredTen->setObjectName(QStringLiteral("OneHundredTen"));
    OneHundredTen->setEnabled(false);
    Status = line(page, "Status", QStringLiteral("StatusName"));
    Status->setReadOnly(true);
    AddInfo = new QPlainTextEdit(page);
    AddInfo->setObjectName(QStringLiteral("AddInfo"));
    ui::RefuseControlCharacters(AddInfo);
    // A plain text edit has no maximum length of its own, so the text is cut after the change.
    // Setting the text fires this signal again, but the second pass ends the loop: 5000 characters
    // are cut to 4096, and 4096 is not greater than 4096.
    connect(AddInfo, &QPlainTextEdit::textChanged, this, [this] {
        if (AddInfo->toPlainText().size() > 4096) {
            AddInfo->setPlainText(AddInfo->toPlainText().left(4096));
            // Setting the text puts the cursor back at the start, so without this further typing
            // would land in front of the existing text.
            AddInfo->moveCursor(QTextCursor::End);
        }
    });
    Risks = grid(page, "Risks", {QString(), QStringLiteral("Риск")});
    // Overrides the double-click editing that grid() switches on, so the names of the risks cannot
    // be typed over.
    Risks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Risks->hide();
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Страхователь:"), Firm);
    f->addRow(QStringLiteral("Договор:"), Contract);
    f->addRow(QStringLiteral("Продукт:"), Product);
    f->addRow(QStringLiteral("Валюта:"), Currency);
    f->addRow(QStringLiteral("Стоимость груза:"), CargoCost);
    f->addRow(QStringLiteral("Наименование груза:"), CargoName);
    f->addRow(QString(), OneHundredTen);
    f->addRow(QStringLiteral("Статус:"), Status);
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addWidget(new QLabel(QStringLiteral("Дополнительная информация:"), page));
    v->addWidget(AddInfo, 1);
    v->addWidget(new QLabel(QStringLiteral("Список рисков:"), page));
    // Shares the height equally with the additional information when shown; while hidden it takes
    // none.
    v->addWidget(Risks, 1);
}

void TInsuranceEditForm::buildCarriagePage(QWidget* page)
{
    // The empty column makes line() fall through to its format argument, so these four fields are
    // limited by the number 255 instead of by a column.
    CargoSender = line(page, "CargoSender", {}, 255);
    CargoReceiver = line(page, "CargoReceiver", {}, 255);
    DeparturePoint = line(page, "DeparturePoint", {}, 255);
    ArrivalPoint = line(page, "ArrivalPoint", {}, 255);
    StartDate = date(page, "StartDate");
    EndDate = date(page, "EndDate");
    Transport = grid(page, "Transport", {QStringLiteral("Марка а/м"), QStringLiteral("Номер а/м"), QStringLiteral("Номер прицепа")});
    // Column positions count from zero and the date delegate below names 3 and 6, which are "Дата
    // рождения" and "Дата выдачи". Inserting or moving a header means adjusting those numbers too.
    Drivers = grid(page, "Drivers", {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                     QStringLiteral("Дата рождения"), QStringLiteral("Серия"), QStringLiteral("Номер"),
                                     QStringLiteral("Дата выдачи"), QStringLiteral("Кем выдан")});
    // The birth date and the passport's date of issue are picked as dates.
    auto* dates = new ui::TDateDelegate({3, 6}, Drivers);
    // Passed as a function so that the clock is read when the delegate asks, not once when the
    // form is built.
    dates->Today = [this] { return this->ctx().clock().today(); };
    // The view does not take ownership of a delegate; this one lives as long as the grid because
    // Drivers was given as its parent.
    Drivers->setItemDelegate(dates);
    // Both lists stay hidden until they have a row.
    Transport->hide();
    Drivers->hide();
    // As an empty list is hidden and cannot be right-clicked, this link is the way to its first
    // row. The constructor attaches the menu.
    TransportMoreBtn = new ui::TLinkLabel(QStringLiteral("Еще"), page);
    TransportMoreBtn->setObjectName(QStringLiteral("TransportMoreBtn"));
    DriversMoreBtn = new ui::TLinkLabel(QStringLiteral("Еще"), page);
    DriversMoreBtn->setObjectName(QStringLiteral("DriversMoreBtn"));
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("Грузоотправитель:"), page), 0, 0);
    f->addWidget(CargoSender, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Грузополучатель:"), page), 0, 2);
    f->addWidget(CargoReceiver, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("Пункт отправления:"), page), 1, 0);
    f->addWidget(DeparturePoint, 1, 1);
    f->addWidget(new QLabel(QStringLiteral("Пункт назначения:"), page), 1, 2);
    f->addWidget(ArrivalPoint, 1, 3);
    f->addWidget(new QLabel(QStringLiteral("Дата отправления:"), page), 2, 0);
    f->addWidget(StartDate, 2, 1);
    f->addWidget(new QLabel(QStringLiteral("Дата прибытия:"), page), 2, 2);
    f->addWidget(EndDate, 2, 3);
    f->setColumnStretch(1, 1);
    f->setColumnStretch(3, 1);
    // Puts a caption on the left and the link on the right. The returned row has no parent yet;
    // adding it to the page's layout hands over ownership.
    auto head = [page](const char* caption, QWidget* more) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(QString::fromUtf8(caption), page));
        h->addStretch(1);
        h->addWidget(more);
        return h;
    };
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addLayout(head("Транспорт:", TransportMoreBtn));
    v->addWidget(Transport, 1);
    v->addLayout(head("Водители:", DriversMoreBtn));
    v->addWidget(Drivers, 1);
    // Takes the room of the lists while they are hidden.
    v->addStretch(0);
}

// Besides the layout, this creates the kind boxes and the waybill pair whose interplay the
// constructor wires up.
void TInsuranceEditForm::buildOtherPage(QWidget* page)
{
    ContainerNumber = line(page, "ContainerNumber", QStringLiteral("ContainerNumber"));
    KindAuto = new QCheckBox(QStringLiteral("Авто"), page);
    KindAir = new QCheckBox(QStringLiteral("Авиа"), page);
    KindTrain = new QCheckBox(QStringLiteral("Ж/д"), page);
    KindSea = new QCheckBox(QStringLiteral("Море"), page);
    KindCourier = new QCheckBox(QStringLiteral("Курьер"), page);
    KindAuto->setObjectName(QStringLiteral("KindAuto"));
    KindAir->setObjectName(QStringLiteral("KindAir"));
    KindTrain->setObjectName(QStringLiteral("KindTrain"));
    KindSea->setObjectName(QStringLiteral("KindSea"));
    KindCourier->setObjectName(QStringLiteral("KindCourier"));
    ShipName = line(page, "ShipName", QStringLiteral("ShipName"));
    ShipYear = line(page, "ShipYear", QStringLiteral("ShipYear"));
    // The column name differs from the object name here, as it does for Forwarder, so one cannot
    // be derived from the other.
    OperatorName = line(page, "OperatorName", QStringLiteral("TransOperName"));
    TransDocNumber = line(page, "TransDocNumber", QStringLiteral("TransDocNumber"));
    TransDocDate = date(page, "TransDocDate");
    WaybillNumber = line(page, "WaybillNumber", QStringLiteral("WaybillNumber"));
    WaybillDate = date(page, "WaybillDate");
    NoWaybillDate = new QCheckBox(QStringLiteral("Без даты"), page);
    NoWaybillDate->setObjectName(QStringLiteral("NoWaybillDate"));
    Forwarder = line(page, "Forwarder", QStringLiteral("CargoForwarder"));
    Recipients = grid(page, "Recipients", {QStringLiteral("Получатели")});
    // Addresses are changed through the buttons and the e-mail question rather than in the cell.
    Recipients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddRecipientBtn = new QPushButton(QStringLiteral("Добавить"), page);
    AddRecipientBtn->setObjectName(QStringLiteral("AddRecipientBtn"));
    EditRecipientBtn = new QPushButton(QStringLiteral("Изменить"), page);
    EditRecipientBtn->setObjectName(QStringLiteral("EditRecipientBtn"));
    DelRecipientBtn = new QPushButton(QStringLiteral("Удалить"), page);
    DelRecipientBtn->setObjectName(QStringLiteral("DelRecipientBtn"));
    ClientMailBtn = new ui::TLinkLabel(QStringLiteral("Добавить почту клиента"), page);
    ClientMailBtn->setObjectName(QStringLiteral("ClientMailBtn"));
    ClientMailBtn->hide();
    SendCopy = new QCheckBox(QStringLiteral("Отправить копию полиса по электронной почте"), page);
    SendCopy->setObjectName(QStringLiteral("SendCopy"));

    auto* g = new QGridLayout;
    // The counter moves on with the last cell of a row, so a row with two fields uses r first and
    // r++ at the end: the ship's name and its year both land in row 2, and r is 3 afterwards. A
    // cell added behind the r++ would slip into the next row.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Номер контейнера:"), page), r, 0);
    g->addWidget(ContainerNumber, r++, 1, 1, 3);
    auto* kinds = new QHBoxLayout;
    for (QCheckBox* k : {KindAuto, KindAir, KindTrain, KindSea, KindCourier})
        kinds->addWidget(k);
    kinds->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Тип перевозки:"), page), r, 0);
    g->addLayout(kinds, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Название судна:"), page), r, 0);
    g->addWidget(ShipName, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Год постройки:"), page), r, 2);
    g->addWidget(ShipYear, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Название транспортного оператора:"), page), r, 0);
    g->addWidget(OperatorName, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("№ транспортного документа:"), page), r, 0);
    g->addWidget(TransDocNumber, r, 1);
    g->addWidget(new QLabel(QStringLiteral("От:"), page), r, 2);
    g->addWidget(TransDocDate, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("№ транспортной накладной:"), page), r, 0);
    g->addWidget(WaybillNumber, r, 1);
    g->addWidget(new QLabel(QStringLiteral("От:"), page), r, 2);
    auto* wd = new QHBoxLayout;
    wd->addWidget(WaybillDate);
    wd->addWidget(NoWaybillDate);
    g->addLayout(wd, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Перевозчик/экспедитор:"), page), r, 0);
    g->addWidget(Forwarder, r++, 1, 1, 3);
    g->setColumnStretch(1, 1);
    auto* rb = new QVBoxLayout;
    rb->addWidget(AddRecipientBtn);
    rb->addWidget(EditRecipientBtn);
    rb->addWidget(DelRecipientBtn);
    rb->addStretch(1);
    auto* rec = new QHBoxLayout;
    rec->addWidget(Recipients, 1);
    rec->addLayout(rb);
    auto* v = new QVBoxLayout(page);
    v->addLayout(g);
    auto* rh = new QHBoxLayout;
    rh->addWidget(new QLabel(QStringLiteral("Получатели:"), page));
    rh->addStretch(1);
    rh->addWidget(ClientMailBtn);
    v->addLayout(rh);
    v->addLayout(rec, 1);
    v->addWidget(SendCopy);
}

void TInsuranceEditForm::buildPolicyPage(QWidget* page)
{
    // These fields only display, so they are created without the input limits that line() can set.
    auto ro = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromUtf8(name));
        e->setReadOnly(true);
        return e;
    };
    PolicyNumber = ro("PolicyNumber");
    PolicyDate = ro("PolicyDate");
    PolicySum = ro("PolicySum");
    PolicyPremium = ro("PolicyPremium");
    PolicyRate = ro("PolicyRate");
    PolicyFranchise = ro("PolicyFranchise");
    PolicyConditions = new QPlainTextEdit(page);
    PolicyConditions->setObjectName(QStringLiteral("PolicyConditions"));
    PolicyConditions->setReadOnly(true);
    PolicyRisks = new QPlainTextEdit(page);
    PolicyRisks->setObjectName(QStringLiteral("PolicyRisks"));
    PolicyRisks->setReadOnly(true);
    auto* f = new QFormLayout(page);
    f->addRow(QStringLiteral("№ полиса:"), PolicyNumber);
    f->addRow(QStringLiteral("Дата создания:"), PolicyDate);
    f->addRow(QStringLiteral("Дополнительные условия и оговорки:"), PolicyConditions);
    f->addRow(QStringLiteral("Список рисков:"), PolicyRisks);
    f->addRow(QStringLiteral("Страховая сумма:"), PolicySum);
    f->addRow(QStringLiteral("Премия:"), PolicyPremium);
    f->addRow(QStringLiteral("Тариф риска:"), PolicyRate);
    f->addRow(QStringLiteral("Франшиза:"), PolicyFranchise);
}

// F1 is handled here and not passed on, so the base class does not see it; all other keys go to
// the base class. The form gets a key only if the focused field has not used it up first.
void TInsuranceEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        // The claim has no help page of its own: the help opens at its start.
        OpenHelpPage(ctx(), QString());
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
