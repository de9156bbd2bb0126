/*
 * Shows a set of finished journal sums as read-only text and adds nothing up itself. ShowTotals
 * opens the window and hands it the settings first and the totals second, because SetTotals
 * formats each sum with the kopecks flag and the unit that ApplySettings left in the window. The
 * texts are made once per SetTotals call, so a later change of the settings shows after both calls
 * are made again, in that order. Escape and the close button end the window by the same route.
 */
#include "journal/windows/TotalUnit.h"

#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

// The unit is joined without a blank, so a space between number and unit has to be part of the
// unit itself. An empty unit leaves the bare number.
QString TotalMoneyText(const Money& m, bool noKopecks, const QString& unit)
{
    return FormatJournalNumber(m.toDouble(), true, noKopecks) + unit;
}

TTotalForm::TTotalForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Итого по журналу"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Adds one caption and field pair as the next grid row. rowCount() grows with each pair, so
    // the order of the calls below is the order on the screen. captionOut hands the label back for
    // a caption that must be reached later, as the insurance one is when it is hidden.
    auto field = [&](const char* name, const char* caption, const char* colour, QLabel** captionOut = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(QString::fromLatin1(colour)));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setStyleSheet(QStringLiteral("font-weight: bold; background: #FDFDFD;"));
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (captionOut)
            *captionOut = label;
        return edit;
    };
    Summ = field("Summ", "СУММА ЗАКАЗОВ", "#2B79C2");
    ClientSumm = field("ClientSumm", "К ОПЛАТЕ", "#2B79C2");
    WorkerMoney = field("WorkerMoney", "ИСПОЛНИТЕЛЯМ", "#C2452B");
    DispMoney = field("DispMoney", "ДИСПЕТЧЕРАМ", "#C2452B");
    BonusSum = field("BonusSum", "БОНУС", "#C28A00");
    Insurance = field("Insurance", "СТРАХОВАНИЕ", "#6B6B6B", &m_insuranceCaption);
    Profit = field("Profit", "ПРИБЫЛЬ", "#3E9A3A");
    column->addLayout(grid);
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    column->addWidget(OrderCountLabel);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // As a child window the form sits in a frame, and the frame has to be closed with it; without
    // a frame the form closes itself.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (QWidget* frame = SubWindow())
            frame->close();
        else
            close();
    }));
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    ui::SetDesignedSize(this, {330, 330});
}

// Stores the kopecks flag and the unit for the next SetTotals and leaves texts already shown as
// they are. A hidden currency is kept as an empty unit.
void TTotalForm::ApplySettings(const JournalSettings& s)
{
    // Caption and field are switched together, or a caption would stand beside an empty place.
    m_insuranceCaption->setVisible(s.InsuranceService);
    Insurance->setVisible(s.InsuranceService);
    m_noKopecks = s.EnableOrderHideZeros;
    m_unit = s.EnableOrderHideCurrency ? QString() : s.Currency;
}

// Fills the insurance field even while it is hidden, so its visibility depends on ApplySettings
// alone.
void TTotalForm::SetTotals(const JournalTotals& t)
{
    const std::pair<QLineEdit*, Money> values[] = {{Summ, t.Summ},         {ClientSumm, t.ClientSumm},
                                                   {WorkerMoney, t.WorkerMoney}, {DispMoney, t.DispMoney},
                                                   {BonusSum, t.BonusSum}, {Insurance, t.Insurance},
                                                   {Profit, t.Profit}};
    for (const auto& [edit, money] : values)
        edit->setText(TotalMoneyText(money, m_noKopecks, m_unit));
    OrderCountLabel->setText(QStringLiteral("Количество заказов:  ") + QString::number(t.OrderCount));
}

void TTotalForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("itogo_po_zhurnalu.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Goes through the button, so the choice between frame and form is made in one place.
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The prepare step reads totals and settings through references, so both must live until it has
// run.
TTotalForm* ShowTotals(TDesktopForm& desktop, const JournalTotals& totals, const JournalSettings& settings)
{
    return OpenChildWindow<TTotalForm>(desktop, {.name = QStringLiteral("TotalForm"), .checkConnection = false},
                                       {.prepare =
                                            [&](TTotalForm& w) {
                                                w.ApplySettings(settings);
                                                w.SetTotals(totals);
                                            },
                                        .load = [](TTotalForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv
