/*
 * Edits, for each own firm, the insurer's access code and the automatic confirmation flag, and
 * lists the firm's contracts as the insurer reports them. Choosing a firm runs LoadData and then
 * TryToShow, which fetches the contracts if there is a code to use. Requests go out under the code
 * in the field or, when that is empty, the stored one held in m_storedPin, so a new code can be
 * tried before it is saved. Store writes the code and the flag to two different places and then
 * lets the window that opened this one reload.
 */
#include "insurance/windows/InsuranceSettingsUnit.h"

#include "insurance/InsurerService.h"
#include "insurance/InsurerWire.h"
#include "insurance/Policies.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Opener.h"
#include "shell/ReferenceCaches.h"
#include "shell/ServiceSecrets.h"
#include "shell/SettingsStore.h"
#include "shell/UserMessages.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

using namespace insurance;

namespace {

// The firm's id is appended to both prefixes, so firm 7 has "SovcomInsurancePin_7" and
// "SovcomInsuranceAutoAccept_7". The first is a key of secrets(), the second of settings();
// changing a prefix would cut firms off from the values they have stored.
const QString kPinKey = QStringLiteral("SovcomInsurancePin_");
const QString kAutoKey = QStringLiteral("SovcomInsuranceAutoAccept_");

QTableWidgetItem* contractCell(const QString& text, bool right = false)
{
    auto* it = new QTableWidgetItem(text);
    // The cells can't be edited, so a double click is free to show the contract's properties.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}


// Every column at least as wide as its caption.
void fitContractHeader(QTableWidget* g)
{
    QHeaderView* h = g->horizontalHeader();
    for (int i = 0; i < g->columnCount(); ++i) {
        const QTableWidgetItem* head = g->horizontalHeaderItem(i);
        // Hidden columns are passed over because resizing them has no use, and a column without a
        // header item has no caption to measure.
        if (g->isColumnHidden(i) || !head)
            continue;
        // A caption of 80 pixels asks for 96: a column of 70 is widened to that, one of 120 is
        // left alone. Widths are only ever raised here.
        const int needs = h->fontMetrics().horizontalAdvance(head->text()) + 16;
        if (h->sectionSize(i) < needs)
            h->resizeSection(i, needs);
    }
}

}  // namespace

TInsuranceSettingsForm::TInsuranceSettingsForm(AppContext& ctx) : TChildForm(ctx)
{
    setObjectName(QStringLiteral("TInsuranceSettingsForm"));
    setWindowTitle(QStringLiteral("Параметры страхования грузов"));

    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    auto* page = new QGroupBox(QStringLiteral("Совкомбанк Страхование"), this);
    page->setObjectName(QStringLiteral("SovcombankPage"));
    SovcombankPin = new QLineEdit(page);
    SovcombankPin->setObjectName(QStringLiteral("SovcombankPin"));
    SovcombankPin->setEchoMode(QLineEdit::Password);
    ui::LimitToFormat(SovcombankPin, 255);
    AutoAccept = new QCheckBox(QStringLiteral("Автоакцепт"), page);
    AutoAccept->setObjectName(QStringLiteral("AutoAccept"));
    auto* explain = new QLabel(QStringLiteral("Автоматическое\nподтверждение анкет при отправке"), page);
    Actions = new QTableWidget(0, 6, page);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels({QString(), QStringLiteral("№ договора"), QStringLiteral("Тип"),
                                        QStringLiteral("Статус"), QStringLiteral("Дата договора"),
                                        QStringLiteral("Окончание")});
    // The hidden column holds the contract id that PropertiesBtnClick sends to the insurer; the
    // visible number beside it is only for the reader.
    Actions->setColumnHidden(0, true);
    Actions->verticalHeader()->hide();
    Actions->verticalHeader()->setDefaultSectionSize(22);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    // Set before fitContractHeader, which measures with this font.
    QFont bold = Actions->horizontalHeader()->font();
    bold.setBold(true);
    Actions->horizontalHeader()->setFont(bold);
    fitContractHeader(Actions);
    UpdateBtn = new QPushButton(QStringLiteral("Обновить"), page);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    PropertiesBtn = new QPushButton(QStringLiteral("Свойства"), page);
    PropertiesBtn->setObjectName(QStringLiteral("PropertiesBtn"));
    LogoBtn = new ui::TLinkLabel(QStringLiteral("Совкомбанк Страхование"), page);
    LogoBtn->setObjectName(QStringLiteral("LogoBtn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ПИН клиента:"), SovcombankPin);
    auto* accept = new QHBoxLayout;
    accept->addWidget(AutoAccept);
    accept->addWidget(explain, 1);
    form->addRow(QString(), accept);
    auto* pv = new QVBoxLayout(page);
    pv->addLayout(form);
    pv->addWidget(new QLabel(QStringLiteral("Список генеральных договоров:"), page));
    pv->addWidget(Actions, 1);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(LogoBtn);
    gridButtons->addStretch(1);
    gridButtons->addWidget(UpdateBtn);
    gridButtons->addWidget(PropertiesBtn);
    pv->addLayout(gridButtons);

    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Фирма:"), CLT_Firm);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(SaveBtn);
    bottom->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(page, 1);
    v->addLayout(bottom);
    resize(640, 460);

    // Filled before the signal below is connected, so adding the firms doesn't load anything; the
    // first LoadData comes from Open.
    AddOwnFirms(ctx.caches().Firms, CLT_Firm);
    // LoadData must come before TryToShow: it clears the typed code and reads the new firm's
    // stored one. The other way round, the request would go out with the code of the firm shown
    // before.
    connect(CLT_Firm, &QComboBox::currentIndexChanged, this, ui::Guard([this] {
        LoadData();
        OKBtn->setFocus();
        TryToShow();
    }));
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard([this] { UpdateBtnClick(); }));
    connect(PropertiesBtn, &QPushButton::clicked, this, ui::Guard([this] { PropertiesBtnClick(); }));
    connect(Actions, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { PropertiesBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { Store(true); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { Store(false); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(LogoBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { this->ctx().opener().open(QStringLiteral("https://sovcomins.ru")); }));
}

TInsuranceSettingsForm* TInsuranceSettingsForm::Open(TChildWindowHost& host, QWidget* owner, std::function<void()> refresh)
{
    return OpenChildWindow<TInsuranceSettingsForm>(host, {.name = QStringLiteral("InsuranceSettingsForm")},
                                                   {.load = [owner, refresh](TInsuranceSettingsForm& w) {
                                                        // The owner and its callback are set before anything
                                                        // is loaded. UpdateTag is raised only after
                                                        // LoadData, since TryToShow does nothing until it is
                                                        // 1, and the contracts are then fetched once for the
                                                        // firm shown first.
                                                        w.OwnerForm = owner;
                                                        w.RefreshOwner = refresh;
                                                        w.LoadData();
                                                        w.UpdateTag = 1;
                                                        w.TryToShow();
                                                    }});
}

QString TInsuranceSettingsForm::Firm() const
{
    return CLT_Firm->currentText();
}

// The code to use for requests: what is typed wins, and an empty field or one with only spaces
// means the stored code. It is therefore empty only when the firm has neither.
QString TInsuranceSettingsForm::typedPin() const
{
    const QString typed = SovcombankPin->text().trimmed();
    return typed.isEmpty() ? m_storedPin : typed;
}

void TInsuranceSettingsForm::LoadData()
{
    // An id of 0 means that no firm was found; the code is then empty and the flag off, and
    // neither store is read.
    const int id = FirmIdByName(ctx(), Firm());
    // The code is kept on this workstation and never shown again.
    m_storedPin = id ? ctx().secrets().Read(kPinKey + QString::number(id)).value_or(QString()) : QString();
    SovcombankPin->clear();
    // Since the code itself isn't put back into the field, this hint is how the user learns that
    // one is stored.
    SovcombankPin->setPlaceholderText(m_storedPin.isEmpty() ? QString()
                                                            : QStringLiteral("сохранен на этом компьютере"));
    // Only the exact text "1" ticks the box; another value leaves it clear.
    AutoAccept->setChecked(id && ctx().settings().LoadConstantValue(kAutoKey + QString::number(id)) == u"1");
}

// Refreshes the contract list when the firm changes. The rows are cleared even if there is no
// code, so the former firm's contracts don't stay under the new name, and the code is tested here
// to avoid the message UpdateBtnClick would show.
void TInsuranceSettingsForm::TryToShow()
{
    if (UpdateTag != 1)
        return;
    Actions->setRowCount(0);
    if (!typedPin().isEmpty())
        UpdateBtnClick();
}

void TInsuranceSettingsForm::UpdateBtnClick()
{
    if (typedPin().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Отсутствует ПИН клиента"),
                                         QStringLiteral("Необходимо <b>указать настройки</b> для доступа к API."));
        return;
    }
    InsurerService s(ctx());
    s.Pin = typedPin();
    // The contracts are requested before the old rows are removed, so if the request ends in an
    // exception the list on screen stays.
    const QList<Contract> contracts = s.Contracts();
    Actions->setRowCount(0);
    for (const Contract& c : contracts) {
        const int r = Actions->rowCount();
        Actions->insertRow(r);
        Actions->setItem(r, 0, contractCell(c.id));
        Actions->setItem(r, 1, contractCell(c.number));
        Actions->setItem(r, 2, contractCell(c.typeName));
        Actions->setItem(r, 3, contractCell(c.status));
        Actions->setItem(r, 4, contractCell(ShownDate(c.startDate), true));
        Actions->setItem(r, 5, contractCell(ShownDate(c.endDate), true));
    }
    // The widths are set from the contents first and then raised to the captions; the reverse
    // order would undo the second step.
    Actions->resizeColumnsToContents();
    fitContractHeader(Actions);
}

void TInsuranceSettingsForm::PropertiesBtnClick()
{
    const int r = Actions->currentRow();
    // Covers no current row (-1), a missing cell and an empty id, as the button can be pressed
    // while the list is empty.
    if (r < 0 || !Actions->item(r, 0) || Actions->item(r, 0)->text().isEmpty())
        return;
    const QString id = Actions->item(r, 0)->text();
    InsurerService s(ctx());
    s.Pin = typedPin();
    // The first question also decides whether to go on: without an answer to it the others aren't
    // asked and no properties are shown.
    const std::optional<bool> ten = s.OneHundredTen(id);
    if (!ten)
        return;
    // Takes an optional so that a missing answer can be shown too: it reads "Нет", just like a
    // plain no.
    const auto yes = [](std::optional<bool> b) { return b && *b ? QStringLiteral("Есть") : QStringLiteral("Нет"); };
    const QString blocked = yes(s.Blocked(id));
    const QString multi = yes(s.MultiCurrency(id));
    const QString accept = s.AcceptType(id);
    // The text is HTML; the accept type comes from the insurer as free text and is escaped, while
    // the other three values are the fixed words of yes().
    ctx().messages().ShowInformation(
        QStringLiteral("Свойства договора № ") + Actions->item(r, 1)->text(),
        QStringLiteral("<b>Автоакцепт:</b>  ") + accept.toHtmlEscaped() + QStringLiteral("<br>") +
            QStringLiteral("<b>Функция мультивалютности:</b>  ") + multi + QStringLiteral("<br>") +
            QStringLiteral("<b>Застраховать груз на 110% от его стоимости</b>:  ") + yes(ten) + QStringLiteral("<br>") +
            QStringLiteral("<b>Заблокирован по дебиторской задолженности</b>:  ") + blocked);
}

// Saves the firm's settings; with close false the window stays open for more work. Without a firm
// there is no key to save under, so nothing is written.
void TInsuranceSettingsForm::Store(bool close)
{
    const int id = FirmIdByName(ctx(), Firm());
    if (id == 0)
        return;
    const QString typed = SovcombankPin->text().trimmed();
    bool kept = true;
    // An empty field means "unchanged", because LoadData always leaves it empty: ticking the box
    // and saving keeps the stored code. It also means that clearing the field doesn't remove a
    // code.
    if (!typed.isEmpty()) {
        // The result is kept for later instead of stopping here, so the flag and the log entry are
        // still written when the code couldn't be stored; the user is told after that.
        kept = ctx().secrets().Write(kPinKey + QString::number(id), typed);
        m_storedPin = typed;
    }
    ctx().settings().SaveConstantValue(kAutoKey + QString::number(id), AutoAccept->isChecked() ? QStringLiteral("1")
                                                                                             : QStringLiteral("0"));
    // The entry names the firm only; the code itself doesn't go into the log.
    SaveToLog(ctx().db(), ctx().session(), QStringLiteral("Совкомбанк Страхование: изменние пин для ") + Firm());
    if (!kept)
        ctx().messages().ShowInformation(QStringLiteral("Параметры страхования грузов"), ServiceSecrets::NotRememberedText());
    // Runs after both values are written, because the journal's callback reads the firm's code
    // again in LoadLog.
    if (OwnerForm && RefreshOwner)
        RefreshOwner();
    // When the window stays open, LoadData empties the field and reads the values back, so it
    // shows what was really stored.
    if (close)
        CloseWindow();
    else
        LoadData();
}

}  // namespace kv
