// A client payment document as the electronic document flow takes it: the
// values of the export dialog's four pages (the document and its signer,
// the sender, the recipient, the goods and services), loaded from the
// document, its firm, its client and the operator settings, and the lines
// and VAT figures the one money routine of the documents gives, so that the
// file carries the printed document's figures to the kopeck.
//
//   EdoDocument d = LoadEdoDocument(ctx, pdId);   // LoadDoc + LoadData
//   d.UseDetails = false; RebuildEdoLines(ctx, d); // the detail toggled
//   const QString missing = MissingEdoField(d);    // "" when complete
#pragma once

#include "firms/EdoData.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

namespace edo {

// The choices of the lists, in their order.
QStringList SignTypes();     // "Физическое лицо", "Индивидуальный предприниматель", "Представитель юридического лица"
QStringList PartyTypes();    // "ИП", "Юр. лицо на учете в НО", "Юр. лицо без учета в НО", "Иностр. лицо без учета в НО"
QStringList VatRates();      // "0%" … "НДС исчисляется налоговым агентом"
QStringList GoodTypes();     // "Товар", "Работа", "Услуга", "Право", "Иное"

inline const QString kSignPerson = QStringLiteral("Физическое лицо");
inline const QString kSignIP = QStringLiteral("Индивидуальный предприниматель");
inline const QString kSignOrg = QStringLiteral("Представитель юридического лица");
inline const QString kPartyIP = QStringLiteral("ИП");
inline const QString kPartyOrg = QStringLiteral("Юр. лицо на учете в НО");
inline const QString kWithoutVat = QStringLiteral("без НДС");

// One side of the document: the "Отправитель >" or "Получатель >" page.
struct EdoParty {
    QString Type = kPartyOrg;
    QString Name;
    QString IPFamily, IPName, IPLastname;
    QString ID;     // the participant identifier at the operator
    QString INN;
    QString Code;   // KPP, the OGRN for "ИП"
    QString Phone, EMail, Address;
    QString AddrIndex, AddrReg, AddrArea, AddrCity, AddrLocality, AddrStreet, AddrHouse, AddrBuilding, AddrRoom;
    QString BankAccount, BankName, BankBik, BankKS;
};

// One line of the document's table, as the printed document shows it.
struct EdoLine {
    QString name;
    QString quantity;   // "1", "2.5" ("" for a whole that has none)
    QString unit;       // "" for a service counted as a whole
    QString unitCode;   // the OKEI code, "" when none
    QString price;      // net of the VAT, per unit
    Money gross;        // with the VAT
    Money vat;
    bool vatFree = false;
};

struct EdoDocument {
    // What the document is.
    int PD_ID = 0;
    int PD_type = 0;     // 1 invoice, 2 VAT invoice, 3 act, 4 transfer document
    int CLT_ID = 0;
    int Firm_ID = 0;
    int NDS = 0;         // Платежи.Налог: -1 without VAT
    bool TarifMode = false;
    QString ServiceTitle = QStringLiteral("Транспортные услуги");
    QString ShowRequisites = QStringLiteral("111111111");
    QString OrderBasisNumber, OrderBasisDate;
    QString FirmShort, FirmFull, FirmAddress;

    // "Документ >"
    QDate DocDate;
    QString DocNumber;
    QString SignType = kSignOrg;
    QString SignTerms = QStringLiteral("1");
    QString SignStatus = QStringLiteral("1");
    QString SignINN, SignOrg, SignFoundation, SignPost, SignFamily, SignName, SignLastname;
    QString SenderEDO, EDOName, EDOINN;

    EdoParty Sender, Recipient;
    // The recipient's identifier as read from the client (DocExchange),
    // which the client's terms window stores as well: the export stores
    // the identifier only when it was changed here.
    QString RecipientStoredID;
    // The operator's data as read from the firm's keys (then as last stored
    // here), which the firm's EDO data window stores as well: the export
    // stores only what was changed here.
    EdoData OperatorStored;

    // "Услуги >"
    QString GoodName, GoodCount, GoodUnits, GoodOKEI, GoodPrice;
    QString GoodNDS = QStringLiteral("20%");
    QString GoodWoNDS, GoodCost;
    QString GoodType = QStringLiteral("Услуга");
    QString GoodCode;
    bool UseGO = false, UseGP = false, UseDetails = true, UsePriceCount = false;
    QString ContractNumber, ContractDate, PaymentOrder, PayDate;
    bool SetSentDoc = true;

    // The lines and the figures of the money routine.
    QList<EdoLine> lines;
    Money Total;   // with the VAT
    Money Vat;
};

// The document's rate text of a stored rate: -1 "без НДС", 0 "0%", 10, 18,
// 20 (and any other whole rate) "N%".
QString VatRateText(int rate);
// A number as the files write it: shortest form, "." as separator.
QString EdoNumber(double value);
QString EdoMoney(Money value);

// Loads the document, its parties, the operator settings and the lines.
// Throws DocumentError when the document is no client document any more.
EdoDocument LoadEdoDocument(AppContext& ctx, int pdId);
// The lines and figures again, after the detail option changed.
void RebuildEdoLines(AppContext& ctx, EdoDocument& d);
// The signer's, sender's and recipient's kind rules: which fields are asked.
bool SignOrgRequired(const EdoDocument& d);
bool SignINNRequired(const EdoDocument& d);

// The first required field left empty, as "page|field caption", or "".
struct MissingField {
    int page = -1;        // 0 document, 1 sender, 2 recipient, 3 services
    QString field;        // the control's name
    bool isEmpty() const { return page < 0; }
};
MissingField MissingEdoField(const EdoDocument& d);

}  // namespace edo
}  // namespace kv
