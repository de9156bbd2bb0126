/*
 * Builds and runs the window where a firm's payment document settings are edited: service wording,
 * number prefixes, requisites, shared numbering and VAT. The constructor lays the controls out
 * once; Open then fills them in a fixed order, firms first, then presets, the first firm's data
 * and the code lists. The chosen firm is kept in m_firm, which loading, saving and presets pass to
 * the store, while m_loading silences the combo box handlers during code-driven fills. Edits live
 * in the controls (the firm list in FirmList) until OKBtnClick gathers them and hands them to the
 * store, which may refuse. Wording moves as one PDWording value between the fields, the firm and
 * the presets.
 */
#include "documents/windows/PDSettingsUnit.h"

#include "admin/windows/UserFirmGroupUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/VatRateField.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace kv {

namespace {

// These values index InfoPositions, InfoToken, DocumentKinds and DocumentToken, and LoadInfo walks
// them as 0 to 2, so they must stay consecutive from zero. The parameters tab has no code row and
// so no value here.
enum Page { Clients = 0, Performers = 1, PaymentOrder = 2 };

// The tokens every page offers, with what each stands for.
const QList<std::pair<const char*, const char*>> kCommonTokens = {
    {"$ЗАКАЗ$", "номер заказа"},       {"$СОЗДАН$", "дата создания"},     {"$ДАТА$", "дата начала"},
    {"$ФИНАЛ$", "дата окончания"},     {"$ЗАГРУЗКА$", "пункт загрузки"},  {"$РАЗГРУЗКА$", "пункт разгрузки"},
    {"$ТС$", "тип транспорта"},        {"$МАРКА$", "марка машины"},       {"$НОМЕР$", "номер машины"},
    {"$ПРИЦЕП$", "номер прицепа"},     {"$ВОДИТЕЛЬ$", "имя водителя"},    {"$ФИОВОДИТЕЛЯ$", "ФИО водителя"},
    {"$АБЗАЦ$", "новая строка"},       {"$ОТКУДА$", "город загрузки"},    {"$КУДА$", "город разгрузки"},
    {"$ГРУЗ$", "наименование груза"},  {"$ГРУЗ_ВЕС$", "вес груза"},       {"$ВУ$", "ВУ водителя"},
    {"$ЧАС$", "общее время"},          {"$КМ$", "километраж"},            {"$ВЕС$", "тоннаж"},
    {"$ОБЪЕМ$", "объем"},              {"$ДОГОВОР$", "№ договора оказания услуг"},
};

// Tooltip text by token, built on the first call and kept for later ones. It joins the common list
// with the tokens that single pages add; a token left out here would still get a link, but with an
// empty tooltip, because tokenRow looks it up with value().
const QHash<QString, QString>& tokenHints()
{
    static const QHash<QString, QString> hints = [] {
        QHash<QString, QString> h;
        for (const auto& [token, hint] : kCommonTokens)
            h.insert(QString::fromUtf8(token), QString::fromUtf8(hint));
        h.insert(QStringLiteral("$ГРУЗ_МЕСТ$"), QStringLiteral("кол-во мест"));
        h.insert(QStringLiteral("$КЛТ_N$"), QStringLiteral("№ заказа клиента"));
        h.insert(QStringLiteral("$ФРМ_КЛТ$"), QStringLiteral("фирма для клиента"));
        h.insert(QStringLiteral("$СЧЕТ$"), QStringLiteral("номер и дата счета"));
        return h;
    }();
    return hints;
}

// Returns a fresh list on each call, so a page can append its own tokens with << without changing
// what the other pages offer.
QStringList commonTokens()
{
    QStringList t;
    for (const auto& [token, hint] : kCommonTokens)
        t << QString::fromUtf8(token);
    return t;
}

// A field of a column of Фирмы, as long as the column.
QLineEdit* lineEdit(QWidget* parent, const QString& name, const QString& column)
{
    // The object name and the column are separate arguments because they can differ: the field
    // named SinglePaymentOrder takes its length from the column SinglePayment.
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::LimitToColumn(e, QStringLiteral("Фирмы"), column);
    return e;
}

// The action's object name is derived from its command id, so the id passed in also decides the
// name the action can be found by.
QAction* presetAction(QMenu* menu, CommandId id, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(CommandName(id));
    return a;
}

}  // namespace

// Only builds the window. The firm's values and the lists arrive later from Open, so a form
// constructed directly has empty fields and an empty m_firm until the same steps are run on it.
TPDSettingsForm::TPDSettingsForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Настройки платежных документов"));
    build();
    ui::SetDesignedSize(this, {720, 580});
}

// Creates the controls, tab by tab, and connects them. It must run once and before any load, since
// LoadData, LoadInfo and wording() use the fields it assigns without checking them for null.
void TPDSettingsForm::build()
{
    auto* col = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    top->addWidget(CLT_Firm, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Шаблоны настроек:"), this));
    PresetList = new QComboBox(this);
    PresetList->setObjectName(QStringLiteral("PresetList"));
    top->addWidget(PresetList, 1);
    auto* more = new ui::TLinkLabel(QStringLiteral("Еще"), this);
    more->setObjectName(QStringLiteral("PDPresetMenuBtn"));
    top->addWidget(more);
    col->addLayout(top);

    PDPresetMenu = new QMenu(this);
    PDPresetMenu->setObjectName(QStringLiteral("PDPresetMenu"));
    NewPDPresetBtn = presetAction(PDPresetMenu, cmd::TPDSettingsForm::NewPDPresetBtn, QStringLiteral("Создать"));
    SavePDPresetBtn = presetAction(PDPresetMenu, cmd::TPDSettingsForm::SavePDPresetBtn, QStringLiteral("Сохранить"));
    PDPresetMenu->addSeparator();
    RemovePDPresetBtn = presetAction(PDPresetMenu, cmd::TPDSettingsForm::RemovePDPresetBtn, QStringLiteral("Удалить"));
    connect(more, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PDPresetMenu->popup(QCursor::pos()); }));
    connect(NewPDPresetBtn, &QAction::triggered, this, ui::Guard([this] { NewPDPreset(); }));
    connect(SavePDPresetBtn, &QAction::triggered, this, ui::Guard([this] { SavePDPreset(); }));
    connect(RemovePDPresetBtn, &QAction::triggered, this, ui::Guard([this] { RemovePDPreset(); }));

    Pages = new QTabWidget(this);
    col->addWidget(Pages, 1);

    // Three lines of document wording with "Приравнять" beside the second
    // and the third.
    auto wordingPage = [this](std::array<QLineEdit*, 3>& fields, const char* prefix, int page,
                              const QStringList& tokens) {
        auto* w = new QWidget(Pages);
        auto* pageCol = new QVBoxLayout(w);
        auto* box = new QGroupBox(QStringLiteral("Формулировка услуги в подробных платежных документах"), w);
        auto* grid = new QGridLayout(box);
        const QStringList captions = {QStringLiteral("Счет:"), QStringLiteral("Сч-ф:"), QStringLiteral("Акт / УПД:")};
        for (int i = 0; i < 3; ++i) {
            // The prefix plus a number counted from 1 gives both the object name and the column:
            // with "CLT_PD_" and i = 0 that is CLT_PD_1. The array index is therefore one less
            // than the number in the column.
            fields[i] = lineEdit(box, QString::fromUtf8(prefix) + QString::number(i + 1),
                                 QString::fromUtf8(prefix) + QString::number(i + 1));
            grid->addWidget(new QLabel(captions[i], box), i, 0);
            grid->addWidget(fields[i], i, 1);
            // The first line has nothing above it to copy. Each button copies the line directly
            // above, so pressing the second line's button and then the third's spreads the first
            // wording over all three.
            if (i > 0) {
                auto* same = new QPushButton(QStringLiteral("Приравнять"), box);
                same->setObjectName(QString::fromUtf8(prefix) + QStringLiteral("Same") + QString::number(i + 1));
                // The handler takes copies of the two pointers, because the fields reference and
                // the loop counter are gone by the time the button is clicked.
                QLineEdit* from = fields[i - 1];
                QLineEdit* to = fields[i];
                connect(same, &QPushButton::clicked, this, ui::Guard([from, to] { to->setText(from->text()); }));
                grid->addWidget(same, i, 2);
            }
        }
        pageCol->addWidget(box);
        pageCol->addWidget(tokenRow(page, tokens));
        pageCol->addWidget(codeRow(page));
        pageCol->addStretch(1);
        return w;
    };
    QStringList clientTokens = commonTokens();
    clientTokens << QStringLiteral("$ГРУЗ_МЕСТ$");
    // Read while the window is being built, so a change of this constant shows in windows built
    // afterwards, not in one that is already open.
    if (ctx().settings().LoadConstantValue(QStringLiteral("ClientOrderNumber")) == u"1")
        clientTokens << QStringLiteral("$КЛТ_N$");
    // The tabs are added in the order of the Page values, and the page number passed here decides
    // which slots of the code row arrays the page fills.
    Pages->addTab(wordingPage(CLT_PD, "CLT_PD_", Clients, clientTokens), QStringLiteral("Клиентам"));
    Pages->addTab(wordingPage(WRK_PD, "WRK_PD_", Performers, commonTokens() << QStringLiteral("$ФРМ_КЛТ$")),
                  QStringLiteral("от Исполнителей"));

    // The payment orders.
    {
        auto* w = new QWidget(Pages);
        auto* pageCol = new QVBoxLayout(w);
        auto* box = new QGroupBox(QStringLiteral("Назначение платежа в платежных поручениях"), w);
        auto* form = new QFormLayout(box);
        SinglePaymentOrder = lineEdit(box, QStringLiteral("SinglePaymentOrder"), QStringLiteral("SinglePayment"));
        CommonPaymentOrder = lineEdit(box, QStringLiteral("CommonPaymentOrder"), QStringLiteral("CommonPayment"));
        form->addRow(QStringLiteral("По заказу:"), SinglePaymentOrder);
        form->addRow(QStringLiteral("Несколько заказов:"), CommonPaymentOrder);
        pageCol->addWidget(box);
        // The invoice token is added to this page alone; the two wording pages do not list it.
        pageCol->addWidget(tokenRow(PaymentOrder, commonTokens() << QStringLiteral("$СЧЕТ$")));
        pageCol->addWidget(codeRow(PaymentOrder));
        pageCol->addStretch(1);
        Pages->addTab(w, QStringLiteral("Платежное поручение"));
    }

    // The parameters.
    {
        auto* w = new QWidget(Pages);
        auto* pageCol = new QVBoxLayout(w);
        auto* titles = new QGroupBox(QStringLiteral("Номенклатура услуги"), w);
        auto* titleForm = new QFormLayout(titles);
        ClientShortServiceTitle = lineEdit(titles, QStringLiteral("ClientShortServiceTitle"), QStringLiteral("ServiceTitle"));
        WorkerShortServiceTitle = lineEdit(titles, QStringLiteral("WorkerShortServiceTitle"), QStringLiteral("WorkerServiceTitle"));
        titleForm->addRow(QStringLiteral("Клиентам:"), ClientShortServiceTitle);
        titleForm->addRow(QStringLiteral("от Исполнителей:"), WorkerShortServiceTitle);
        auto* unitRow = new QHBoxLayout;
        MeasureName = lineEdit(titles, QStringLiteral("MeasureName"), QStringLiteral("MeasureName"));
        MeasureCode = lineEdit(titles, QStringLiteral("MeasureCode"), QStringLiteral("MeasureCode"));
        auto* service = new QPushButton(QStringLiteral("Услуга"), titles);
        service->setObjectName(QStringLiteral("ServiceMeasureBtn"));
        auto* dash = new QPushButton(QStringLiteral("Прочерк"), titles);
        dash->setObjectName(QStringLiteral("DashMeasureBtn"));
        // Both unit buttons only fill the two fields, which stay editable; the values are stored
        // with the rest of the wording on saving.
        connect(service, &QPushButton::clicked, this, ui::Guard([this] {
            MeasureName->setText(QStringLiteral("услуга"));
            MeasureCode->setText(QStringLiteral("—"));
        }));
        connect(dash, &QPushButton::clicked, this, ui::Guard([this] {
            MeasureName->setText(QStringLiteral("—"));
            MeasureCode->setText(QStringLiteral("—"));
        }));
        unitRow->addWidget(MeasureName, 2);
        unitRow->addWidget(new QLabel(QStringLiteral("Код:"), titles));
        unitRow->addWidget(MeasureCode, 1);
        unitRow->addWidget(service);
        unitRow->addWidget(dash);
        titleForm->addRow(QStringLiteral("Единица измерения:"), unitRow);
        pageCol->addWidget(titles);

        auto* prefixes = new QGroupBox(QStringLiteral("Префикс"), w);
        auto* prefixRow = new QHBoxLayout(prefixes);
        const QStringList captions = {QStringLiteral("№ счета:"), QStringLiteral("№ сч-ф:"), QStringLiteral("№ акта:"),
                                      QStringLiteral("№ УПД:")};
        // The position ties a box to its prefix: index 0 is the invoice number, 1 the VAT invoice,
        // 2 the act and 3 the УПД. LoadData and OKBtnClick copy s.Prefix by the same index, so the
        // captions cannot be reordered alone.
        for (int i = 0; i < 4; ++i) {
            // A line of the firm's number prefixes (Prefix, a memo).
            Prefix[i] = new QLineEdit(prefixes);
            Prefix[i]->setObjectName(QStringLiteral("Prefix%1").arg(i + 1));
            ui::LimitToFormat(Prefix[i], PDSettingsStore::kPrefixLength);
            prefixRow->addWidget(new QLabel(captions[i], prefixes));
            prefixRow->addWidget(Prefix[i], 1);
        }
        pageCol->addWidget(prefixes);

        auto* numbering = new QHBoxLayout;
        Numeration = new QCheckBox(QStringLiteral("Единая нумерация документов для подразделений"), w);
        Numeration->setObjectName(QStringLiteral("Numeration"));
        auto* list = new ui::TLinkLabel(QStringLiteral("Список"), w);
        list->setObjectName(QStringLiteral("NumerationEditBtn"));
        list->setToolTip(QStringLiteral("Редактировать список фирм"));
        connect(list, &ui::TLinkLabel::clicked, this, ui::Guard([this] { NumerationEditBtnClick(); }));
        numbering->addWidget(Numeration);
        numbering->addWidget(list);
        numbering->addStretch(1);
        pageCol->addLayout(numbering);

        auto* requisites = new QGroupBox(QStringLiteral("Реквизиты"), w);
        auto* reqGrid = new QGridLayout(requisites);
        // The order here is the order of the Requisites flags: R[i] is loaded from and saved to
        // s.Requisites[i]. Moving an entry would attach flags already stored to another caption,
        // and a new entry needs the 9 raised in the loops here, in LoadData and in OKBtnClick.
        const std::array<std::pair<const char*, const char*>, 9> switches = {{
            {"Телефон поставщика", "Счет"},
            {"Телефон покупателя", "Счет"},
            {"Грузоотправитель", "Сч-ф / УПД"},
            {"Грузополучатель", "Сч-ф / УПД"},
            {"Телефон исполнителя", "Акт"},
            {"Банковские реквизиты исполнителя", "Акт"},
            {"Телефон заказчика", "Акт"},
            {"Банковские реквизиты заказчика", "Акт"},
            {"Подписант покупателя", "Сч-ф / УПД"},
        }};
        for (int i = 0; i < 9; ++i) {
            R[i] = new QCheckBox(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(switches[i].first),
                                                              QString::fromUtf8(switches[i].second)),
                                 requisites);
            R[i]->setObjectName(QStringLiteral("R%1").arg(i + 1));
            // Fills the grid by columns of five: i = 4 lands in row 4, column 0, and i = 7 in row
            // 2, column 1.
            reqGrid->addWidget(R[i], i % 5, i / 5);
        }
        pageCol->addWidget(requisites);

        // One parent holds the whole VAT row so that LoadData can show or hide it in a single call
        // for firms working with or without VAT.
        NDSPanel = new QWidget(w);
        auto* vatRow = new QHBoxLayout(NDSPanel);
        vatRow->setContentsMargins(0, 0, 0, 0);
        NDSRule = new QComboBox(NDSPanel);
        NDSRule->setObjectName(QStringLiteral("NDSRule"));
        // The index of the chosen item is what gets stored as the VAT rule (0 inside, 1 separated,
        // 2 on top), so the order of these items is part of the saved data.
        NDSRule->addItems({QStringLiteral("внутри"), QStringLiteral("выделенный"), QStringLiteral("сверху")});
        NDS = new QLineEdit(NDSPanel);
        NDS->setObjectName(QStringLiteral("NDS"));
        ui::LimitToFormat(NDS, 2);
        // Accepts up to two digits and also an empty field; signs, fractions and letters cannot be
        // typed.
        NDS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), NDS));
        RecountNDS = new QCheckBox(QStringLiteral("Пересчет итогового НДС от суммы документа"), NDSPanel);
        RecountNDS->setObjectName(QStringLiteral("RecountNDS"));
        vatRow->addWidget(new QLabel(QStringLiteral("Расчет НДС:"), NDSPanel));
        vatRow->addWidget(NDSRule);
        vatRow->addWidget(new QLabel(QStringLiteral("НДС, %:"), NDSPanel));
        vatRow->addWidget(NDS);
        vatRow->addWidget(RecountNDS);
        vatRow->addStretch(1);
        pageCol->addWidget(NDSPanel);
        pageCol->addStretch(1);
        Pages->addTab(w, QStringLiteral("Параметры"));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);
    // Both buttons save through the same method and differ in the flag: this one closes the window
    // after a successful save, the next leaves it open.
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    // Inside the main window the form sits in a sub-window, and that is what has to be closed;
    // without one the form closes itself. The same choice is made wherever this form closes.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { SubWindow() ? SubWindow()->close() : close(); }));

    // currentTextChanged also fires when code fills or changes the box, hence the m_loading check;
    // an empty text means there is no firm to load. m_firm is set before LoadData because LoadData
    // reads it.
    connect(CLT_Firm, &QComboBox::currentTextChanged, this, [this](const QString& firm) {
        if (m_loading || firm.isEmpty())
            return;
        m_firm = firm;
        ui::RunGuarded([this] { LoadData(); });
    });
    // Activated fires on the user's choice and not on index changes made by code, so LoadPresets
    // and RemovePDPreset can reset the list without applying a preset. Choosing the current preset
    // again applies it again.
    connect(PresetList, &QComboBox::activated, this, ui::Guard([this] { ApplyPreset(); }));
}

// Lays the tokens out as links, four to a row: the sixth (i = 5) goes to row 1, column 1. Each
// link keeps its own copy of the token and passes it to InsertToken, which finds the target field
// by focus.
QWidget* TPDSettingsForm::tokenRow(int page, const QStringList& tokens)
{
    (void)page;
    auto* box = new QGroupBox(QStringLiteral("Переменные"), Pages);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(12);
    int i = 0;
    for (const QString& token : tokens) {
        auto* link = new ui::TLinkLabel(token, box);
        link->setToolTip(tokenHints().value(token));
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, token] { InsertToken(token); }));
        grid->addWidget(link, i / 4, i % 4);
        ++i;
    }
    return box;
}

// Builds the two lists whose choices turn into codes: the link beside a list shows the code of the
// chosen name, and a click inserts it like any other token. The lists and links stay empty until
// LoadInfo fills them.
QWidget* TPDSettingsForm::codeRow(int page)
{
    auto* w = new QWidget(Pages);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    InfoPositions[page] = new QComboBox(w);
    InfoPositions[page]->setObjectName(QStringLiteral("InfoPositions%1").arg(page + 1));
    InfoToken[page] = new ui::TLinkLabel(QString(), w);
    DocumentKinds[page] = new QComboBox(w);
    DocumentKinds[page]->setObjectName(QStringLiteral("DocumentKinds%1").arg(page + 1));
    DocumentToken[page] = new ui::TLinkLabel(QString(), w);
    grid->addWidget(new QLabel(QStringLiteral("Информационные позиции:"), w), 0, 0);
    grid->addWidget(InfoPositions[page], 0, 1);
    grid->addWidget(InfoToken[page], 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("№ документа:"), w), 1, 0);
    grid->addWidget(DocumentKinds[page], 1, 1);
    grid->addWidget(DocumentToken[page], 1, 2);
    grid->setColumnStretch(1, 1);
    // Both links are created as TLinkLabel a few lines above, which is what makes the cast valid.
    // The text is read at the click, so the code inserted is the one shown then, and a link
    // without a code does nothing.
    for (QLabel* token : {InfoToken[page], DocumentToken[page]})
        connect(static_cast<ui::TLinkLabel*>(token), &ui::TLinkLabel::clicked, this, ui::Guard([this, token] {
            if (!token->text().isEmpty())
                InsertToken(token->text());
        }));
    // While LoadInfo refills the lists this handler stays quiet; otherwise clearing and filling
    // would look codes up in the store for every page, although LoadInfo sets the links itself.
    connect(InfoPositions[page], &QComboBox::currentTextChanged, this, [this, page](const QString& name) {
        if (!m_loading)
            ui::RunGuarded([&] { InfoToken[page]->setText(m_store.InfoCode(name)); });
    });
    connect(DocumentKinds[page], &QComboBox::currentTextChanged, this, [this, page](const QString& name) {
        if (!m_loading)
            ui::RunGuarded([&] { DocumentToken[page]->setText(m_store.DocumentCode(name)); });
    });
    return w;
}

TPDSettingsForm* TPDSettingsForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TPDSettingsForm>(host, {.name = QStringLiteral("PDSettingsForm"), .command = command},
                                            {.load =
                                                 [](TPDSettingsForm& w) {
                                                     // Adding items to an empty combo box selects the
                                                     // first one and fires its change signal. The flag
                                                     // keeps that from loading a firm before the initial
                                                     // one is known.
                                                     w.m_loading = true;
                                                     w.CLT_Firm->addItems(w.m_store.FirmNames());
                                                     w.m_loading = false;
                                                     w.LoadPresets();
                                                     // The initial firm goes into m_firm by hand because
                                                     // the handler that normally does it is muted.
                                                     // LoadData is then called explicitly, which also
                                                     // covers the case where that firm is already the
                                                     // current item and no signal would come.
                                                     const QString first = w.m_store.InitialFirm();
                                                     w.m_firm = first;
                                                     w.m_loading = true;
                                                     w.CLT_Firm->setCurrentText(first);
                                                     w.m_loading = false;
                                                     w.LoadData();
                                                     w.LoadInfo();
                                                     // With the focus on this button no wording field is
                                                     // current yet, so a token clicked straight away
                                                     // brings the hint to place the cursor first.
                                                     w.CancelBtn->setFocus();
                                                 }});
}

// Filling the empty box selects its first item, so the index is reset to -1 to leave no preset
// chosen. SavePDPreset takes that state as a request for a new preset.
void TPDSettingsForm::LoadPresets()
{
    PresetList->clear();
    PresetList->addItems(m_store.PresetNames());
    PresetList->setCurrentIndex(-1);
}

// Fills the controls for m_firm. When the store returns nothing the method stops before touching a
// field, so the previous values stay on screen.
void TPDSettingsForm::LoadData()
{
    const std::optional<PDFirmSettings> s = m_store.LoadData(m_firm);
    if (!s)
        return;
    setWording(s->Wording);
    for (int i = 0; i < 4; ++i)
        Prefix[i]->setText(s->Prefix[i]);
    // The list of firms sharing the numbering has no control of its own; it waits in this member
    // until it is saved or replaced from the list window.
    FirmList = s->FirmList;
    Numeration->setChecked(s->Numeration);
    for (int i = 0; i < 9; ++i)
        R[i]->setChecked(s->Requisites[i]);
    // Hiding the row does not skip filling it: OKBtnClick reads the VAT fields whether they are
    // visible or not, so they must hold the loaded values.
    NDSPanel->setVisible(!s->WithoutNDS);
    const VatSettings vat = m_store.LoadVat();
    NDS->setText(vat.NDS);
    ui::OfferVatRates(NDS, ctx().clock().now().date());
    NDSRule->setCurrentIndex(vat.NDSRule);
    RecountNDS->setChecked(vat.RecountNDS);
}

// Puts the same two lists on all three pages. The code of each list's first name is looked up once
// and written to every page, matching the item addItems selects; an empty list gives an empty
// code. The store is read before m_loading is raised, so a failed read cannot leave the combo box
// handlers muted.
void TPDSettingsForm::LoadInfo()
{
    const QStringList infos = m_store.InfoPositionNames();
    const QStringList kinds = m_store.DocumentKindNames();
    const QString infoCode = infos.isEmpty() ? QString() : m_store.InfoCode(infos.first());
    const QString kindCode = kinds.isEmpty() ? QString() : m_store.DocumentCode(kinds.first());
    m_loading = true;
    for (int page = 0; page < 3; ++page) {
        InfoPositions[page]->clear();
        InfoPositions[page]->addItems(infos);
        InfoToken[page]->setText(infoCode);
        DocumentKinds[page]->clear();
        DocumentKinds[page]->addItems(kinds);
        DocumentToken[page]->setText(kindCode);
    }
    m_loading = false;
}

// Takes the wording as it stands on screen, saved or not. Saving the firm, creating or overwriting
// a preset and applying one all start from this value; prefixes, requisites and VAT are not part
// of it.
PDWording TPDSettingsForm::wording() const
{
    PDWording w;
    for (int i = 0; i < 3; ++i) {
        w.CLT_PD[i] = CLT_PD[i]->text();
        w.WRK_PD[i] = WRK_PD[i]->text();
    }
    w.SinglePayment = SinglePaymentOrder->text();
    w.CommonPayment = CommonPaymentOrder->text();
    w.ServiceTitle = ClientShortServiceTitle->text();
    w.WorkerServiceTitle = WorkerShortServiceTitle->text();
    w.MeasureName = MeasureName->text();
    w.MeasureCode = MeasureCode->text();
    return w;
}

// The reverse of wording(), used for a loaded firm and for an applied preset. A new wording field
// has to be added to both, or it would be shown and not saved, or saved and not shown.
void TPDSettingsForm::setWording(const PDWording& w)
{
    for (int i = 0; i < 3; ++i) {
        CLT_PD[i]->setText(w.CLT_PD[i]);
        WRK_PD[i]->setText(w.WRK_PD[i]);
    }
    SinglePaymentOrder->setText(w.SinglePayment);
    CommonPaymentOrder->setText(w.CommonPayment);
    ClientShortServiceTitle->setText(w.ServiceTitle);
    WorkerShortServiceTitle->setText(w.WorkerServiceTitle);
    MeasureName->setText(w.MeasureName);
    MeasureCode->setText(w.MeasureCode);
}

// Gathers all pages into one settings value plus the VAT and saves them for m_firm. Returns true
// only when the store accepted them; after a refusal or a caught error the result stays false and
// the window stays open with the user's input, even if closing was asked for.
bool TPDSettingsForm::OKBtnClick(bool closeAfter)
{
    bool stored = false;
    ui::RunGuarded([&] {
        PDFirmSettings s;
        s.Wording = wording();
        for (int i = 0; i < 4; ++i)
            s.Prefix[i] = Prefix[i]->text();
        s.Numeration = Numeration->isChecked();
        s.FirmList = FirmList;
        for (int i = 0; i < 9; ++i)
            s.Requisites[i] = R[i]->isChecked();
        VatSettings vat;
        vat.NDS = NDS->text();
        vat.NDSRule = NDSRule->currentIndex();
        vat.RecountNDS = RecountNDS->isChecked();
        // A refusal converts to true and carries the message to show. The return leaves just the
        // lambda, with stored still false.
        if (const Refusal r = m_store.Save(m_firm, s, vat)) {
            ShowInformation(r.title, r.html);
            return;
        }
        stored = true;
    });
    // Closing waits until the guarded save is over and depends on its result, so input that was
    // not stored is not lost with the window.
    if (stored && closeAfter)
        SubWindow() ? SubWindow()->close() : close();
    return stored;
}

// Finds which of the eight fields that take tokens has the focus and reports its kind through
// field. Returns null, leaving field untouched, when the focus is elsewhere, for example in a
// prefix or in the service title.
QLineEdit* TPDSettingsForm::focusedField(PDField* field) const
{
    const std::array<std::pair<QLineEdit*, PDField>, 8> fields = {{
        {CLT_PD[0], PDField::CLT_PD_1},
        {CLT_PD[1], PDField::CLT_PD_2},
        {CLT_PD[2], PDField::CLT_PD_3},
        {WRK_PD[0], PDField::WRK_PD_1},
        {WRK_PD[1], PDField::WRK_PD_2},
        {WRK_PD[2], PDField::WRK_PD_3},
        {CommonPaymentOrder, PDField::CommonPayment},
        {SinglePaymentOrder, PDField::SinglePayment},
    }};
    // The field that has the focus within this window (a token label takes
    // no focus, so the click leaves it where the user was typing).
    const QWidget* focus = focusWidget();
    for (const auto& [edit, which] : fields)
        if (edit == focus) {
            *field = which;
            return edit;
        }
    return nullptr;
}

// Puts a token into the focused wording field. The target is chosen by focus and not by the page
// the link is on, so the field and token are checked together before anything is inserted.
// Selected text in the field is replaced by the token.
void TPDSettingsForm::InsertToken(const QString& token)
{
    PDField field{};
    QLineEdit* target = focusedField(&field);
    if (!target) {
        ShowInformation(QStringLiteral("Подсказка"),
                        QStringLiteral("Сначала необходимо <b>поставить курсор</b> в то поле, куда требуется "
                                       "<b>вставить данную переменную</b>."));
        return;
    }
    if (const Refusal r = PDSettingsStore::TokenRefusal(field, token)) {
        ShowInformation(r.title, r.html);
        return;
    }
    // The text goes where the caret stands, without the clipboard.
    target->insert(token);
    // Returns the caret to the field so that typing can go on right after the token.
    target->setFocus();
}

// Opens the list of firms that share numbering and returns its window, or null without a host or a
// chosen firm. The call does not wait for the user: the result comes back later through OnDone.
TUserFirmGroupForm* TPDSettingsForm::NumerationEditBtnClick()
{
    if (!host() || m_firm.isEmpty())
        return nullptr;
    ctx().CheckConnection();
    // The callback may run after this form is gone; the guarded pointer turns null then and the
    // result is dropped.
    QPointer<TPDSettingsForm> self(this);
    const QString firm = m_firm;
    const QString group = FirmList;
    TUserFirmGroupForm* list = OpenChildWindow<TUserFirmGroupForm>(
        *host(), {.name = QStringLiteral("PDFirmGroupForm"),
                  .buttonCaption = QStringLiteral("Список фирм: ") + firm},
        {.prepare =
             [firm, group, self](TUserFirmGroupForm& w) {
                 w.setWindowTitle(QStringLiteral("Список фирм: ") + firm);
                 w.Mode = 2;
                 w.CurFirm = firm;
                 w.CurGroupData = group;
                 w.OnDone = [self](const QString& ids) {
                     if (!self)
                         return;
                     // The new list stays in memory until the settings are saved. A non-empty list
                     // also ticks the shared numbering box, while an empty one leaves the tick as
                     // it was.
                     self->FirmList = ids;
                     if (!ids.isEmpty())
                         self->Numeration->setChecked(true);
                 };
             },
         .load =
             [](TUserFirmGroupForm& w) {
                 w.LoadData();
                 w.CancelBtn->setFocus();
             }});
    // Ties the list window's life to this form: when the form is destroyed, the list is closed
    // too. With list as the context object the connection disappears if the list goes first, so
    // its pointer is not used after that.
    if (list)
        connect(this, &QObject::destroyed, list, [list] { list->SubWindow() ? list->SubWindow()->close() : list->close(); });
    return list;
}

// Stores the wording on screen under a name the user enters; a cancelled prompt changes nothing.
// The store may refuse the name. After success the preset list is read again and is left with no
// preset chosen.
void TPDSettingsForm::NewPDPreset()
{
    const std::optional<QString> asked = AskNewName(QStringLiteral("Новый шаблон"), PDSettingsStore::kPresetNameLength);
    if (!asked)
        return;
    const QString& name = *asked;
    if (const Refusal r = m_store.NewPreset(name, wording())) {
        ShowInformation(r.title, r.html);
        return;
    }
    LoadPresets();
}

// Overwrites the chosen preset with the wording on screen after a confirmation. With none chosen
// there is nothing to overwrite, so it goes on as creating a new one.
void TPDSettingsForm::SavePDPreset()
{
    const QString name = PresetList->currentText();
    if (PresetList->currentIndex() < 0 || name.isEmpty()) {
        NewPDPreset();
        return;
    }
    if (!AskQuestion(QStringLiteral("Подтверждение сохранения"),
                     QStringLiteral("Вы действительно хотите <b>сохранить изменения</b> в шаблоне формулировок?")))
        return;
    if (const Refusal r = m_store.SavePreset(name, wording()))
        ShowInformation(r.title, r.html);
}

void TPDSettingsForm::RemovePDPreset()
{
    const int index = PresetList->currentIndex();
    if (index < 0)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить шаблон формулировок?</b>")))
        return;
    // The store comes first: if it fails with an exception, the preset stays in the list as well.
    m_store.RemovePreset(PresetList->itemText(index));
    PresetList->removeItem(index);
    // Removing the current item makes the box select a neighbour; the reset leaves no preset
    // chosen, so the next save cannot overwrite that neighbour.
    PresetList->setCurrentIndex(-1);
}

// Hands the store the preset's name, the wording on screen and the firm, and shows the wording it
// returns; without a result the fields stay as they are. The firm's settings are saved separately,
// by OKBtnClick, and the focus moves to its button in both cases.
void TPDSettingsForm::ApplyPreset()
{
    if (PresetList->currentIndex() < 0)
        return;
    if (const std::optional<PDWording> w = m_store.ApplyPreset(PresetList->currentText(), wording(), m_firm))
        setWording(*w);
    OKBtn->setFocus();
}

// Gets the keys the focused control did not use. F1 opens the help page, and Escape closes the
// window without saving, like the cancel button; other keys go to the base form.
void TPDSettingsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("nastrojki_platezhnykh_dokumentov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SubWindow() ? SubWindow()->close() : close();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
