/*
 * Edits the pay terms of one user: fixed sums, a set of percentages and the user's head. The
 * percentage fields sit in the Percent array under their SalaryPercent value, and loading and
 * saving walk that array instead of naming fields. User_ID must be set before LoadData, and both
 * the reading and the saving use it. OKBtnClick checks every percentage before the store is
 * called, so one bad field means that nothing is saved.
 */
#include "admin/windows/SalaryUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/MoneyEdit.h"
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
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// In characters, comma included: "12,75" just fits.
constexpr int kPercentLength = 5;

}  // namespace

TSalaryForm::TSalaryForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Зарплата"));
    auto* col = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    col->addWidget(Pager, 1);

    // Builds one percentage field and files it under its enum value. Each SalaryPercent below
    // Count needs a row made here, because LoadData and OKBtnClick go through all of them and
    // would find no field for one left out.
    const auto percentRow = [this](QFormLayout* form, const QString& caption, SalaryPercent which) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(SalaryPercentColumn(which));
        ui::LimitToFormat(e, kPercentLength);
        // Keeps out signs, points and letters but not a misplaced comma: "1,,2" can be typed, so
        // OKBtnClick still has to parse the text.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
        e->installEventFilter(this);
        Percent[size_t(which)] = e;
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(new QLabel(QStringLiteral("%"), this));
        form->addRow(caption, row);
    };
    // The two values are told apart by position alone: the bonus on order sums first, the bonus on
    // profit second. Swapped in a call, the fields would load and save each other's rate under the
    // wrong caption.
    const auto block = [&](QWidget* parent, const QString& title, SalaryPercent sums, SalaryPercent profit) {
        auto* box = new QGroupBox(title, parent);
        auto* f = new QFormLayout(box);
        percentRow(f, QStringLiteral("Бонус от суммы заказов:"), sums);
        percentRow(f, QStringLiteral("Бонус от прибыли:"), profit);
        return box;
    };

    auto* main = new QWidget(Pager);
    main->setObjectName(QStringLiteral("MainPage"));
    auto* mc = new QVBoxLayout(main);
    auto* mf = new QFormLayout;
    SalarySum = new ui::TMoneyEdit(main);
    SalarySum->setObjectName(QStringLiteral("SalarySum"));
    mf->addRow(QStringLiteral("Сумма оклада:"), SalarySum);
    PlanSum = new ui::TMoneyEdit(main);
    PlanSum->setObjectName(QStringLiteral("PlanSum"));
    mf->addRow(QStringLiteral("План прибыли:"), PlanSum);
    mc->addLayout(mf);
    OverPlan = new QCheckBox(QStringLiteral("Бонусы сверх плана"), main);
    OverPlan->setObjectName(QStringLiteral("OverPlan"));
    mc->addWidget(OverPlan);
    mc->addWidget(new QLabel(QStringLiteral("<b>Бонусы по заказам</b>"), main));
    BonusPager = new QTabWidget(main);
    BonusPager->setObjectName(QStringLiteral("BonusPager"));
    auto* one = new QWidget(BonusPager);
    auto* oc = new QVBoxLayout(one);
    oc->addWidget(block(one, QStringLiteral("При выполнении плана"), SalaryPercent::Percentage, SalaryPercent::ProfitPercent));
    oc->addWidget(block(one, QStringLiteral("При невыполнении плана"), SalaryPercent::NoPlanPercentage,
                        SalaryPercent::NoPlanProfitPercent));
    // The page order counts: OKBtnClick treats page 1 of this pager as the one for two managers
    // and falls back to page 0.
    BonusPager->addTab(one, QStringLiteral("1 менеджер"));
    auto* two = new QWidget(BonusPager);
    auto* tc = new QVBoxLayout(two);
    tc->addWidget(block(two, QStringLiteral("Основной менеджер"), SalaryPercent::M1_Percentage, SalaryPercent::M1_ProfitPercent));
    tc->addWidget(block(two, QStringLiteral("Со-менеджер"), SalaryPercent::M2_Percentage, SalaryPercent::M2_ProfitPercent));
    BonusPager->addTab(two, QStringLiteral("2 менеджера"));
    mc->addWidget(BonusPager, 1);
    Pager->addTab(main, QStringLiteral("Основное"));

    auto* more = new QWidget(Pager);
    more->setObjectName(QStringLiteral("ManagerPage"));
    auto* af = new QFormLayout(more);
    percentRow(af, QStringLiteral("Бонус менеджеру клиента от прибыли:"), SalaryPercent::ManagerProfitPercent);
    Director = new QComboBox(more);
    Director->setObjectName(QStringLiteral("Director"));
    af->addRow(QStringLiteral("Руководитель данного менеджера:"), Director);
    percentRow(af, QStringLiteral("Бонус руководителю от прибыли:"), SalaryPercent::DirectorProfitPercent);
    // This page must stay at index 1, where OKBtnClick looks for a wrongly filled field before it
    // falls back to page 0.
    Pager->addTab(more, QStringLiteral("Дополнительно"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // activated comes only from a choice by the user, so filling the list in LoadData does not
    // move the focus.
    connect(Director, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    ui::SetDesignedSize(this, {430, 440});
}

TSalaryForm* TSalaryForm::Open(TChildWindowHost& host, int userId, const QString& rowText)
{
    // The user's key is set in prepare because LoadData needs it to find the settings.
    return OpenChildWindow<TSalaryForm>(
        host, {.name = QStringLiteral("SalaryForm"), .buttonCaption = QStringLiteral("Зарплата: ") + rowText},
        {.prepare = [userId](TSalaryForm& w) { w.User_ID = userId; },
         .load =
             [](TSalaryForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
}

void TSalaryForm::LoadData()
{
    const SalarySettings s = m_store.Load(User_ID);
    SalarySum->setValue(s.SalarySum);
    PlanSum->setValue(s.Plan);
    OverPlan->setChecked(s.OverPlan);
    for (int i = 0; i < int(SalaryPercent::Count); ++i)
        // A stored rate longer than the field takes is shown (and kept) whole.
        ui::SetStoredText(Percent[size_t(i)], SalaryPercentText(s.Percents[size_t(i)]));
    // Emptied first, so that loading again does not double the entries.
    Director->clear();
    // The entry for no head carries the key 0, which OKBtnClick reads back as Director_ID.
    Director->addItem(QStringLiteral("(нет)"), 0);
    for (const NamedId& h : m_store.Heads(User_ID))
        Director->addItem(h.Name, h.ID);
    const int at = Director->findData(s.Director_ID);
    // findData gives -1 for a key that is not among the entries; "(нет)" at index 0 is shown then.
    Director->setCurrentIndex(at < 0 ? 0 : at);
}

// The fields are checked in the order of the enum, and the first bad one ends the attempt with the
// focus on it. The window closes only after the store has accepted the settings.
void TSalaryForm::OKBtnClick()
{
    SalarySettings s;
    s.SalarySum = SalarySum->value();
    s.Plan = PlanSum->value();
    s.OverPlan = OverPlan->isChecked();
    for (int i = 0; i < int(SalaryPercent::Count); ++i) {
        QLineEdit* field = Percent[size_t(i)];
        const std::optional<double> v = ParseSalaryPercent(field->text());
        if (!v) {
            // Both pagers are turned before setFocus, since a field on a hidden page cannot be
            // seen or take the focus. For a bad M2_Percentage the outer pager goes to 0 and the
            // inner one to 1; for a bad DirectorProfitPercent the outer goes to 1 and the inner to
            // 0.
            Pager->setCurrentIndex(Pager->widget(1)->isAncestorOf(field) ? 1 : 0);
            BonusPager->setCurrentIndex(BonusPager->widget(1)->isAncestorOf(field) ? 1 : 0);
            field->setFocus();
            // The text is escaped because the message is markup and a stored text is not bound to
            // what the validator lets the user type.
            ShowInformation(QStringLiteral("Ошибка заполнения"),
                            QStringLiteral("Процент указан неверно: <b>%1</b>.").arg(field->text().toHtmlEscaped()));
            return;
        }
        s.Percents[size_t(i)] = *v;
    }
    s.Director_ID = Director->currentData().toInt();
    // On a refusal the window stays open with the entries, so the user can correct them and save
    // again.
    if (const Refusal r = m_store.Save(User_ID, s)) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

// Watches the percentage fields, the ones percentRow registers. Entering a field that holds
// exactly "0" empties it for typing, and leaving it empty puts the "0" back, so passing through
// changes nothing; "0,5" is left alone. The event still goes on to the field, which needs it to
// show its cursor.
bool TSalaryForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusIn && field->text() == u"0")
        field->clear();
    else if (field && event->type() == QEvent::FocusOut && field->text().isEmpty())
        field->setText(QStringLiteral("0"));
    return TChildForm::eventFilter(watched, event);
}

void TSalaryForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without saving, as "Отмена" does.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("uchetnye_zapisi.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
