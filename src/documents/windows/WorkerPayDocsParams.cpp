// The parameters page of the performer documents wizard: the kinds with
// their numbers, postfixes, dates and copies, the VAT, the conditions and
// the modes, and their rules.
#include "documents/windows/WorkerPayDocsUnit.h"
#include "documents/windows/WorkerPayDocsWidgets.h"

#include "documents/windows/PDSettingsUnit.h"
#include "shell/VatRates.h"
#include "ui/VatRateField.h"
#include "shell/AppContext.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

using namespace workerdocs;

// Creates the page's widgets, gives them their first values and only then connects most of the
// rules, so that filling does not set them off. BeginDate and EndDate are set here but not
// created, so they must exist before this is called.
QWidget* TWorkerPayDocsForm::buildParams()
{
    auto* page = new QWidget(Pager);
    auto* l = new QVBoxLayout(page);
    auto* kinds = new QGridLayout;
    // Holds the second to fourth kinds, so that commonNumberChanged can hide them in one step. The
    // first kind sits on the page itself, in a grid of its own.
    FaktActPanel = new QWidget(page);
    FaktActPanel->setObjectName(QStringLiteral("FaktActPanel"));
    auto* rest = new QGridLayout(FaktActPanel);
    rest->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
        QWidget* parent = k == 0 ? page : FaktActPanel;
        QGridLayout* g = k == 0 ? kinds : rest;
        // Each grid counts its rows from 0: kind 0 is row 0 of the first, and kinds 1 to 3 are
        // rows 0 to 2 of the second.
        const int row = k == 0 ? 0 : k - 1;
        const std::size_t i = std::size_t(k);
        KindDoc[i] = box(parent, QString::fromUtf8(kKindNames[k]), QString::fromUtf8(kKindCaptions[k]));
        KindDoc[i]->setToolTip(QString::fromUtf8(kKindHints[k]));
        // Ticked before the toggled signal is connected below, so kindChanged does not run while
        // the page is half built.
        KindDoc[i]->setChecked(true);
        Number[i] = field(parent, QString::fromUtf8(kNumberNames[k]), 10, QStringLiteral("[0-9]*"));
        Number[i]->installEventFilter(this);
        // The doubled escapes leave a pattern that takes any character but a backslash.
        Postfix[i] = field(parent, QString::fromUtf8(kPostfixNames[k]), 20, QStringLiteral("[^\\\\]*"));
        ui::LimitToColumn(Postfix[i], QStringLiteral("ИспПлатежи"), QStringLiteral("Постфикс"));
        Date[i] = dateEdit(parent, QString::fromUtf8(kDateNames[k]));
        auto* numberLabel = new QLabel(k == 0 ? QStringLiteral("№ счета:") : QStringLiteral("№:"), parent);
        if (k == 0)
            AccountNumberLabel = numberLabel;
        g->addWidget(KindDoc[i], row, 0);
        g->addWidget(numberLabel, row, 1);
        g->addWidget(Number[i], row, 2);
        if (k > 0) {
            // The six buttons lie in one array: 0 to 2 copy numbers and 3 to 5 copy dates. Kind k
            // has k - 1 and k + 2, so kind 2 has the entries 1 and 4, named EqualBtn2 and
            // EqualBtn5.
            EqualBtn[std::size_t(k - 1)] = new QPushButton(QStringLiteral("="), parent);
            EqualBtn[std::size_t(k + 2)] = new QPushButton(QStringLiteral("="), parent);
            for (QPushButton* b : {EqualBtn[std::size_t(k - 1)], EqualBtn[std::size_t(k + 2)]}) {
                b->setToolTip(QStringLiteral("Скопировать"));
                // Pressed without taking the focus from the field.
                b->setFocusPolicy(Qt::NoFocus);
            }
            EqualBtn[std::size_t(k - 1)]->setObjectName(QStringLiteral("EqualBtn%1").arg(k));
            EqualBtn[std::size_t(k + 2)]->setObjectName(QStringLiteral("EqualBtn%1").arg(k + 3));
            g->addWidget(EqualBtn[std::size_t(k - 1)], row, 3);
        }
        g->addWidget(new QLabel(QStringLiteral("Постфикс:"), parent), row, 4);
        g->addWidget(Postfix[i], row, 5);
        g->addWidget(new QLabel(QStringLiteral("от"), parent), row, 6);
        g->addWidget(Date[i], row, 7);
        if (k > 0)
            g->addWidget(EqualBtn[std::size_t(k + 2)], row, 8);
        connect(KindDoc[i], &QCheckBox::toggled, this, [this] { kindChanged(); });
    }
    l->addLayout(kinds);
    l->addWidget(FaktActPanel);
    // The copy buttons take the nearest ticked kind above.
    for (int k = 1; k < 4; ++k) {
        // With kinds 0 and 1 ticked and 2 not, the button of kind 3 copies from kind 1. When no
        // kind above is ticked, the field keeps its text.
        connect(EqualBtn[std::size_t(k - 1)], &QPushButton::clicked, this, ui::Guard([this, k] {
            for (int j = k - 1; j >= 0; --j)
                if (KindDoc[std::size_t(j)]->isChecked()) {
                    Number[std::size_t(k)]->setText(Number[std::size_t(j)]->text());
                    return;
                }
        }));
        connect(EqualBtn[std::size_t(k + 2)], &QPushButton::clicked, this, ui::Guard([this, k] {
            for (int j = k - 1; j >= 0; --j)
                if (KindDoc[std::size_t(j)]->isChecked()) {
                    Date[std::size_t(k)]->setDate(Date[std::size_t(j)]->date());
                    return;
                }
        }));
    }

    CommonNumber = box(page, QStringLiteral("CommonNumber"), QStringLiteral("Единый номер"));
    l->addWidget(CommonNumber);

    auto* vat = new QHBoxLayout;
    NDS = field(page, QStringLiteral("NDS"), 2, QStringLiteral("[0-9]*"));
    NDSRule = new QComboBox(page);
    NDSRule->setObjectName(QStringLiteral("NDSRule"));
    NDSRule->addItems({QStringLiteral("внутри"), QStringLiteral("выделенный"), QStringLiteral("сверху")});
    // The enum value serves as the combo's index, so the order of the items above must keep
    // matching it.
    NDSRule->setCurrentIndex(NdsApart);
    WithoutNDS = box(page, QStringLiteral("WithoutNDS"), QStringLiteral("Без НДС"));
    WithoutNDSPanel = new QLabel(QStringLiteral("Без налога на добавленную стоимость"), page);
    WithoutNDSPanel->setObjectName(QStringLiteral("WithoutNDSPanel"));
    WithoutNDSPanel->hide();
    vat->addWidget(new QLabel(QStringLiteral("НДС, %:"), page));
    vat->addWidget(NDS);
    vat->addWidget(new QLabel(QStringLiteral("Расчет НДС"), page));
    vat->addWidget(NDSRule);
    vat->addWidget(WithoutNDSPanel);
    vat->addWidget(WithoutNDS);
    vat->addStretch(1);
    l->addLayout(vat);

    auto* groups = new QHBoxLayout;
    auto* conditions = new QGroupBox(QStringLiteral("Условия"), page);
    {
        auto* g = new QGridLayout(conditions);
        OnlyCashless = box(conditions, QStringLiteral("OnlyCashless"), QStringLiteral("Только безналичные заказы"));
        OnlyUnpaid = box(conditions, QStringLiteral("OnlyUnpaid"), QStringLiteral("Только неоплаченные заказы"));
        SetPaymentLimit = box(conditions, QStringLiteral("SetPaymentLimit"), QStringLiteral("Установить срок оплаты"));
        LimitDateOption = box(conditions, QStringLiteral("LimitDateOption"), QString());
        LimitDate = dateEdit(conditions, QStringLiteral("LimitDate"));
        SetClientPayment = box(conditions, QStringLiteral("SetClientPayment"), QStringLiteral("Провести оплату по счету"));
        g->addWidget(OnlyCashless, 0, 0, 1, 3);
        g->addWidget(OnlyUnpaid, 1, 0, 1, 3);
        g->addWidget(SetPaymentLimit, 2, 0);
        g->addWidget(LimitDateOption, 2, 1);
        g->addWidget(LimitDate, 2, 2);
        g->addWidget(SetClientPayment, 3, 0, 1, 3);
        // Matches the unticked SetPaymentLimit. Its handler below shows both widgets, but the date
        // can be edited only once LimitDateOption is ticked too.
        LimitDateOption->hide();
        LimitDate->hide();
        LimitDate->setEnabled(false);
    }
    auto* modes = new QGroupBox(QStringLiteral("Режимы"), page);
    {
        auto* g = new QVBoxLayout(modes);
        Literal = box(modes, QStringLiteral("Literal"), QStringLiteral("Буквенное обозначение номера"));
        PayFaceOption = box(modes, QStringLiteral("PayFaceOption"), QStringLiteral("Выбрать плательщика"));
        Invisible = box(modes, QStringLiteral("Invisible"), QStringLiteral("Не показывать документы"));
        SettingsBtn = new ui::TLinkLabel(QStringLiteral("Настройки"), modes);
        SettingsBtn->setObjectName(QStringLiteral("SettingsBtn"));
        // The list's type is written out because check boxes and a link label have no common type
        // to deduce.
        for (QWidget* w : std::initializer_list<QWidget*>{Literal, PayFaceOption, Invisible, SettingsBtn})
            g->addWidget(w);
    }
    auto* copies = new QGroupBox(QStringLiteral("Количество копий:"), page);
    copies->setObjectName(QStringLiteral("CopyPanel"));
    {
        auto* g = new QGridLayout(copies);
        for (int k = 0; k < 4; ++k) {
            PDCopy[std::size_t(k)] = field(copies, QStringLiteral("PDCopy%1").arg(k + 1), 2, QStringLiteral("[0-9]*"));
            g->addWidget(new QLabel(QString::fromUtf8(kKindCaptions[k]), copies), k, 0);
            g->addWidget(PDCopy[std::size_t(k)], k, 1);
            QLineEdit* e = PDCopy[std::size_t(k)];
            // An emptied copy count becomes 1 when the field is left; a typed 0 stays.
            connect(e, &QLineEdit::editingFinished, this, [e] {
                if (e->text().isEmpty())
                    e->setText(QStringLiteral("1"));
            });
        }
        const char* const initial[] = {"1", "1", "2", "1"};
        for (int k = 0; k < 4; ++k)
            PDCopy[std::size_t(k)]->setText(QString::fromUtf8(initial[k]));
    }
    groups->addWidget(conditions);
    groups->addWidget(modes);
    groups->addWidget(copies);
    l->addLayout(groups);
    l->addStretch(1);

    const Rights& r = ctx().rights();
    // Without the right the box is only hidden. It still exists, so code that reads it needs no
    // check for null.
    SetClientPayment->setVisible(r.ACCESS_PD_WRK_EDIT);
    SettingsBtn->setVisible(r.ACCESS_PD_SETTINGS);
    OnlyCashless->setChecked(true);
    OnlyUnpaid->setChecked(true);
    const QDate now = ctx().clock().now().date();
    // Keeps date handlers that honour m_loading quiet while today's date is put into all the
    // fields.
    m_loading = true;
    for (QDateEdit* d : Date)
        d->setDate(now);
    LimitDate->setDate(now);
    BeginDate->setDate(now);
    EndDate->setDate(now);
    m_loading = false;

    // An emptied rate keeps the last whole number typed.
    connect(NDS, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The flag tells a typed 0, which is stored, from an empty text, which toInt would also
        // turn into 0.
        bool ok = false;
        const int rate = text.toInt(&ok);
        if (ok)
            m_lastNds = rate;
    });
    connect(CommonNumber, &QCheckBox::toggled, this, [this] { commonNumberChanged(); });
    connect(Literal, &QCheckBox::toggled, this, [this] { literalChanged(); });
    connect(WithoutNDS, &QCheckBox::toggled, this, [this] { withoutNdsChanged(); });
    // Only the first kind's date decides the VAT rate; the dates of the other kinds do not start
    // the check.
    connect(Date[0], &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            CheckNDSRate();
    });
    for (QCheckBox* c : {OnlyCashless, OnlyUnpaid})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_loading)
                return;
            // The order list depends on these conditions, so it is read again, but only while
            // orders are picked by hand. UpdateInfo follows in both cases.
            if (NeedOrderCheck->isChecked())
                LoadOrderList();
            UpdateInfo();
        });
    connect(SetPaymentLimit, &QCheckBox::toggled, this, [this](bool on) {
        LimitDateOption->setVisible(on);
        LimitDate->setVisible(on);
    });
    connect(LimitDateOption, &QCheckBox::toggled, LimitDate, &QWidget::setEnabled);
    connect(PayFaceOption, &QCheckBox::toggled, this,
            [this](bool on) { Pager->setTabVisible(Pager->indexOf(PayFaceSheet), on); });
    connect(SettingsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The right is asked again at the click, although the link is hidden without it, and a
        // form without a host opens nothing.
        if (host() && ctx().rights().ACCESS_PD_SETTINGS)
            TPDSettingsForm::Open(*host());
    }));
    // The copy buttons are seen while a number (a date) field has the focus.
    m_focusFollow = connect(qApp, &QApplication::focusChanged, this, [this] { updateEqualButtons(); });
    // No change of focus has come yet, so the first state of the buttons is set by hand.
    updateEqualButtons();
    return page;
}

// ---- Rules of the page --------------------------------------------------------------

void TWorkerPayDocsForm::CheckNDSRate()
{
    // A standard rate follows the law of the document's day (18 % before
    // 2019, 20 % up to 2025, 22 % from 2026); 10, 7, 5 and 0 stay.
    const QDate day = Date[0]->date();
    // The text is written only when the rate differs. Writing it fires textChanged, so m_lastNds
    // follows the new rate.
    const QString rate = VatRateTextOn(day, NDS->text());
    if (rate != NDS->text())
        NDS->setText(rate);
    // Done even when the rate stays, because the rates offered depend on the day.
    ui::OfferVatRates(NDS, day);
}

// ---- Parameters -----------------------------------------------------------------

void TWorkerPayDocsForm::kindChanged()
{
    // Copies of the kinds to be made only.
    for (std::size_t k = 0; k < 4; ++k)
        PDCopy[k]->setEnabled(KindDoc[k]->isChecked());
    // The copy fields and the buttons follow the ticks even during loading; only the order list
    // and the summary wait until m_loading is off.
    updateEqualButtons();
    if (m_loading)
        return;
    if (NeedOrderCheck->isChecked())
        LoadOrderList();
    UpdateInfo();
}

// Locks the VAT fields while the box is ticked and shows the label in their row. The rate's text
// is kept, so unticking brings the same rate back into use.
void TWorkerPayDocsForm::withoutNdsChanged()
{
    const bool on = WithoutNDS->isChecked();
    WithoutNDSPanel->setVisible(on);
    NDS->setEnabled(!on);
    NDSRule->setEnabled(!on);
    // The second kind is switched only when the state really changed. A repeated call with the
    // same state thus leaves alone a tick the user has set since. Switching it runs kindChanged as
    // well.
    if (on != m_lastWithoutNds)
        KindDoc[1]->setChecked(!on);
    m_lastWithoutNds = on;
}

// One number for all kinds: the panel with the other three is hidden, but their boxes keep their
// ticks. The first number is copied to them only at this moment; a later edit of it is not carried
// over here, and unticking leaves the copies in place.
void TWorkerPayDocsForm::commonNumberChanged()
{
    const bool on = CommonNumber->isChecked();
    FaktActPanel->setVisible(!on);
    AccountNumberLabel->setText(on ? QStringLiteral("№:") : QStringLiteral("№ счета:"));
    if (on)
        for (std::size_t k = 1; k < 4; ++k)
            Number[k]->setText(Number[0]->text());
}

// Puts 0 into every number field and locks it, which leaves the postfix to identify the document:
// TWorkerOrderPDForm::LoadLog shows a number 0 by its postfix alone.
void TWorkerPayDocsForm::literalChanged()
{
    const bool on = Literal->isChecked();
    for (QLineEdit* n : Number) {
        if (on)
            n->setText(QStringLiteral("0"));
        n->setEnabled(!on);
    }
    // The numbers overwritten by 0 are not remembered, so WorkerGridClick is run in place of
    // restoring them.
    if (!on)
        WorkerGridClick();
}

void TWorkerPayDocsForm::updateEqualButtons()
{
    // Counts the kinds from 1, unlike the arrays, to match the numbers in the button names.
    const auto on = [this](int k) { return KindDoc[std::size_t(k - 1)]->isChecked(); };
    // A button needs its own kind ticked and at least one above it to copy from. With kinds 1 and
    // 3 ticked only the second entry is true, so a focused number field shows EqualBtn2 alone.
    const bool show[] = {on(2) && on(1), on(3) && (on(2) || on(1)), on(4) && (on(3) || on(2) || on(1))};
    // Null when no widget of the application has the focus, which hides all six buttons. They
    // refuse the focus themselves; otherwise a press would take it from the field and hide the
    // button before its click.
    const QWidget* focus = QApplication::focusWidget();
    bool numbers = false, dates = false;
    for (std::size_t k = 0; k < 4; ++k) {
        numbers = numbers || (focus && focus == Number[k]);
        // The ancestor test counts the inner parts of a date field, such as its line editor, as
        // the field itself.
        dates = dates || (focus && (focus == Date[k] || Date[k]->isAncestorOf(focus)));
    }
    for (int i = 0; i < 3; ++i) {
        EqualBtn[std::size_t(i)]->setVisible(show[i] && numbers);
        EqualBtn[std::size_t(i + 3)]->setVisible(show[i] && dates);
    }
}

// Moves the focus to ReportBtn unless the user is typing in the search field, which is tested at
// the call and not when the timer fires. The delay lets the event being handled finish first, and
// a form destroyed meanwhile cancels the timer.
void TWorkerPayDocsForm::focusReportSoon()
{
    if (SearchField->hasFocus())
        return;
    QTimer::singleShot(1, this, ui::Guard([this] { ReportBtn->setFocus(); }));
}

}  // namespace kv
