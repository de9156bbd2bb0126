/*
 * Builds the statistics window, fills it from report::ManagerSalaryOf and remembers one of its
 * options between openings. A change of a filter field runs LoadData through the reload lambda;
 * LoadData turns the fields into a SalarySelection and writes the results through moneyText, which
 * rounds with shown. The constructor computes no figures: m_ready is set at its end, and the first
 * load is the load step given in Open. The OnlyPaid choice is read in the constructor and written
 * in closeEvent under the same key, one for each user.
 */
#include "reports/windows/UserStatisticUnit.h"

#include "platform/ini/IniFile.h"
#include "reports/ManagerSalary.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

// Section of the properties file that the constructor reads and closeEvent writes; a change here
// drops the choices already saved.
const QString kStatisticSection = QStringLiteral("TUserStatisticForm");

// Makes an output field: its text can be selected and copied but not edited. The parent owns it.
QLineEdit* Figure(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace

TUserStatisticForm::TUserStatisticForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Моя статистика"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this), 0, 0);
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    top->addWidget(CLT_Firm, 0, 1, 1, 4);
    PrevYearBtn = new QToolButton(this);
    PrevYearBtn->setObjectName(QStringLiteral("PrevYearBtn"));
    PrevYearBtn->setArrowType(Qt::LeftArrow);
    PrevYearBtn->setToolTip(QStringLiteral("Назад"));
    Year = new QLineEdit(this);
    Year->setObjectName(QStringLiteral("Year"));
    Year->setAlignment(Qt::AlignCenter);
    // An empty or partly typed year has to pass the validator, otherwise the field could not be
    // cleared and retyped; LoadData turns such a year away itself.
    Year->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Year));
    ui::LimitToFormat(Year, 4);
    NextYearBtn = new QToolButton(this);
    NextYearBtn->setObjectName(QStringLiteral("NextYearBtn"));
    NextYearBtn->setArrowType(Qt::RightArrow);
    NextYearBtn->setToolTip(QStringLiteral("Вперед"));
    Month = new QComboBox(this);
    Month->setObjectName(QStringLiteral("Month"));
    // The order is part of the logic: LoadData takes the index plus one as the month number, so
    // March, at index 2, gives 3.
    Month->addItems({QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"), QStringLiteral("Апрель"),
                     QStringLiteral("Май"), QStringLiteral("Июнь"), QStringLiteral("Июль"), QStringLiteral("Август"),
                     QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")});
    top->addWidget(PrevYearBtn, 1, 0);
    top->addWidget(Year, 1, 1);
    top->addWidget(NextYearBtn, 1, 2);
    top->addWidget(Month, 1, 3, 1, 2);
    top->setColumnStretch(3, 1);
    root->addLayout(top);

    auto* figures = new QGridLayout;
    // Lays one line of the grid as caption, field, caption, field; a null right field leaves the
    // second pair out.
    const auto row = [&](int y, const QString& leftCaption, QLineEdit* left, const QString& rightCaption, QLineEdit* right) {
        figures->addWidget(new QLabel(leftCaption, this), y, 0);
        figures->addWidget(left, y, 1);
        if (right) {
            figures->addWidget(new QLabel(rightCaption, this), y, 2);
            figures->addWidget(right, y, 3);
        }
    };
    TotalOrderCount = Figure(QStringLiteral("TotalOrderCount"), this);
    TotalOrderSumm = Figure(QStringLiteral("TotalOrderSumm"), this);
    TotalProfitSumm = Figure(QStringLiteral("TotalProfitSumm"), this);
    PlanSum = Figure(QStringLiteral("PlanSum"), this);
    OrderSumBonus = Figure(QStringLiteral("OrderSumBonus"), this);
    ProfitBonus = Figure(QStringLiteral("ProfitBonus"), this);
    SalarySum = Figure(QStringLiteral("SalarySum"), this);
    FullSalarySum = Figure(QStringLiteral("FullSalarySum"), this);
    QFont bold = FullSalarySum->font();
    bold.setBold(true);
    FullSalarySum->setFont(bold);
    row(0, QStringLiteral("ЗАКАЗОВ"), TotalOrderCount, QStringLiteral("ПЛАН"), PlanSum);
    row(1, QStringLiteral("ИТОГО"), TotalOrderSumm, QStringLiteral("БОНУС"), OrderSumBonus);
    row(2, QStringLiteral("ПРИБЫЛЬ"), TotalProfitSumm, QStringLiteral("БОНУС"), ProfitBonus);
    row(3, QStringLiteral("ОКЛАД"), SalarySum, QStringLiteral("ЗАРПЛАТА"), FullSalarySum);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    root->addLayout(figures);

    OnlyPaid = new QCheckBox(QStringLiteral("Только оплаченные заказы"), this);
    OnlyPaid->setObjectName(QStringLiteral("OnlyPaid"));
    OnlyOutsiders = new QCheckBox(QStringLiteral("Только привлеченные исполнители"), this);
    OnlyOutsiders->setObjectName(QStringLiteral("OnlyOutsiders"));
    root->addWidget(OnlyPaid);
    root->addWidget(OnlyOutsiders);
    root->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(CancelBtn);
    root->addLayout(bottom);
    // Moves the focus to the close button a moment after a pick in a box, once the box has
    // finished with the event that made the pick.
    Timer = new QTimer(this);
    Timer->setInterval(1);
    Timer->setSingleShot(true);

    // "(Все)", then the own firms the user may see; the main window's firm
    // when one is chosen there.
    {
        const OwnFirms& firms = LoadedOwnFirms(ctx);
        // The 0 stored with this item stands for no particular firm; LoadData turns it into
        // allFirms.
        CLT_Firm->addItem(QStringLiteral("(Все)"), 0);
        for (const OwnFirms::Firm& f : firms.firms)
            CLT_Firm->addItem(f.name, f.id);
        // A current firm that is not in the list gives -1 from findData, just as no current firm
        // does, and both fall back to the first item.
        const int at = firms.CurrentFirmID != 0 ? CLT_Firm->findData(firms.CurrentFirmID) : -1;
        CLT_Firm->setCurrentIndex(at < 0 ? 0 : at);
    }
    const QDate today = ctx.clock().now().date();
    Year->setText(QString::number(today.year()));
    Month->setCurrentIndex(today.month() - 1);
    // Without a work folder there is no properties file: the box stays unchecked here and
    // closeEvent saves nothing. The key ends in the user's number, for example "OnlyPaid_7", so
    // users sharing the folder keep separate choices. OnlyOutsiders is not kept.
    if (!ctx.env().WorkDir.isEmpty()) {
        const IniFile ini(QDir(ctx.env().WorkDir).filePath(kPropertiesFile));
        OnlyPaid->setChecked(ini.readBool(kStatisticSection, QStringLiteral("OnlyPaid_") + QString::number(ctx.session().UserID), false));
    }

    // Common answer to a filter change. LoadData runs inside the guard, so an exception from it is
    // not thrown straight into Qt's signal delivery.
    const auto reload = [this] {
        if (m_ready)
            ui::RunGuarded([this] { LoadData(); });
    };
    connect(Month, &QComboBox::currentIndexChanged, this, reload);
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, reload);
    // Fires on each keystroke and also on the setText of the year arrows, which therefore need no
    // reload of their own. While 2024 is typed into an empty field, only the fourth digit gets as
    // far as a query.
    connect(Year, &QLineEdit::textChanged, this, reload);
    connect(OnlyPaid, &QCheckBox::toggled, this, reload);
    connect(OnlyOutsiders, &QCheckBox::toggled, this, reload);
    // Unlike currentIndexChanged, activated comes only from the user's own pick, so a change made
    // by code does not move the focus.
    connect(Month, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    connect(CLT_Firm, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { CancelBtn->setFocus(); }));
    // Moves the year by one within 1000 to 9999, which keeps it at the four digits LoadData asks
    // for. At 9999 the right arrow does nothing, nor do the arrows on an empty field; from 999 the
    // right arrow gives 1000.
    const auto step = [this](int by) {
        bool ok = false;
        const int y = Year->text().toInt(&ok);
        if (ok && y + by >= 1000 && y + by <= 9999)
            Year->setText(QString::number(y + by));
    };
    connect(PrevYearBtn, &QToolButton::clicked, this, ui::Guard([step] { step(-1); }));
    connect(NextYearBtn, &QToolButton::clicked, this, ui::Guard([step] { step(1); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    m_ready = true;
    ui::SetDesignedSize(this, {460, 300});
}

// Rounds an amount to what the window displays: whole units when zeros are hidden, otherwise
// hundredths. LoadData adds the pay from amounts rounded this way, so the total agrees with the
// fields: three amounts of 100.4 in whole units give 100 + 100 + 100 = 300, while their exact sum
// 301.2 would show as 301. In the default rounding mode nearbyint takes halves to the even
// neighbour, so 2.5 becomes 2.
double TUserStatisticForm::shown(double v) const
{
    return ctx().options().system.EnableOrderHideZeros ? std::nearbyint(v) : std::nearbyint(v * 100.0) / 100.0;
}

// Gives 1234.5 as "1234,50", or as "1234" when zeros are hidden, followed by a blank and the
// currency unless that is hidden or empty.
QString TUserStatisticForm::moneyText(double v) const
{
    const bool whole = ctx().options().system.EnableOrderHideZeros;
    QString t = QString::number(shown(v), 'f', whole ? 0 : 2);
    // Done before the currency is added, so that a point in the currency's own text stays a point.
    t.replace(u'.', u',');
    if (!ctx().options().system.EnableOrderHideCurrency && !ctx().caches().Currency.trimmed().isEmpty())
        t += u' ' + ctx().caches().Currency.trimmed();
    return t;
}

void TUserStatisticForm::LoadData()
{
    bool ok = false;
    const int year = Year->text().toInt(&ok);
    // The length is tested as well, since a half-typed year such as 202 is a valid number too.
    // This comes before the connection check, so typing costs no trip to the database.
    if (!ok || Year->text().size() != 4)
        return;
    ctx().CheckConnection();
    const QDate first(year, Month->currentIndex() + 1, 1);
    report::SalarySelection s;
    s.begin = first;
    // The last day of the month itself, found by stepping back from the next month: 1 February
    // 2024 leads to 1 March and back to 29 February. December runs over into the next year
    // correctly.
    s.end = first.addMonths(1).addDays(-1);
    s.onlyPaid = OnlyPaid->isChecked();
    s.onlyOutsiders = OnlyOutsiders->isChecked();
    s.firmId = CLT_Firm->currentData().toInt();
    s.allFirms = s.firmId == 0;
    report::SalaryRates rates;
    // The call also receives rates to fill in, so the salary and the plan may be read only after
    // it.
    const report::ManagerSalary pay = report::ManagerSalaryOf(ctx(), ctx().session().UserID, s, &rates);
    const QString currency = ctx().caches().Currency;
    SalarySum->setText(moneyText(rates.SalarySum.toDouble()));
    PlanSum->setText(moneyText(rates.Plan.toDouble()));
    TotalOrderCount->setText(QString::number(pay.OrderCount));
    TotalOrderSumm->setText(moneyText(pay.OrderSumm.toDouble()));
    TotalProfitSumm->setText(moneyText(pay.ProfitSumm.toDouble()));
    const double sumBonus = pay.SoleSumBonus + pay.MainSumBonus + pay.CoSumBonus;
    // The client manager's and director's bonuses have no field of their own and are counted with
    // the profit bonus.
    const double profitBonus = pay.SoleProfitBonus + pay.MainProfitBonus + pay.CoProfitBonus + pay.ClientManagerBonus + pay.DirectorBonus;
    OrderSumBonus->setText(moneyText(sumBonus));
    ProfitBonus->setText(moneyText(profitBonus));
    // The pay is the sum of the three amounts as they are shown.
    FullSalarySum->setText(moneyText(shown(rates.SalarySum.toDouble()) + shown(sumBonus) + shown(profitBonus)));
    // The fields are reused from load to load, so an empty text must also take away the tool tip
    // and cursor left by the month before.
    const auto hint = [](QLineEdit* field, const QString& text) {
        field->setToolTip(text);
        if (text.isEmpty())
            field->unsetCursor();
        else
            field->setCursor(Qt::WhatsThisCursor);
    };
    hint(OrderSumBonus, report::SalaryBreakdown(pay, report::kSumBonusParts, currency));
    hint(ProfitBonus, report::SalaryBreakdown(pay, report::kProfitBonusParts, currency));
}

// Saves the choice before the base class handles the event, under the condition the constructor
// uses for reading.
void TUserStatisticForm::closeEvent(QCloseEvent* e)
{
    if (!ctx().env().WorkDir.isEmpty()) {
        IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
        ini.writeBool(kStatisticSection, QStringLiteral("OnlyPaid_") + QString::number(ctx().session().UserID), OnlyPaid->isChecked());
    }
    TChildForm::closeEvent(e);
}

void TUserStatisticForm::keyPressEvent(QKeyEvent* e)
{
    // F1 ends here; the other keys go on to the base class.
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("moya_statistika.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The load step fills in the figures the constructor left blank and puts the focus on the close
// button rather than on a filter field.
TUserStatisticForm* TUserStatisticForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TUserStatisticForm>(
        host, {.name = QStringLiteral("UserStatisticForm"), .command = command, .buttonCaption = QStringLiteral("Моя статистика")},
        {.load = [](TUserStatisticForm& w) {
            w.LoadData();
            w.CancelBtn->setFocus();
        }});
}

}  // namespace kv
