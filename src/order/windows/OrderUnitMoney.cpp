// The payment page of the order window: the sums as the user types them,
// the paid flags with their days and the currency conversion, the due
// dates, the debt labels, the conditions and their window, the calculation
// and conditions menus, the calculators, the insurance, and the order's own
// rate.
#include "order/windows/OrderUnit.h"

#include "clients/FormulUtil.h"
#include "clients/windows/FixTarifEditUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "order/CurrencyInsurance.h"
#include "order/OrderOwnRate.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWidgetAction>

#include <cmath>

namespace kv {

// Wires the payment page's fields to the record and the model. A handler either writes one field
// of the record directly or calls a model method and then redraws with showMoney or
// showPaymentMarks. Values flow from widget to model and back to the widgets, so the redraw can
// itself fire change signals; the wrapper below keeps those from being taken for typing.
void TOrderForm::connectPaymentPage()
{
    // What the user changes, not what filling the form sets.
    auto unlessFilling = [this](auto f) {
        // m_filling is a depth counter, so nested fillings stay silent until the outermost has
        // ended. The test matters most for currentIndexChanged, dateChanged and editTextChanged,
        // which Qt also emits when code sets the value; textEdited and clicked come from the user.
        // The test runs when the signal arrives, not when it is connected, so a form that has no
        // model yet ignores its widgets.
        return [this, f] {
            if (m_filling == 0 && m_model)
                f();
        };
    };
    for (ui::TMoneyEdit* e : {Summ, ClientSumm, WorkerMoney, DispMoney, BonusSum, Mileage, TonnSumm, KubSumm, WRK_Mileage,
                              WRK_TonnSumm, WRK_KubSumm, SubSum, CargoCost, Insurance})
        connect(e, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this, e] { moneyTyped(e); })));
    // The letter tells quantityChanged which field was edited: 'K' for KM, 'T' for TN and 'B' for
    // KB.
    connect(KM, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { quantityChanged('K'); })));
    connect(TN, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { quantityChanged('T'); })));
    connect(KB, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this] { quantityChanged('B'); })));
    connect(ClientCurrency, &QLineEdit::textEdited, this,
            ui::Guard(unlessFilling([this] { m_model->record.ClientCurrency = ParseQuantity(ClientCurrency->text()); })));
    connect(WorkerCurrency, &QLineEdit::textEdited, this,
            ui::Guard(unlessFilling([this] { m_model->record.WorkerCurrency = ParseQuantity(WorkerCurrency->text()); })));
    connect(CurrencyType, &QComboBox::currentIndexChanged, this, unlessFilling([this] { currencyChanged(); }));
    // The index of the box is stored as it is, so the order of its items is part of the stored
    // data. The record must be written before PayTypeChanged, which gets no argument and can only
    // find the new choice there.
    connect(ClientPayType, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                m_model->record.ClientPayType = ClientPayType->currentIndex();
                m_model->PayTypeChanged();
                showMoney();
            }));
    connect(WorkerPayType, &QComboBox::currentIndexChanged, this, unlessFilling([this] {
                m_model->record.WorkerPayType = WorkerPayType->currentIndex();
                m_model->PayTypeChanged();
                showMoney();
            }));
    // The conditions: a wording typed or chosen; the last item opens their window.
    auto condition = [this, unlessFilling](QComboBox* box, PaySide side) {
        // Choosing the last item puts its caption into the edit line and so fires this signal too.
        // The caption is a command and not a wording, so it must not reach the record.
        connect(box, &QComboBox::editTextChanged, this, unlessFilling([this, box, side] {
                    if (box->currentText() == kPayCondMoreItem)
                        return;
                    (side == PaySide::Client ? m_model->record.ClientPayCond : m_model->record.WorkerPayCond) =
                        box->currentText();
                }));
        // The command item is recognised by position: it has to stay last in the box, whatever
        // number of wordings stands above it. PayCondChosen empties the box, so the caption does
        // not stay there as a condition.
        connect(box, &QComboBox::activated, this, ui::Guard([this, box, side](int index) {
            if (m_filling > 0 || !m_model)
                return;
            if (index == box->count() - 1)
                PayCondChosen(side);
            Timer->start();
        }));
    };
    condition(ClientPayCond, PaySide::Client);
    condition(WorkerPayCond, PaySide::Worker);

    connect(ClientPayment, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this] { paymentClicked(PaySide::Client, ClientPayment->isChecked()); })));
    connect(WorkerPayment, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this] { paymentClicked(PaySide::Worker, WorkerPayment->isChecked()); })));
    connect(DispPayment, &QCheckBox::clicked, this,
            ui::Guard(unlessFilling([this] { paymentClicked(PaySide::Dispatcher, DispPayment->isChecked()); })));
    connect(BonusPayment, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this] { bonusPaymentClicked(BonusPayment->isChecked()); })));
    // A new day for the client or the worker may need another currency rate, so it goes through
    // payDateChanged. The dispatcher's and the bonus days below are only written to the record.
    connect(ClientPayDate, &QDateEdit::dateChanged, this, unlessFilling([this] { payDateChanged(PaySide::Client); }));
    connect(WorkerPayDate, &QDateEdit::dateChanged, this, unlessFilling([this] { payDateChanged(PaySide::Worker); }));
    connect(DispPayDate, &QDateEdit::dateChanged, this, unlessFilling([this] { m_model->record.DispPayment.date = DispPayDate->date(); }));
    connect(BonusPayDate, &QDateEdit::dateChanged, this,
            unlessFilling([this] { m_model->record.BonusPayment.date = BonusPayDate->date(); }));
    connect(ClientPaymentLimit, &QCheckBox::clicked, this,
            ui::Guard(unlessFilling([this] { dueClicked(PaySide::Client, ClientPaymentLimit->isChecked()); })));
    connect(WorkerPaymentLimit, &QCheckBox::clicked, this,
            ui::Guard(unlessFilling([this] { dueClicked(PaySide::Worker, WorkerPaymentLimit->isChecked()); })));
    connect(ClientPaymentLimitDate, &QDateEdit::dateChanged, this,
            unlessFilling([this] { m_model->record.ClientPaymentLimit.date = ClientPaymentLimitDate->date(); }));
    connect(WorkerPaymentLimitDate, &QDateEdit::dateChanged, this,
            unlessFilling([this] { m_model->record.WorkerPaymentLimit.date = WorkerPaymentLimitDate->date(); }));
    connect(ClientLimitPlusBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { addDueTerm(PaySide::Client); })));
    connect(WorkerLimitPlusBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { addDueTerm(PaySide::Worker); })));
    // One helper serves both sets of document widgets; the pointers to members say which flag and
    // which text of the record belong to them. They are applied to m_model->record at the time of
    // the signal, so no address inside a particular record is kept.
    auto docs = [this, unlessFilling](QCheckBox* box, QDateEdit* date, QLineEdit* info, DatedFlag OrderRecord::*flag,
                                QString OrderRecord::*text) {
        connect(box, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this, box, date, flag] {
                    DatedFlag& f = m_model->record.*flag;
                    // A click sets the flag and today's day by the program's clock together, and
                    // showPaymentMarks then brings the widgets in line. A different day is picked
                    // afterwards in the date box, whose own handler changes the day alone.
                    f.on = box->isChecked();
                    f.date = ctx().clock().now().date();
                    showPaymentMarks();
                    Q_UNUSED(date);
                })));
        connect(date, &QDateEdit::dateChanged, this, unlessFilling([this, date, flag] { (m_model->record.*flag).date = date->date(); }));
        connect(info, &QLineEdit::textEdited, this, ui::Guard(unlessFilling([this, info, text] { m_model->record.*text = info->text(); })));
    };
    docs(ClientDocsPass, ClientDocsPassDate, ClientDocsPassInfo, &OrderRecord::ClientDocsPass, &OrderRecord::ClientDocsPassInfo);
    docs(DocsPass, DocsPassDate, DocsPassInfo, &OrderRecord::DocsPass, &OrderRecord::DocsPassInfo);

    connect(PiecePaymentBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { PiecePaymentBtnClick(); })));
    connect(DispPiecePaymentBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { DispPiecePaymentBtnClick(); })));
    connect(WorkPiecePaymentBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { WorkPiecePaymentBtnClick(); })));
    // BonusBtn and DispBtn set the same flag to opposite values, so the two panels are
    // alternatives and the choice lives in the model's pricing, not in the widgets.
    connect(BonusBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] {
                m_model->pricing.BonusPanelShown = true;
                showMoney();
            })));
    connect(DispBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] {
                m_model->pricing.BonusPanelShown = false;
                showMoney();
            })));
    connect(CalcSubMenu, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { CalcSubMenuClick(); })));
    connect(CondSubMenu, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] { CondSubMenuClick(); })));
    // These are handled as plain QLabels, which have no clicked signal, so their mouse events come
    // to the form's event filter instead.
    for (QLabel* calc : {ClientCalcBtn, WorkerCalcBtn, DispCalcBtn, ClientSummCalcBtn})
        calc->installEventFilter(this);
    connect(Insurer1, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this] {
                m_model->InsurerClicked(true);
                showMoney();
            })));
    connect(Insurer2, &QCheckBox::clicked, this, ui::Guard(unlessFilling([this] {
                m_model->InsurerClicked(false);
                showMoney();
            })));
    connect(CopyInsuranceSumBtn, &ui::TLinkLabel::clicked, this, ui::Guard(unlessFilling([this] {
                if (!CopyInsuranceSumBtn->isEnabled())
                    return;
                m_model->CopyInsuranceSum();
                // The pages are brought up to date before the tab is looked at. The switch is made
                // only if the expenses tab is visible then, so the user is never sent to a hidden
                // page.
                showPages();
                if (Pager->isTabVisible(Pager->indexOf(ExpensesPage)))
                    Pager->setCurrentWidget(ExpensesPage);
            })));
}

// ---- Typed values ------------------------------------------------------------------------------

void TOrderForm::moneyTyped(ui::TMoneyEdit* e)
{
    // Sends a typed sum to the model method that belongs to its field, then redraws the page.
    // Called from textEdited and also by OpenCalculator, so a calculated sum takes the same path
    // as a typed one. SubSum is the exception among the named fields: it is only stored, with no
    // model method behind it.
    OrderWindowModel& m = *m_model;
    OrderRecord& r = m.record;
    const Money v = e->value();
    // Names the field being edited while the model recalculates and showMoney runs. It has to be
    // cleared after the redraw, otherwise later redraws would still take this field as the one
    // under the user's cursor.
    m_typing = e;
    if (e == Summ)
        m.SummTyped(v);
    else if (e == ClientSumm)
        m.ClientSummTyped(v);
    else if (e == WorkerMoney)
        m.WorkerMoneyTyped(v);
    else if (e == DispMoney)
        m.DispMoneyTyped(v);
    else if (e == BonusSum)
        m.BonusTyped(v);
    else if (e == SubSum)
        r.SubSum = v;
    else if (e == CargoCost)
        m.CargoCostTyped(v);
    else if (e == Insurance)
        m.InsuranceTyped(v);
    else {
        // These fields share one recalculation. The value goes into the record first, because
        // AmountsChanged takes no argument and has to find it there.
        if (e == Mileage)
            r.Mileage = v;
        else if (e == TonnSumm)
            r.TonnSumm = v;
        else if (e == KubSumm)
            r.KubSumm = v;
        else if (e == WRK_Mileage)
            r.WRK_Mileage = v;
        else if (e == WRK_TonnSumm)
            r.WRK_TonnSumm = v;
        else if (e == WRK_KubSumm)
            r.WRK_KubSumm = v;
        m.AmountsChanged();
    }
    showMoney();
    m_typing = nullptr;
}

// Hands the model the field's text as typed, not a parsed number, then recalculates for that
// quantity. Any letter other than 'K' or 'T' means KB. As in moneyTyped, m_typing covers both the
// recalculation and the redraw.
void TOrderForm::quantityChanged(char which)
{
    OrderWindowModel& m = *m_model;
    QLineEdit* field = which == 'K' ? KM : which == 'T' ? TN : KB;
    (which == 'K' ? m.KMText : which == 'T' ? m.TNText : m.KBText) = field->text();
    m_typing = field;
    m.QuantityChanged(which);
    showMoney();
    m_typing = nullptr;
}

// Stores the currency both as a number and as its name; convert later uses the name to find the
// rate. The number is the row plus one: the first row, index 0, gives 1, and an empty selection,
// index -1, gives 0. The order of the box's items must therefore match the numbering of
// currencies.
void TOrderForm::currencyChanged()
{
    OrderRecord& r = m_model->record;
    r.Currency_ID = CurrencyType->currentIndex() + 1;
    r.CurrencyType = CurrencyType->currentText();
    m_model->CurrencyChanged();
    showMoney();
}

// ---- Paid flags and the currency ---------------------------------------------------------------

void TOrderForm::paymentClicked(PaySide side, bool on)
{
    // The model decides whether a rate is needed and asks for it through the callback. A rate
    // already known is returned at once. Otherwise convert starts a request in the background and
    // the callback returns nothing, so the mark is shown straight away and the conversion follows
    // when the answer comes.
    OrderWindowModel& m = *m_model;
    const QDate today = ctx().clock().now().date();
    m.PaymentClicked(side, on, [this, side](const QString& currency, const QDate& day) -> std::optional<double> {
        QString code;
        if (const std::optional<double> rate = KnownCurrencyRate(ctx().db(), currency, day, &code))
            return rate;
        convert(side, day);
        return std::nullopt;
    });
    Q_UNUSED(today);
    showPaymentMarks();
    showMoney();
    // The debt labels are refreshed here only for an order that is already stored.
    if (m.record.stored())
        CheckForMust();
}

// The bonus has no rate callback, so unlike paymentClicked this never starts a conversion, and
// only the marks are redrawn.
void TOrderForm::bonusPaymentClicked(bool on)
{
    m_model->BonusPaymentClicked(on);
    showPaymentMarks();
}

// Works like paymentClicked for a changed day: a known rate is used at once, a missing one is
// requested by convert, which calls the model's PayDateChanged again when it arrives. Meant for
// the client and the worker only, as any side but the client reads the worker's date box.
void TOrderForm::payDateChanged(PaySide side)
{
    const QDate day = side == PaySide::Client ? ClientPayDate->date() : WorkerPayDate->date();
    m_model->PayDateChanged(side, day, [this, side](const QString& currency, const QDate& d) -> std::optional<double> {
        QString code;
        if (const std::optional<double> rate = KnownCurrencyRate(ctx().db(), currency, d, &code))
            return rate;
        convert(side, d);
        return std::nullopt;
    });
    showMoney();
}

// Requests a rate that is not known yet and applies it when it arrives. The slow call runs on its
// own thread; the answer is queued back to the application's thread, where the counter, the
// widgets, the database and the model are touched. Several requests may be under way at once, so
// an answer must not assume that it is the latest.
void TOrderForm::convert(PaySide side, const QDate& day)
{
    // The rate is asked for off the window's thread; the window stays
    // usable and cannot be stored or closed until the answer has come.
    const QString currency = m_model->record.CurrencyType;
    QString code;
    // Called for the currency's code, which the request needs; the rate it returns is not used,
    // since the callers have just found none.
    KnownCurrencyRate(ctx().db(), currency, day, &code);
    auto fetch = FetchRate;
    if (!fetch) {
        // The options are read here, before the thread starts, and the source is captured by
        // value, so the worker thread does not reach into the form. If FetchRate is set, it is
        // called instead of this lookup.
        const CurrencyRateSource source = CurrencyRateSource::FromOptions(ctx().options().system);
        fetch = [source](const QString& c, const QDate& d) -> std::optional<double> {
            const std::optional<CurrencyQuote> q = LoadCurrate(source, c, d);
            return q ? std::optional<double>(q->unitRate()) : std::nullopt;
        };
    }
    // A counter and not a flag, because requests overlap. If the user picks two days quickly, it
    // reaches 2; the first answer brings it to 1 and the buttons stay off, the second brings it to
    // 0 and turns them on.
    ++m_converting;
    OKBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    // An empty range makes the progress bar show a busy indicator, as the length of the wait is
    // unknown. The range of 0 to 6 is put back once no request is left.
    PB->setRange(0, 0);
    PB->show();
    QPointer<TOrderForm> self(this);
    QThread* thread = QThread::create([self, fetch, code, day, currency, side] {
        const std::optional<double> rate = fetch(code, day);
        QMetaObject::invokeMethod(
            qApp,
            [self, rate, day, currency, side] {
                // The window may be gone by the time the answer comes. The check belongs here, on
                // the application's thread, because the call is queued to qApp, which outlives the
                // form; nothing of the form may be used before it.
                if (!self)
                    return;
                TOrderForm& w = *self;
                // Counted down before the rate is examined, so a failed request frees the buttons
                // just as a good one does.
                if (--w.m_converting == 0) {
                    w.PB->hide();
                    w.PB->setRange(0, 6);
                    w.OKBtn->setEnabled(true);
                    w.SaveBtn->setEnabled(true);
                }
                // A rate out of reason is no rate: the order keeps its last
                // good one.
                if (!rate || !SaneUnitRate(*rate)) {
                    w.ctx().messages().ShowInformation(kRateFailedTitle, kRateFailedText);
                } else {
                    // The rate is kept for its own day and currency even if the order has moved
                    // on. Suppose the user picks the 3rd and then the 5th: the answer for the 3rd
                    // is stored, but as the chosen day is now the 5th it converts nothing.
                    StoreCurrencyRate(w.ctx().db(), currency, day, *rate);
                    // The answer for a day or a currency the user has since
                    // left converts nothing: what is chosen now has its own rate.
                    const OrderRecord& r = w.m_model->record;
                    const QDate chosen = side == PaySide::Client ? r.ClientPayment.date : r.WorkerPayment.date;
                    if (chosen == day && r.CurrencyType == currency) {
                        const double one = *rate;
                        // This callback returns the fetched rate whatever it is asked for, so the
                        // model cannot end up in convert again and start a second request.
                        w.m_model->PayDateChanged(side, day, [one](const QString&, const QDate&) { return one; });
                        w.showMoney();
                    }
                }
                // Emitted for each answer that finds the window alive, failed or outdated ones
                // too, so a listener learns that a request has ended and not that the sums have
                // changed.
                Q_EMIT w.currencyConverted();
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// ---- Due dates and debts ------------------------------------------------------------------------

void TOrderForm::dueClicked(PaySide side, bool on)
{
    m_model->DueClicked(side, on);
    showPaymentMarks();
}

// Adds the term only while the side's plus label is enabled and visible, so the state of the label
// decides whether the action is allowed. The due date itself is worked out by the model.
void TOrderForm::addDueTerm(PaySide side)
{
    QWidget* plus = side == PaySide::Client ? ClientLimitPlusBtn : WorkerLimitPlusBtn;
    if (!plus->isEnabled() || !plus->isVisible())
        return;
    m_model->AddDueTerm(side);
    showPaymentMarks();
}

// Shows the debts as the model words them. On each side the debt label and the ordinary status
// label exclude each other: an empty text means no debt to show, so the debt label is hidden and
// the status comes back.
void TOrderForm::CheckForMust()
{
    const OrderPricing::DebtLabels labels = m_model->DebtLabels();
    auto show = [](ui::THtmlLabel* debt, QLabel* status, const QString& text) {
        debt->setHTMLText(text);
        debt->setVisible(!text.isEmpty());
        status->setVisible(text.isEmpty());
    };
    show(PiecePaymentLabel, ClientPaymentLabel, labels.client);
    show(WorkPiecePaymentLabel, WorkerPaymentLabel, labels.worker);
    show(DispPiecePaymentLabel, DispPaymentLabel, labels.disp);
}

// Takes over payment marks that were stored elsewhere while this window was open, without losing
// what the user has changed here. It compares three values: the one in this window, the one last
// read (the baseline) and the one now stored. An order that is not stored, a model with StopCalc
// set or a failed read leaves everything as it was.
void TOrderForm::UpdateOptions()
{
    OrderWindowModel& m = *m_model;
    if (!m.record.stored() || m.pricing.StopCalc)
        return;
    const std::optional<PaymentMarks> marks = ReadPaymentMarks(ctx().db(), m.record.ID);
    if (!marks)
        return;
    // What another window stored is no change of this one; a mark the user
    // changed here stays as set here (and is stored by this window's save).
    OrderRecord& mine = m.record;
    OrderRecord& read = m.baseline;
    // The window's value follows the stored one only if it still equals the baseline. With a
    // baseline of off and a stored on, an untouched mark turns on; a text the user has edited here
    // stays. The baseline moves to the stored value in both cases, and must do so after the
    // comparison, or an untouched mark would look edited.
    auto take = [](auto& here, auto& before, const auto& stored) {
        if (here == before)
            here = stored;
        before = stored;
    };
    auto flag = [&take](DatedFlag& here, DatedFlag& before, bool on, const std::optional<QDate>& day) {
        // Starts from the baseline so that a mark stored without a day keeps the day read before,
        // instead of getting an empty one that would count as a change.
        DatedFlag stored = before;
        stored.on = on;
        if (day)
            stored.date = *day;
        take(here, before, stored);
    };
    flag(mine.ClientPayment, read.ClientPayment, marks->ClientPayment, marks->ClientPayDate);
    flag(mine.WorkerPayment, read.WorkerPayment, marks->WorkerPayment, marks->WorkerPayDate);
    flag(mine.ClientDocsPass, read.ClientDocsPass, marks->ClientDocsPass, marks->ClientDocsPassDate);
    flag(mine.DocsPass, read.DocsPass, marks->DocsPass, marks->DocsPassDate);
    flag(mine.DispPayment, read.DispPayment, marks->DispPayment, marks->DispPayDate);
    flag(mine.BonusPayment, read.BonusPayment, marks->BonusPayment, marks->BonusPayDate);
    take(mine.ClientDocsPassInfo, read.ClientDocsPassInfo, marks->ClientDocsPassInfo);
    take(mine.DocsPassInfo, read.DocsPassInfo, marks->DocsPassInfo);
    flag(mine.ClientPaymentLimit, read.ClientPaymentLimit, marks->ClientPaymentLimit, marks->ClientPaymentLimitDate);
    flag(mine.WorkerPaymentLimit, read.WorkerPaymentLimit, marks->WorkerPaymentLimit, marks->WorkerPaymentLimitDate);
    // The marks and the debt labels are redrawn once, after all values have been merged, so no
    // half-merged state is shown.
    showPaymentMarks();
    CheckForMust();
}

// ---- Conditions ---------------------------------------------------------------------------------

void TOrderForm::PayCondChosen(PaySide side)
{
    // Empties the side's condition and opens the window of wordings. The condition is cleared even
    // if that window cannot be opened, because the box held the caption of the command item and
    // not a wording.
    QComboBox* box = side == PaySide::Client ? ClientPayCond : WorkerPayCond;
    {
        // While the filling lasts, the box's own handler ignores the change. That is why the
        // record is cleared by hand just after this block, and why the callback below sets it by
        // hand too.
        OrderFilling f(m_filling);
        box->setCurrentIndex(-1);
        box->setEditText({});
    }
    (side == PaySide::Client ? m_model->record.ClientPayCond : m_model->record.WorkerPayCond).clear();
    if (!host())
        return;
    QPointer<TOrderForm> self(this);
    // The wordings window hands the wording created or reworded ("" after
    // a deletion) to this window's box.
    TPayCondManagerForm* conditions = TPayCondManagerForm::Open(*host(), side == PaySide::Client ? 1 : 2);
    if (!conditions)
        return;
    // Runs later, whenever the wordings window reports a change, so it holds a guarded pointer and
    // first checks that the order window still exists. The list is reloaded before the wording is
    // put in, so that the reload cannot replace it. After a deletion the text is empty and only
    // the reload is done.
    conditions->OwnerRefresh = [self, side](const QString& wording) {
        if (!self)
            return;
        self->LoadPayCond(side == PaySide::Client ? 1 : 2);
        if (wording.isEmpty())
            return;
        QComboBox* b = side == PaySide::Client ? self->ClientPayCond : self->WorkerPayCond;
        {
            OrderFilling f(self->m_filling);
            b->setEditText(wording);
        }
        (side == PaySide::Client ? self->m_model->record.ClientPayCond : self->m_model->record.WorkerPayCond) = wording;
    };
}

// ---- Menus ---------------------------------------------------------------------------------------

void TOrderForm::CalcSubMenuClick()
{
    // Builds the menu anew on each click, so its check marks always come from the record as it is
    // now. popup returns at once; the chosen item's handler runs after this method has ended.
    if (!CalcSubMenu->isVisible() || !CalcSubMenu->isEnabled())
        return;
    CalcMenu->clear();
    OrderWindowModel& m = *m_model;
    // Each item runs its own handler and then showMoney, so a new calculation added through this
    // helper needs no redraw of its own.
    auto item = [&](const QString& name, const QString& text, auto handler) {
        QAction* a = CalcMenu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, ui::Guard([this, handler] {
            handler();
            showMoney();
        }));
        return a;
    };
    item(QStringLiteral("CalcBtn"), QStringLiteral("По тарифам"), [&m] { m.CalcByTariffs(); });
    item(QStringLiteral("FormulaCalculateBtn"), QStringLiteral("По формулам"), [this, &m] {
        ctx().CheckConnection();
        m.CalcByFormulas();
    });
    item(QStringLiteral("DriverPercentBtn"), QStringLiteral("Процент водителю"), [&m] { m.DriverPercent(); });
    item(QStringLiteral("DispPercentBtn"), QStringLiteral("Процент диспетчеру"), [&m] { m.DispPercent(); });
    CalcMenu->addSeparator();
    // The new state is the opposite of the record's value and not the menu's check mark, as the
    // helper's handlers take no argument. The debts are refreshed for a stored order because the
    // sum to pay has changed.
    QAction* toPay = item(QStringLiteral("ShowClientSumm"), QStringLiteral("Сумма к оплате"), [this, &m] {
        m.ShowClientSumm(!m.record.ClientSummShown);
        if (m.record.stored())
            CheckForMust();
    });
    toPay->setCheckable(true);
    toPay->setChecked(m.record.ClientSummShown);
    QAction* freeze = item(QStringLiteral("FixClientMoney"), QStringLiteral("Заморозить сумму"),
                           [&m] { m.FreezeClient(!m.record.FixClientMoney); });
    freeze->setCheckable(true);
    freeze->setChecked(m.record.FixClientMoney);
    CalcMenu->popup(QCursor::pos());
}

// Rebuilt on each click like the calculation menu, but these items pass on the checked state that
// Qt has already switched when triggered is emitted. The marks set here must therefore match the
// record, or a click would set the value it already has.
void TOrderForm::CondSubMenuClick()
{
    if (!CondSubMenu->isVisible() || !CondSubMenu->isEnabled())
        return;
    CondMenu->clear();
    OrderWindowModel& m = *m_model;
    QAction* nal = CondMenu->addAction(QStringLiteral("Показать сумму разницы"));
    nal->setObjectName(QStringLiteral("NalToWorker"));
    nal->setCheckable(true);
    nal->setChecked(m.record.NalToWorker);
    connect(nal, &QAction::triggered, this, ui::Guard([this, &m](bool on) {
        m.SetNalToWorker(on);
        showMoney();
    }));
    QAction* freeze = CondMenu->addAction(QStringLiteral("Заморозить сумму"));
    freeze->setObjectName(QStringLiteral("FixWorkerMoney"));
    freeze->setCheckable(true);
    freeze->setChecked(m.record.FixWorkerMoney);
    connect(freeze, &QAction::triggered, this, ui::Guard([this, &m](bool on) {
        m.FreezeWorker(on);
        showMoney();
    }));
    CondMenu->popup(QCursor::pos());
}

// ---- Calculators ----------------------------------------------------------------------------------

void TOrderForm::OpenCalculator(ui::TMoneyEdit* field)
{
    // A field the user could not type in gets no calculator either, since the result is entered as
    // if typed.
    if (!field->isEnabled() || field->isReadOnly() || !field->isVisible())
        return;
    // A drop-down line for an expression ("1200*3+500"); Enter puts the
    // result into the field as if typed.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("CalculatorMenu"));
    // Each opening creates a new menu, which deletes itself and the line in it when closed,
    // whether by Enter or by a click elsewhere.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* line = new QLineEdit(menu);
    line->setObjectName(QStringLiteral("CalculatorLine"));
    line->setText(MoneyToStr(field->value()));
    line->selectAll();
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(line);
    menu->addAction(action);
    connect(line, &QLineEdit::returnPressed, this, ui::Guard([this, menu, line, field] {
        TFormula f;
        f.setText(line->text());
        // A wrong formula, a yes-or-no result or a number that is not finite, such as one from a
        // division by zero, is refused: the text turns red and the menu stays open for correction.
        // For "1200*3+500" the field gets 4100.
        if (f.MistakeCode() != 0 || f.IsBoolean() || !std::isfinite(f.FloatResult())) {
            line->setStyleSheet(QStringLiteral("color: red"));
            return;
        }
        // The value must be in the field before moneyTyped is called, because moneyTyped reads it
        // from there. The call is made directly, as textEdited reports only the user's own typing.
        field->setValue(Money::fromDouble(f.FloatResult()));
        menu->close();
        moneyTyped(field);
    }));
    menu->popup(field->mapToGlobal(QPoint(0, field->height())));
    line->setFocus();
}

// ---- The order's own rate --------------------------------------------------------------------------

void TOrderForm::TarifChangeBtnClick()
{
    // Opens the card of the rate that belongs to this order alone, either a fixed rate or an
    // ordinary tariff depending on FixTarif. An existing rate is opened for editing; otherwise a
    // new card is filled with the rates the order is calculated by now.
    OrderWindowModel& m = *m_model;
    if (!TarifChangeBtn->isEnabled() || !TarifChangeBtn->isVisible() || m.viewOnly() || !host())
        return;
    // The rate is named after the order: the order is stored first, with the
    // user's consent and through the ordinary save.
    if (!m.record.stored()) {
        if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение действия"),
                                          QStringLiteral("Ставка по заказу хранится вместе с заказом.<br><b>Сохранить "
                                                         "заказ</b> сейчас?")))
            return;
        // Both the result of the save and the record are checked, so the card opens only for an
        // order that is really stored.
        if (!OKBtnClick(true) || !m.record.stored())
            return;
    }
    const QString name = OrderTariffName(m.numberText());
    // An id of 0 means that the order has no rate of its own yet. It selects the prefilled new
    // card below and a different window name, so the cards for a new and an existing rate are told
    // apart; the number added to the name comes from this window's Tag.
    const int id = OrderOwnRateId(ctx().db(), m.record.FixTarif, name, m.record.kept(m.record.Links.tariff, name), false);
    const QString number = QString::number(Tag);
    if (m.record.FixTarif) {
        TFixTarifEditForm* card = TFixTarifEditForm::Open(
            *host(), id, Ref(), 14, (id ? QStringLiteral("FixTarifCardForm") : QStringLiteral("OrderNewFixTarifForm")) + number);
        if (!card)
            return;
        card->SetOrderMode(name);
        if (id == 0) {
            card->ClientPrice->setValue(m.pricing.rates.Client_FixPrice);
            card->WorkerPrice->setValue(m.pricing.rates.Worker_FixPrice);
        }
    } else {
        Tariff t;
        if (id != 0) {
            t = VehicleTypeStore(ctx()).LoadTariff(id);
        } else {
            t.AutoType_ID = kOrderTariffType;
            t.Name = name;
            const OrderRates& r = m.pricing.rates;
            // The list is filled by position: Rent, Tarif, Tonn and Kub first, then the four
            // worker rates. Swapping two of them would still compile but put a price into the
            // wrong field of the card.
            t.Rates = {r.Rent, r.Tarif, r.Tonn, r.Kub, r.WorkerPrice, r.WorkerMilePrice, r.WorkerTonn, r.WorkerKub};
        }
        TTarifEditForm* card = TTarifEditForm::Open(*host(), t, name, Ref(), 14,
                                                    (id ? QStringLiteral("TarifCardForm") : QStringLiteral("OrderNewTarifForm")) + number);
        if (card)
            card->SetOrderMode(name);
    }
}

}  // namespace kv
