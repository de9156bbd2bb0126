/*
 * Lists firms and runs commands on the selected one, with m_mode deciding what the rows and
 * buttons mean. In mode 0 the rows are the active firms, which can be created, edited, deleted or
 * made the default. The first click on CleanDataBtn changes to mode 1, where ReadRows lists the
 * deleted firms and the same button wipes the selected one; nothing here sets the mode back to 0.
 * Changes go through a FirmStore made for the one call, and LoadData rereads the list unless the
 * store refused.
 */
#include "firms/windows/FirmManagerUnit.h"

#include "firms/Firms.h"
#include "firms/windows/EdoInfoUnit.h"
#include "firms/windows/PersonalDataUnit.h"
#include "performers/BankAccounts.h"
#include "performers/windows/BankManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Disables a button while the window it opens is being made.
struct Busy {
    QPushButton* b;
    explicit Busy(QPushButton* button) : b(button) { b->setEnabled(false); }
    // Runs on each way out of the handler, an exception included, so the button cannot stay
    // disabled. It enables without asking for the earlier state, so Busy has to be created after
    // the mode checks: buttons disabled in mode 1 must stay disabled.
    ~Busy() { b->setEnabled(true); }
};

}  // namespace

TFirmManagerForm::TFirmManagerForm(AppContext& ctx) : TCatalogueListForm(ctx, {QStringLiteral("Фирмы")})
{
    setWindowTitle(QStringLiteral("Наши организации"));
    Body->List->setSearchVisible(false);
    Body->List->setCaption(QStringLiteral("Организации в системе"), false);
    Body->EditBtn->setText(QStringLiteral("Редактировать"));
    BankBtn = Body->addButton(QStringLiteral("Банковские счета"));
    BankBtn->setObjectName(QStringLiteral("BankBtn"));
    DefaultBtn = Body->addButton(QStringLiteral("Вкл."));
    DefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
    NoDefaultBtn = Body->addButton(QStringLiteral("Откл."));
    NoDefaultBtn->setObjectName(QStringLiteral("NoDefaultBtn"));
    EdoInfoBtn = Body->addButton(QStringLiteral("Данные ЭДО"));
    EdoInfoBtn->setObjectName(QStringLiteral("EdoInfoBtn"));
    CleanDataBtn = Body->addButton(QStringLiteral("Стереть данные"));
    CleanDataBtn->setObjectName(QStringLiteral("CleanDataBtn"));
    // "Удалить" stays below the firm's own commands.
    for (QVBoxLayout* column : Body->findChildren<QVBoxLayout*>()) {
        // The layout holding the command buttons is found by search: indexOf gives -1 for a column
        // without DefaultBtn.
        const int at = column->indexOf(DefaultBtn);
        if (at < 0)
            continue;
        auto* caption = new QLabel(QStringLiteral("Использовать по умолчанию"), Body);
        caption->setWordWrap(true);
        // Inserting at the index of DefaultBtn pushes that button down by one, so the caption
        // stands directly above it.
        column->insertWidget(at, caption);
        const int del = column->indexOf(Body->DeleteBtn);
        if (del >= 0) {
            column->removeWidget(Body->DeleteBtn);
            // The index of CleanDataBtn is taken after the removal, because removing an item above
            // it shifts it. With DeleteBtn at 2 and CleanDataBtn at 8, the removal moves
            // CleanDataBtn to 7 and DeleteBtn goes in at 8.
            column->insertWidget(column->indexOf(CleanDataBtn) + 1, Body->DeleteBtn);
        }
        break;
    }
    connect(BankBtn, &QPushButton::clicked, this, ui::Guard(this, &TFirmManagerForm::BankBtnClick));
    connect(DefaultBtn, &QPushButton::clicked, this, ui::Guard(this, &TFirmManagerForm::DefaultBtnClick));
    connect(NoDefaultBtn, &QPushButton::clicked, this, ui::Guard(this, &TFirmManagerForm::NoDefaultBtnClick));
    connect(EdoInfoBtn, &QPushButton::clicked, this, ui::Guard(this, &TFirmManagerForm::EdoInfoBtnClick));
    connect(CleanDataBtn, &QPushButton::clicked, this, ui::Guard(this, &TFirmManagerForm::CleanDataBtnClick));
    // These must equal the names under which the card, the bank accounts and the EDO window are
    // opened from here.
    DependentWindows = {QStringLiteral("PersonalDataForm"), QStringLiteral("BankManagerForm"), QStringLiteral("EdoInfoForm")};
    HelpPage = QStringLiteral("nashi_organizatsii.html");
    ui::SetDesignedSize(this, {460, 420});
    ui::KeepFrameAround(this);
}

TFirmManagerForm* TFirmManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TFirmManagerForm>(host, {.name = QStringLiteral("FirmManagerForm"), .single = true, .command = command},
                                             {.load =
                                                  [](TFirmManagerForm& w) {
                                                      w.LoadData();
                                                      w.Body->List->Grid->setFocus();
                                                  }});
}

QList<catalogue::Row> TFirmManagerForm::ReadRows()
{
    // The argument of List is true for the active firms and false for the deleted ones. The
    // default mark is shown in mode 0 only, so a deleted firm never appears as the default.
    QList<catalogue::Row> rows;
    for (const FirmRow& r : FirmStore(ctx()).List(m_mode == 0))
        rows.append({r.id, r.name, m_mode == 0 && r.main, {}, {}, {}});
    return rows;
}

void TFirmManagerForm::NewBtnClick()
{
    if (m_mode != 0)
        return;
    Busy busy(Body->NewBtn);
    // Id 0 opens an empty card for a new firm.
    TPersonalDataForm::Open(*host(), 0);
}

void TFirmManagerForm::EditBtnClick(int id)
{
    if (m_mode != 0 || id == 0)
        return;
    Busy busy(Body->EditBtn);
    TPersonalDataForm::Open(*host(), id);
}

void TFirmManagerForm::BankBtnClick()
{
    const int id = Body->currentId();
    // An id of 0 means that no row is selected.
    if (m_mode != 0 || id == 0)
        return;
    Busy busy(BankBtn);
    TBankManagerForm::Open(*host(), BankOwner::Firm, id, Body->currentText(), QStringLiteral("BankManagerForm"));
}

void TFirmManagerForm::DefaultBtnClick()
{
    const int id = Body->currentId();
    if (m_mode != 0 || id == 0)
        return;
    // Taken before LoadData, which rebuilds the list and may change the current row.
    const QString name = Body->currentText();
    if (!Refused(FirmStore(ctx()).SetDefault(id))) {
        // The cached name follows only once the store has accepted the new default, so a refusal
        // leaves the cache and the list as they were.
        ctx().caches().Firms.DefaultFirm = name;
        LoadData();
    }
}

void TFirmManagerForm::NoDefaultBtnClick()
{
    if (m_mode != 0)
        return;
    // Passes 0, which stands for no firm, so this command needs no selected row.
    if (!Refused(FirmStore(ctx()).SetDefault(0)))
        LoadData();
}

void TFirmManagerForm::EdoInfoBtnClick()
{
    const int id = Body->currentId();
    // There is no mode test here: the EDO data of a deleted firm can be opened as well, and the
    // button stays enabled in mode 1.
    if (id == 0)
        return;
    Busy busy(EdoInfoBtn);
    TEdoInfoForm::Open(*host(), id, Body->currentText());
}

void TFirmManagerForm::DeleteBtnClick(int id)
{
    if (m_mode != 0 || id == 0)
        return;
    // Comes before the question, so the user is not asked to confirm something before the
    // connection has been checked.
    ctx().CheckConnection();
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить фирму?</b>")))
        return;
    if (!Refused(FirmStore(ctx()).Delete(id)))
        LoadData();
}

void TFirmManagerForm::CleanDataBtnClick()
{
    // The first click only changes the mode and returns, so wiping takes a second click with a
    // deleted firm selected.
    if (m_mode == 0) {
        m_mode = 1;
        Body->List->setCaption(QStringLiteral("Удаленные фирмы в системе"), false);
        // EdoInfoBtn and CleanDataBtn are left out because they also work on deleted firms. The
        // handlers of the listed buttons test m_mode themselves too.
        for (QPushButton* b : {Body->NewBtn, Body->EditBtn, BankBtn, DefaultBtn, NoDefaultBtn, Body->DeleteBtn})
            b->setEnabled(false);
        Body->setDeleteAllowed(false);
        QFont bold = CleanDataBtn->font();
        bold.setBold(true);
        CleanDataBtn->setFont(bold);
        CleanDataBtn->setStyleSheet(QStringLiteral("color: #C10000"));
        LoadData();
        return;
    }
    const int id = Body->currentId();
    if (id == 0)
        return;
    const QString name = Body->currentText();
    ctx().CheckConnection();
    // The question is shown as HTML, so the name is escaped: a firm called "A<b>" would otherwise
    // turn into markup and change how the text reads.
    if (!AskQuestion(QStringLiteral("Подтверждение операции"),
                     QStringLiteral("Вы действительно хотите <b>стереть все данные</b> по фирме <b>%1</b>?").arg(name.toHtmlEscaped())))
        return;
    if (Refused(FirmStore(ctx()).Wipe(id)))
        return;
    ShowInformation(QStringLiteral("Выполнено"), QStringLiteral("Данные по фирме успешно стерты."));
    LoadData();
}

}  // namespace kv
