// The four pages of the EDO export dialog.
#include "edo/windows/ExportXMLUnit.h"

#include "firms/EdoData.h"
#include "firms/Terms.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Makes a named box with the given choices. The form later selects an entry by its text, so the
// wording of the items matters, not their order.
QComboBox* list(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Digits only (INN, KPP, BIK, accounts), or a money figure.
void digitsOnly(QLineEdit* e)
{
    // The star lets an empty field pass, so a value can be cleared. The validator belongs to the
    // edit and goes with it; it filters typing, not text set by code.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

// Accepts an optional minus, digits and one separator, either a point or a comma: "-12,50" and
// "3." pass, "1 000" does not because of the space.
void moneyOnly(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), e));
}

}  // namespace

// Makes a text field, sets its length limit and registers it in m_edits under its name. The same
// name ties the field to the tables that move values to and from the document, so it must be
// unique on the form and spelled the same there.
QLineEdit* TExportXMLForm::addEdit(const QString& name, int length, const QString& table, const QString& column)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    ui::LimitToFormat(e, length, table, column);
    m_edits.insert(name, e);
    return e;
}

// Gives the page a scroll area and returns the grid inside it, where columns 0 and 2 hold captions
// and columns 1 and 3 hold fields. Only the field columns stretch with the window. The page must
// have no layout yet.
static QGridLayout* scrolledGrid(QWidget* page)
{
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    // The grid goes onto the inner widget before setWidget, as a scroll area needs the layout in
    // place by then; setWidget then takes ownership of inner.
    auto* grid = new QGridLayout(inner);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    scroll->setWidget(inner);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
    return grid;
}

// Lays out the date, signer and operator fields by explicit half rows: a call with column 0 fills
// the left half, the next one with column 2 fills the right half and ends the row.
void TExportXMLForm::buildDocumentPage(QWidget* page)
{
    QGridLayout* g = scrolledGrid(page);
    int row = 0;
    const auto add = [&](const QString& caption, QWidget* field, int col = 0) {
        auto* label = new QLabel(caption, field->parentWidget());
        label->setBuddy(field);
        // The label is stored under the field's object name, so the name must be set before add is
        // called. showRequired finds the label by that key to make it bold.
        m_labels.insert(field->objectName(), label);
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1);
        if (col == 2)
            ++row;
    };
    edDocDate = new QDateEdit(this);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edDocDate->setCalendarPopup(true);
    edDocDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    add(QStringLiteral("Дата документа:"), edDocDate, 0);
    add(QStringLiteral("№ документа:"), addEdit(QStringLiteral("edDocNumber"), 50), 2);
    edSignType = list(this, "edSignType", edo::SignTypes());
    add(QStringLiteral("Подписант:"), edSignType, 0);
    edSignTerms = list(this, "edSignTerms", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                             QStringLiteral("5"), QStringLiteral("6")});
    add(QStringLiteral("Обл. полномочий:"), edSignTerms, 2);
    edSignStatus = list(this, "edSignStatus", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    add(QStringLiteral("Статус:"), edSignStatus, 0);
    // Starts at 12 digits; applySignType narrows it to 10 when the signer is an organisation.
    QLineEdit* inn = addEdit(QStringLiteral("edSignINN"), 12);
    digitsOnly(inn);
    add(QStringLiteral("ИНН:"), inn, 2);
    add(QStringLiteral("Наименование организации:"), addEdit(QStringLiteral("edSignOrg"), 100), 0);
    add(QStringLiteral("Основание полномочий (доверия):"), addEdit(QStringLiteral("edSignFoundation"), 255), 2);
    add(QStringLiteral("Должность:"), addEdit(QStringLiteral("edSignPost"), 128), 0);
    add(QStringLiteral("Фамилия:"), addEdit(QStringLiteral("edSignFamily"), 60), 2);
    add(QStringLiteral("Имя:"), addEdit(QStringLiteral("edSignName"), 60), 0);
    add(QStringLiteral("Отчество:"), addEdit(QStringLiteral("edSignLastname"), 60), 2);
    auto* op = new QLabel(QStringLiteral("<b>Данные оператора ЭДО</b>"), this);
    g->addWidget(op, row++, 0, 1, 4);
    add(QStringLiteral("Код ЭДО:"), addEdit(QStringLiteral("edSenderEDO"), edo_limits::Code), 0);
    add(QStringLiteral("Наименование организации:"), addEdit(QStringLiteral("EDOName"), edo_limits::Name), 2);
    QLineEdit* opInn = addEdit(QStringLiteral("EDOINN"), edo_limits::INN);
    digitsOnly(opInn);
    add(QStringLiteral("ИНН:"), opInn, 0);
    // Six full rows, the heading on row 6 and the pair on row 7 leave EDOINN alone on row 8, with
    // row still 8. The stretch thus goes to the empty row 9 and pushes the fields up.
    g->setRowStretch(row + 1, 1);
}

// Builds the sender's or the recipient's page from one description. A text field's name is the
// prefix plus a suffix, such as "edSender" + "BankBik" = "edSenderBankBik", and toFields and
// fromFields put the names together the same way. A prefix other than "edSender" sets
// edRecipientType.
void TExportXMLForm::buildPartyPage(QWidget* page, const QString& prefix, const QString& nameCaption)
{
    QGridLayout* g = scrolledGrid(page);
    int row = 0;
    int col = 0;
    // Picks the place by itself: col goes 0, 2, 0 and row grows when col is back at 0. A field
    // inserted in the middle therefore shifts those after it.
    const auto add = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        m_labels.insert(field->objectName(), label);
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1);
        col = col == 0 ? 2 : 0;
        if (col == 0)
            ++row;
    };
    const auto edit = [&](const char* suffix, int length, const QString& table = {}, const QString& column = {}) {
        return addEdit(prefix + QString::fromLatin1(suffix), length, table, column);
    };
    QComboBox* type = list(this, "", edo::PartyTypes());
    type->setObjectName(prefix + QStringLiteral("Type"));
    (prefix == u"edSender" ? edSenderType : edRecipientType) = type;
    add(QStringLiteral("Тип ЮЛ:"), type);
    QLineEdit* id = prefix == u"edRecipient"
                        ? edit("ID", terms_limits::DocExchange, QStringLiteral("Клиенты"), QStringLiteral("DocExchange"))
                        : edit("ID", edo_limits::SenderID);
    add(QStringLiteral("Идентификатор участника документооборота:"), id);
    // The name over the whole width.
    if (col != 0)
        ++row, col = 0;
    // Type and identifier have filled row 0, so the caption takes row 1 and the field row 2, each
    // across all four columns.
    auto* nameLabel = new QLabel(nameCaption, this);
    QLineEdit* name = edit("Name", 1000);
    nameLabel->setBuddy(name);
    m_labels.insert(name->objectName(), nameLabel);
    g->addWidget(nameLabel, row++, 0, 1, 4);
    g->addWidget(name, row++, 0, 1, 4);
    add(QStringLiteral("Фамилия (только для ИП):"), edit("IPFamily", 60));
    add(QStringLiteral("Имя (только для ИП):"), edit("IPName", 60));
    add(QStringLiteral("Отчество (только для ИП):"), edit("IPLastname", 60));
    QLineEdit* inn = edit("INN", 12);
    digitsOnly(inn);
    add(QStringLiteral("ИНН:"), inn);
    // Serves two numbers: 9 digits fit the KPP, and for an entrepreneur applyPartyType renames the
    // caption to ОГРН and raises the limit.
    QLineEdit* code = edit("Code", 9);
    digitsOnly(code);
    add(QStringLiteral("КПП:"), code);
    add(QStringLiteral("Контактный телефон:"), edit("Phone", 255));
    add(QStringLiteral("Контактный адрес электронной почты:"), edit("EMail", 255));
    add(QStringLiteral("Юридический адрес:"), edit("Address", 255));
    add(QStringLiteral("Индекс:"), edit("AddrIndex", 6));
    add(QStringLiteral("КР:"), edit("AddrReg", 2));
    add(QStringLiteral("Район:"), edit("AddrArea", 50));
    add(QStringLiteral("Город:"), edit("AddrCity", 50));
    add(QStringLiteral("Населенный пункт:"), edit("AddrLocality", 50));
    add(QStringLiteral("Улица:"), edit("AddrStreet", 50));
    add(QStringLiteral("Дом:"), edit("AddrHouse", 20));
    add(QStringLiteral("Корпус:"), edit("AddrBuilding", 20));
    add(QStringLiteral("Кв. / ком. / офис:"), edit("AddrRoom", 20));
    QLineEdit* account = edit("BankAccount", 20);
    digitsOnly(account);
    add(QStringLiteral("Номер счета:"), account);
    add(QStringLiteral("Наименование банка:"), edit("BankName", 1000));
    QLineEdit* bik = edit("BankBik", 9);
    digitsOnly(bik);
    add(QStringLiteral("БИК:"), bik);
    QLineEdit* ks = edit("BankKS", 20);
    digitsOnly(ks);
    add(QStringLiteral("Корр. счет:"), ks);
    g->setRowStretch(row + 1, 1);
}

// Puts the service name over the whole width, then the amounts, contract and payment fields in
// alternating halves, and the checkboxes last.
void TExportXMLForm::buildServicesPage(QWidget* page)
{
    QGridLayout* g = scrolledGrid(page);
    int row = 0;
    int col = 0;
    const auto add = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        m_labels.insert(field->objectName(), label);
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1);
        col = col == 0 ? 2 : 0;
        if (col == 0)
            ++row;
    };
    auto* nameLabel = new QLabel(QStringLiteral("Наименование услуги:"), this);
    QLineEdit* name = addEdit(QStringLiteral("edGoodName"), 1000);
    nameLabel->setBuddy(name);
    m_labels.insert(name->objectName(), nameLabel);
    g->addWidget(nameLabel, row++, 0, 1, 4);
    g->addWidget(name, row++, 0, 1, 4);
    QLineEdit* count = addEdit(QStringLiteral("edGoodCount"), 26);
    moneyOnly(count);
    add(QStringLiteral("Количество:"), count);
    add(QStringLiteral("Единица измерения:"), addEdit(QStringLiteral("edGoodUnits"), 26));
    add(QStringLiteral("ОКЕИ:"), addEdit(QStringLiteral("edGoodOKEI"), 4));
    QLineEdit* price = addEdit(QStringLiteral("edGoodPrice"), 26);
    moneyOnly(price);
    add(QStringLiteral("Цена:"), price);
    edGoodNDS = list(this, "edGoodNDS", edo::VatRates());
    add(QStringLiteral("Налоговая ставка:"), edGoodNDS);
    QLineEdit* wo = addEdit(QStringLiteral("edGoodWoNDS"), 26);
    moneyOnly(wo);
    add(QStringLiteral("Стоимость без НДС:"), wo);
    QLineEdit* cost = addEdit(QStringLiteral("edGoodCost"), 26);
    moneyOnly(cost);
    add(QStringLiteral("Стоимость:"), cost);
    edGoodType = list(this, "edGoodType", edo::GoodTypes());
    add(QStringLiteral("Признак:"), edGoodType);
    add(QStringLiteral("Код товара:"), addEdit(QStringLiteral("edGoodCode"), 26));
    add(QStringLiteral("№ договора:"), addEdit(QStringLiteral("ContractNumber"), 255));
    add(QStringLiteral("Дата договора:"), addEdit(QStringLiteral("ContractDate"), 10));
    add(QStringLiteral("Платежное поручение:"), addEdit(QStringLiteral("PaymentOrder"), 20));
    add(QStringLiteral("Дата оплаты:"), addEdit(QStringLiteral("PayDate"), 10));
    if (col != 0)
        ++row, col = 0;
    // The thirteen fields above end in the left half of row 8, so the step before this moves the
    // first box to row 9. A box spans a caption and a field column and gets no entry in m_labels,
    // so showRequired does not touch it.
    const auto check = [&](QCheckBox*& box, const char* objName, const QString& caption) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(objName));
        g->addWidget(box, row, col, 1, 2);
        col = col == 0 ? 2 : 0;
        if (col == 0)
            ++row;
    };
    check(UseGO, "UseGO", QStringLiteral("Грузоотправитель"));
    check(UseGP, "UseGP", QStringLiteral("Грузополучатель"));
    check(UseDetails, "UseDetails", QStringLiteral("Подробное описание услуг"));
    check(UsePriceCount, "UsePriceCount", QStringLiteral("Расчет по тарифам"));
    check(SetSentDoc, "SetSentDoc", QStringLiteral("Документ отправлен"));
    SetSentDoc->setToolTip(QStringLiteral("Установить отметку об отправке документа"));
    g->setRowStretch(row + 1, 1);
}

}  // namespace kv
