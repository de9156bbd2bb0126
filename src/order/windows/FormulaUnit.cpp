/*
 * Edits the calculation formulas of one firm or the common set for all firms. Each TFormulaField
 * checks its own text and shows a mistake beneath it. TFormulaForm keeps the loaded set in m_set:
 * LoadData fills the page from it, and OKBtnClick gathers the fields into a copy, stores it and
 * makes it the new m_set. Ordinary formulas stay in their fields until the save, while the profit
 * formulas form a table by client and performer payment type, edited cell by cell through one
 * field and written to m_set as they change.
 */
#include "order/windows/FormulaUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

// ---- One formula field ------------------------------------------------------------

TFormulaField::TFormulaField(const QStringList& words, QWidget* parent) : QWidget(parent), m_words(words)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    Edit = new QLineEdit(this);
    ui::LimitToColumn(Edit, QStringLiteral("Формулы"), QStringLiteral("Formula"));
    Check = new QLabel(this);
    Check->setStyleSheet(QStringLiteral("color: #C00000;"));
    Check->setWordWrap(true);
    Check->hide();
    col->addWidget(Edit);
    col->addWidget(Check);
    // textChanged covers both typing and text set by code, so the message follows the field
    // without the form's help.
    connect(Edit, &QLineEdit::textChanged, this, &TFormulaField::check);
}

QString TFormulaField::text() const
{
    return Edit->text();
}

// The explicit check is needed because QLineEdit emits no textChanged when the text stays the
// same, as when an empty formula is loaded into a fresh field.
void TFormulaField::setText(const QString& text)
{
    Edit->setText(text);
    check();
}

// Worked out anew from the current text and the words allowed in this field; an empty result means
// no mistake.
QString TFormulaField::mistake() const
{
    return CheckCalcFormula(Edit->text(), m_words);
}

// This only shows or hides the message. The text is left alone, so a half-typed formula can be
// finished.
void TFormulaField::check()
{
    const QString m = mistake();
    Check->setText(m.isEmpty() ? QString() : QStringLiteral("Ошибка: ") + m);
    Check->setVisible(!m.isEmpty());
}

// ---- The editor --------------------------------------------------------------------

namespace {

// The lines are joined into rich text, so a "<" or "&" in an example would have to be escaped.
QLabel* examples(const QStringList& lines, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("Примеры:<br>") + lines.join(QStringLiteral("<br>")), parent);
    l->setStyleSheet(QStringLiteral("color: gray;"));
    return l;
}

}  // namespace

TFormulaForm::TFormulaForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Формулы расчета"));
    build();
    ui::SetDesignedSize(this, {560, 520});
}

void TFormulaForm::build()
{
    auto* col = new QVBoxLayout(this);
    auto* firmRow = new QHBoxLayout;
    firmRow->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    AllFirms = new QComboBox(this);
    AllFirms->addItem(QStringLiteral("(Все)"));
    AllFirms->setEnabled(false);
    firmRow->addWidget(CLT_Firm, 1);
    firmRow->addWidget(AllFirms, 1);
    CommonRules = new QCheckBox(QStringLiteral("Единые формулы"), this);
    CommonRules->setToolTip(QStringLiteral("Общие формулы для всех фирм"));
    firmRow->addWidget(CommonRules);
    col->addLayout(firmRow);

    Pages = new QTabWidget(this);
    // Creates the field and registers it in Fields. LoadData and OKBtnClick walk that map, so a
    // formula added through this helper is loaded and saved without further code.
    auto field = [this](CalcFormula f, QWidget* parent) {
        auto* w = new TFormulaField(CalcFormulaWords(f), parent);
        w->Edit->setObjectName(CalcFormulaKey(f));
        Fields.insert(f, w);
        return w;
    };

    // Performer.
    auto* worker = new QWidget(Pages);
    auto* workerCol = new QVBoxLayout(worker);
    UseWorkerSummFormula = new QCheckBox(
        QStringLiteral("Использовать по умолчанию данные формулы для расчета суммы исполнителю"), worker);
    workerCol->addWidget(UseWorkerSummFormula);
    for (const auto& [title, cash, cashless] :
         {std::tuple{QStringLiteral("Наш исполнитель"), CalcFormula::OurWorkerCash, CalcFormula::OurWorkerCashless},
          std::tuple{QStringLiteral("Привлеченный исполнитель"), CalcFormula::OtherWorkerCash,
                     CalcFormula::OtherWorkerCashless}}) {
        auto* box = new QGroupBox(title, worker);
        auto* form = new QFormLayout(box);
        form->addRow(QStringLiteral("Наличный расчет"), field(cash, box));
        form->addRow(QStringLiteral("Безналичный расчет"), field(cashless, box));
        workerCol->addWidget(box);
    }
    workerCol->addWidget(examples({QStringLiteral("0,3 * Сумма — 30% от суммы заказа"),
                                   QStringLiteral("200 + 0,3 * Сумма — фиксированные 200 и доля от суммы")},
                                  worker));
    workerCol->addStretch(1);
    Pages->addTab(worker, QStringLiteral("Исполнителю"));

    // Dispatcher.
    auto* disp = new QWidget(Pages);
    auto* dispCol = new QVBoxLayout(disp);
    auto* dispBox = new QGroupBox(QStringLiteral("Сумма диспетчеру"), disp);
    auto* dispForm = new QFormLayout(dispBox);
    dispForm->addRow(QStringLiteral("Наличный расчет"), field(CalcFormula::DispCash, dispBox));
    dispForm->addRow(QStringLiteral("Безналичный расчет"), field(CalcFormula::DispCashless, dispBox));
    dispCol->addWidget(dispBox);
    // Gives the word links a target before either field has had the focus. It must follow the
    // calls above that put the fields into Fields.
    m_dispTarget = Fields[CalcFormula::DispCash]->Edit;
    for (CalcFormula f : {CalcFormula::DispCash, CalcFormula::DispCashless})
        Fields[f]->Edit->installEventFilter(this);
    // The target is passed as a function and asked at the click, since m_dispTarget moves between
    // the cash and cashless fields.
    dispCol->addWidget(wordLinks(CalcFormulaWords(CalcFormula::DispCash), [this] { return m_dispTarget; }));
    dispCol->addWidget(examples({QStringLiteral("0,1 * Сумма"), QStringLiteral("(((Сумма - 0,06 * Сумма) - Исп)) * 0,1"),
                                 QStringLiteral("Прибыль * 0,05"), QStringLiteral("50")},
                                disp));
    dispCol->addStretch(1);
    Pages->addTab(disp, QStringLiteral("Диспетчеру"));

    // Client.
    auto* client = new QWidget(Pages);
    auto* clientCol = new QVBoxLayout(client);
    auto* clientBox = new QGroupBox(QStringLiteral("Сумма к оплате клиенту"), client);
    auto* clientForm = new QFormLayout(clientBox);
    clientForm->addRow(QStringLiteral("Наличный расчет"), field(CalcFormula::ClientCash, clientBox));
    clientForm->addRow(QStringLiteral("Безналичный расчет"), field(CalcFormula::ClientCashless, clientBox));
    clientCol->addWidget(clientBox);
    clientCol->addWidget(examples({QStringLiteral("Сумма — без корректировки"),
                                   QStringLiteral("Сумма + 0,04 * Сумма — комиссия 4%"),
                                   QStringLiteral("Сумма + 20 — фиксированная комиссия")},
                                  client));
    clientCol->addStretch(1);
    Pages->addTab(client, QStringLiteral("Клиенту"));

    // Profit.
    auto* profit = new QWidget(Pages);
    auto* profitCol = new QVBoxLayout(profit);
    auto* ways = new QGroupBox(QStringLiteral("Способ оплаты"), profit);
    auto* waysForm = new QFormLayout(ways);
    ClientPayType = new QComboBox(ways);
    WorkerPayType = new QComboBox(ways);
    waysForm->addRow(QStringLiteral("Клиент"), ClientPayType);
    waysForm->addRow(QStringLiteral("Исполнитель"), WorkerPayType);
    profitCol->addWidget(ways);
    auto* effect = new QGroupBox(QStringLiteral("Влияние на прибыль"), profit);
    auto* effectForm = new QFormLayout(effect);
    // Kept out of Fields because it stands for a whole table of formulas rather than one;
    // ShowProfitFormula and the textChanged handler below move its text to and from m_set.
    Profit = new TFormulaField(ProfitFormulaWords(), effect);
    Profit->Edit->setObjectName(QStringLiteral("Profit"));
    effectForm->addRow(QStringLiteral("Сумма вычета"), Profit);
    profitCol->addWidget(effect);
    profitCol->addWidget(wordLinks(ProfitFormulaWords(), [this] { return Profit->Edit; }));
    profitCol->addWidget(examples({QStringLiteral("Сумма * 20 / 120 — НДС 20% из суммы заказа"),
                                   QStringLiteral("Исп * 20 / 120"), QStringLiteral("Прибыль * 0,06")},
                                  profit));
    profitCol->addStretch(1);
    Pages->addTab(profit, QStringLiteral("Прибыль"));
    col->addWidget(Pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    // The lists and the switch; nothing loads while they are filled.
    m_loading = true;
    // Both lists get the same types, at most kMaxPayTypes, and their count is the size LoadData
    // asks the store for.
    const QStringList payTypes = ctx().caches().PAY_TYPE.mid(0, kMaxPayTypes);
    ClientPayType->addItems(payTypes);
    WorkerPayType->addItems(payTypes);
    int chosen = 0;
    const QList<OwnFirm> firms = m_store.Firms();
    // The main firm is preselected. With three firms and the second marked Main, index 1 is
    // chosen; with none marked it is the first, and with several marked the last of them. No firms
    // at all gives -1.
    for (int i = 0; i < firms.size(); ++i) {
        CLT_Firm->addItem(firms[i].Name, firms[i].ID);
        if (firms[i].Main)
            chosen = i;
    }
    CLT_Firm->setCurrentIndex(firms.isEmpty() ? -1 : chosen);
    // The stored setting decides which of the two firm lists is visible at the start.
    CommonRules->setChecked(CalcFormulaTable::Read(ctx().db()).CommonRules());
    CLT_Firm->setVisible(!CommonRules->isChecked());
    AllFirms->setVisible(CommonRules->isChecked());
    m_loading = false;

    // The signals are connected after the lists and the switch are filled, so the initial values
    // set above trigger no loading.
    connect(CommonRules, &QCheckBox::toggled, this, ui::Guard([this] { CommonRulesClick(); }));
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, ui::Guard([this] { LoadData(); }));
    connect(ClientPayType, &QComboBox::currentIndexChanged, this, &TFormulaForm::ShowProfitFormula);
    connect(WorkerPayType, &QComboBox::currentIndexChanged, this, &TFormulaForm::ShowProfitFormula);
    // textChanged also fires when ShowProfitFormula sets the text, and the flag keeps that from
    // being written back. An edit goes straight into its cell, so it survives a change of payment
    // types: client type 1 with performer type 0 writes m_set.Profit[1][0]. If either index lies
    // outside the table, the text is not kept.
    connect(Profit->Edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_showingProfit)
            return;
        const int c = ClientPayType->currentIndex();
        const int w = WorkerPayType->currentIndex();
        if (c >= 0 && w >= 0 && c < m_set.Profit.size() && w < m_set.Profit[c].size())
            m_set.Profit[c][w] = t;
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    // Inside the main window the surrounding MDI frame is closed; a form without one closes
    // itself.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { SubWindow() ? SubWindow()->close() : close(); }));
}

// Builds a row of clickable variable names. The target function is called at each click and may
// return null, in which case the click does nothing. A word without a hint gets an empty tooltip.
QWidget* TFormulaForm::wordLinks(const QStringList& words, const std::function<QLineEdit*()>& target)
{
    static const QHash<QString, QString> hints = {
        {QStringLiteral("Сумма"), QStringLiteral("Сумма заказа")},
        {QStringLiteral("Исп"), QStringLiteral("Сумма исполнителю")},
        {QStringLiteral("Прибыль"), QStringLiteral("Сумма прибыли")},
        {QStringLiteral("Дисп"), QStringLiteral("Сумма диспетчеру")},
        {QStringLiteral("Бонус"), QStringLiteral("Сумма бонусного вознаграждения")},
        {QStringLiteral("Расход"), QStringLiteral("Сумма всех расходов по заказу, вычитаемых из прибыли")},
        {QStringLiteral("РасходСНДС"), QStringLiteral("Сумма расходов с НДС, вычитаемых из прибыли")},
        {QStringLiteral("РасходБезНДС"), QStringLiteral("Сумма расходов без НДС, вычитаемых из прибыли")},
        {QStringLiteral("Субподряд"), QStringLiteral("Сумма субподрядчикам")},
    };
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Переменные:"), box));
    for (const QString& word : words) {
        auto* link = new ui::TLinkLabel(word, box);
        link->setToolTip(hints.value(word));
        // The word goes where the caret stands, without the clipboard.
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([target, word] {
            if (QLineEdit* e = target()) {
                // QLineEdit replaces a selection with the inserted word, so a marked part of a
                // formula can be exchanged by one click.
                e->insert(word);
                e->setFocus();
            }
        }));
        row->addWidget(link);
    }
    row->addStretch(1);
    return box;
}

TFormulaForm* TFormulaForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TFormulaForm>(host, {.name = QStringLiteral("FormulaForm"), .single = true, .command = command},
                                         {.load =
                                              [](TFormulaForm& w) {
                                                  w.LoadData();
                                                  w.OKBtn->setFocus();
                                              }});
}

// Zero stands for the common set. It also results when no firm is chosen, because the empty combo
// data converts to 0.
int TFormulaForm::FirmID() const
{
    return CommonRules->isChecked() ? 0 : CLT_Firm->currentData().toInt();
}

// Replaces m_set and the fields with what is stored for the current choice, so edits not yet saved
// are dropped when the firm or the switch changes.
void TFormulaForm::LoadData()
{
    if (m_loading)
        return;
    m_loading = true;
    m_set = m_store.Load(CommonRules->isChecked(), FirmID(), int(ClientPayType->count()));
    // A formula missing from the loaded set gives an empty text, which clears what the field
    // showed for the previous firm.
    for (auto it = Fields.cbegin(); it != Fields.cend(); ++it)
        it.value()->setText(m_set.Formulas.value(it.key()));
    UseWorkerSummFormula->setChecked(m_set.UseWorkerSummFormula);
    // Both lists return to their first payment type, or to -1 when there are none.
    ClientPayType->setCurrentIndex(ClientPayType->count() > 0 ? 0 : -1);
    WorkerPayType->setCurrentIndex(WorkerPayType->count() > 0 ? 0 : -1);
    m_loading = false;
    // Needed even though the combos are connected to this method: if both already stood at 0, no
    // signal came and the field would still show the previous firm's formula.
    ShowProfitFormula();
}

void TFormulaForm::ShowProfitFormula()
{
    const int c = ClientPayType->currentIndex();
    const int w = WorkerPayType->currentIndex();
    // Checks the outer index before the inner list is touched. With no payment types, or a table
    // smaller than the lists, the field is shown empty.
    const bool shown = c >= 0 && w >= 0 && c < m_set.Profit.size() && w < m_set.Profit[c].size();
    m_showingProfit = true;
    Profit->setText(shown ? m_set.Profit[c][w] : QString());
    m_showingProfit = false;
}

bool TFormulaForm::eventFilter(QObject* watched, QEvent* event)
{
    // The dispatcher's words go into the field last entered.
    if (event->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            m_dispTarget = e;
    return TChildForm::eventFilter(watched, event);
}

// Swaps the two firm lists, then loads the common set or that of the firm chosen in CLT_Firm,
// whose selection is kept while it is hidden.
void TFormulaForm::CommonRulesClick()
{
    CLT_Firm->setVisible(!CommonRules->isChecked());
    AllFirms->setVisible(CommonRules->isChecked());
    LoadData();
}

// Returns whether the set was stored. The flag turns true at the end of the guarded block, so a
// refusal or an error on the way leaves the window open even when closing was asked for.
bool TFormulaForm::OKBtnClick(bool closeAfter)
{
    bool stored = false;
    ui::RunGuarded([&] {
        // Works on a copy so that a refused save leaves m_set as it was. The copy already holds
        // the profit formulas, which were written to m_set during editing; the other formulas are
        // collected from their fields here.
        CalcFormulaSet set = m_set;
        set.CommonRules = CommonRules->isChecked();
        set.FirmID = FirmID();
        for (auto it = Fields.cbegin(); it != Fields.cend(); ++it)
            set.Formulas.insert(it.key(), it.value()->text());
        set.UseWorkerSummFormula = UseWorkerSummFormula->isChecked();
        // On a refusal the reason is shown and the fields keep their text for correction.
        if (const Refusal r = m_store.Store(set)) {
            ShowInformation(r.title, r.html);
            return;
        }
        // What is stored now is what the next save compares with.
        set.Read.reset();
        m_set = set;
        // The snapshot is copied from a set whose own Read was just emptied. Otherwise each save
        // would hold the snapshot before it, and the chain would grow as long as the window stays
        // open.
        m_set.Read = std::make_shared<const CalcFormulaSet>(set);
        // The rules the run holds follow at once.
        LoadProfitRules(ctx().db(), ctx().caches());
        stored = true;
    });
    if (stored && closeAfter)
        SubWindow() ? SubWindow()->close() : close();
    return stored;
}

// F1 and Escape are handled here and not passed on. Escape closes the window without storing the
// edits, just as the cancel button does.
void TFormulaForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("formuly_rascheta.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SubWindow() ? SubWindow()->close() : close();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
