// The order as the order window holds it, without the window: what the user
// chose and typed (names as the lists show them, texts, money, flags with
// their days, the rows of the pages), which parts of the window are shown,
// and the state the window keeps between saves. The checks, the storing and
// the change log work on this record; the order window, the journal's bulk
// commands and the imports fill it and hand it over.
//
// An order is one row of Заказы and one of Оплата (Оплата.Заказ_ID), with
// child rows keyed by the order's ID: Инфо, Расходные, УчетУслуг, Грузчики,
// Файлы, Доставлены and the driver's busy days in BusyInfo (Order_ID). A
// preorder is one row of Предзаказы. Performer, performer contact, vehicle,
// trailer and driver store 1 for "none" (a placeholder row of their tables);
// other references store 0. An order in the trash keeps its rows with its
// client reference negated.
#pragma once

#include "platform/db/Money.h"
#include "shell/UserMessages.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace kv {

// The ID that stands for "none" in Исполнители, ИспКонтакты, Авто, Прицепы
// and Водители; an ID above it is a real choice.
inline constexpr int kPlaceholderID = 1;

// A check box with the day it was ticked (pay, document and due-date flags):
// stored with its day, or today when no day was given; the day is stored
// Null while the box is clear.
struct DatedFlag {
    bool on = false;
    QDate date;

    friend bool operator==(const DatedFlag&, const DatedFlag&) = default;
};

// A value of an information position (Инфо).
struct OrderInfoRow {
    int positionId = 0;    // ИнфоПозиции.ID
    QString positionName;  // for the change log
    QString value;
    int rowId = 0;         // Инфо.ID; 0 until stored
    QString code;          // ИнфоПозиции.ИнфоКод ("$ПОГРУЗКА_ЛИЦО$"...), "" for most
};

// An expense of the order (Расходные).
struct OrderExpenseRow {
    int kindId = 0;        // Расходы.ID
    QString kindName;
    QString comment;
    bool inInvoice = false;  // stored false while the client amount is 0
    Money client;
    Money worker;
    int rowId = 0;
};

// A service rendered (УчетУслуг). A stored row set back to the quantity 0 is
// deleted by the next save.
struct OrderServiceRow {
    int serviceId = 0;     // Услуги.ID
    QString serviceName;
    bool fixPrice = false;
    double count = 0;
    Money client;
    Money worker;
    int rowId = 0;
    // The unit prices the grid shows; 0 until a rate gives one (a stored
    // row's price then follows from its cost and quantity).
    Money clientPrice;
    Money workerPrice;
};

// A staff member booked on the order (Грузчики). A row counts when its cost
// is not 0 and its service is named; a stored row that stops counting is
// deleted by the next save.
struct OrderStaffRow {
    QString staffName;     // Персонал.ФИО
    int staffId = 0;       // Персонал.ID; 0 when not known
    QString serviceName;   // Услуги.Услуга
    QDateTime begin;       // invalid: the order's start
    QDateTime end;         // invalid: the order's end
    bool fixPrice = false;
    double workTime = 0;
    Money cost;
    int rowId = 0;
};

// A file of the order (Файлы). A file added since the last store carries the
// path it is read from; the name under which it is stored is a plain file
// name (no folder, not "." or ".."). A stored file lies in the order's folder
// under storedName, which is its name unless a file of that name lay there
// when it was stored.
struct OrderFileRow {
    QString name;
    QString sourcePath;  // "" for a stored file
    QString storedName;  // where it lies in the order's folder; "" until stored
    bool added() const { return !sourcePath.isEmpty(); }
};

// A document kind listed for the order and its delivery (Доставлены).
struct OrderDocumentRow {
    int kindId = 0;        // ВидыДокументов.ID
    QString kindName;
    QString number;
    QString comment;
    bool delivered = false;
    QDateTime deliveredAt;
    int rowId = 0;
};

// A loading or unloading point of the route past the first (Маршруты): its
// time window and whom to meet there. The address itself stays in the
// order's point lists (Load, Unload) at the same row.
struct OrderRoutePoint {
    int row = 2;           // route row, 2 and up (row 1 is the order's own points)
    int kind = 1;          // 1 loading, 2 unloading
    QString dateTime;      // "dd.mm.yyyy  hh:nn — hh:nn"
    QString organisation;  // shipper or consignee
    QString requisites;
    QString contact;
    QString phone;
    int rowId = 0;         // Маршруты.ID; 0 until stored

    friend bool operator==(const OrderRoutePoint&, const OrderRoutePoint&) = default;
};

// One value of a change-log snapshot: the value's key, its name as the log
// reads it ("суммы заказа") and the value as text.
struct ChangeEntry {
    QString key;
    QString caption;
    QString value;

    friend bool operator==(const ChangeEntry&, const ChangeEntry&) = default;
};

// What the order window keeps of the order between saves: the states the
// notifications compare with and the reference snapshot of the change log.
struct OrderMemory {
    bool cltPay = false;
    bool wrkPay = false;
    bool dspPay = false;
    bool bnsPay = false;
    bool cltDoc = false;
    bool wrkDoc = false;
    int status = 0;
    QList<ChangeEntry> reference;
};

// One reference of a stored order (or preorder) as it was read, with the
// text the window shows for it.
struct KeptLink {
    int id = 0;
    QString shown;

    friend bool operator==(const KeptLink&, const KeptLink&) = default;
};

// What a stored order points at, as it was read or last stored: a field whose
// text is still the one shown then keeps its reference whatever the state of
// that row now (a deleted performer is only marked inactive, a client of the
// same name may have been added meanwhile); only a field the user changed is
// looked up again by its text. The contact persons go with their client or
// performer.
struct OrderLinks {
    int recordId = 0;  // the stored order or preorder they belong to; 0: none
    KeptLink client, contact, worker, workerContact, vehicle, trailer, driver;
    KeptLink tariff;  // the tariff, or the fixed rate when FixTarif

    friend bool operator==(const OrderLinks&, const OrderLinks&) = default;
};

struct OrderRecord {
    // ---- Identity -------------------------------------------------------
    int ID = 0;                // the stored order's (or preorder's) ID; 0 = not stored
    int Version = 0;           // the version when it was read (Заказы.Версия, Предзаказы.Версия)
    bool ReadOnly = false;     // a window that may not store
    bool DraftMode = false;    // the record is a preorder
    int Preorder_ID = 0;       // the preorder this order is made from; 0 = none
    int PreorderOrder_ID = 0;  // the order the preorder named when it was read; 0 = none
    bool InTrash = false;      // stored with its client reference negated

    // ---- Heading --------------------------------------------------------
    QString OrderNumber;       // "" = the ID serves as the number
    bool OrderNumberShown = false;  // typed numbers are on ("Произвольные номера")
    QString ClientOrder;       // the client's own number
    bool ClientOrderShown = false;
    QString OrderState;        // Состояния.Состояние
    bool OrderStateShown = false;
    bool GoToDone = false;     // "Архив"
    bool CloseOrder = false;   // "Закрыть"
    bool CloseOrderShown = false;
    QString Firm;              // own firm on the client side (Фирмы.Firm)
    QString WRK_Firm;          // own firm on the performer side; "" = the client side's
    bool WRK_FirmShown = false;
    int CoManager_ID = 0;
    QString CoManagerName;
    bool CoManagerShown = false;

    // ---- Order ----------------------------------------------------------
    QString ClientName;
    QString ClientFaceCombo;   // the client's contact person
    QString AutoType;          // vehicle type
    QString TarifName;         // tariff, or fixed rate when FixTarif
    bool FixTarif = false;
    QDateTime Start;           // invalid: the date was not given in full
    QDateTime End;
    bool TimeWindows = false;  // the start and the finish are given as windows
    QTime StartTimeTo;         // end of the start window
    QTime EndTimeTo;           // end of the finish window
    int TotalTimeValue = 0;    // billable minutes, as pricing computed them
    int AddTimeValue = 0;      // additional delivery minutes
    QStringList Load;          // loading points, the first one being the loading field
    QStringList Unload;
    bool Freight = false;
    QString OrderSourceCombo;  // Источники.Наименование
    QString SpecCombo;         // the source's detail: advertising channel or dispatcher
    bool SpecOffered = false;  // the detail is asked for

    QString WorkerName;
    QString AgentCombo;        // the performer's contact person
    QString AutoCombo;         // "Марка [Номер]"
    QString TrailerLabel;      // "/ Марка [Номер]"
    QString DriverCombo;

    QString Gruz, GruzCnt, GruzMass, GruzVol, GruzComplect, GruzCond, GruzLoad, GruzUnload;
    QString Comment;
    int CltContractType = 0;   // kinds of the contracts (1 ordinary ...); 0 = not set
    int WrkContractType = 0;

    // ---- Money ----------------------------------------------------------
    Money Summ;                // the order sum
    double KM = 0, TN = 0, KB = 0;
    Money Mileage, WRK_Mileage, TonnSumm, WRK_TonnSumm, KubSumm, WRK_KubSumm;
    Money ClientSumm;          // the separate sum to pay, while shown
    bool ClientSummShown = false;
    DatedFlag ClientPayment;
    DatedFlag ClientDocsPass;
    QString ClientDocsPassInfo;
    Money WorkerMoney;
    DatedFlag WorkerPayment;
    DatedFlag DocsPass;
    QString DocsPassInfo;
    Money DispMoney;
    DatedFlag DispPayment;
    Money Profit;
    int ClientPayType = 0;     // positions in the list of payment types
    int WorkerPayType = 0;
    bool NalToWorker = false;
    bool FixWorkerMoney = false;
    bool FixClientMoney = false;
    DatedFlag ClientPaymentLimit;
    DatedFlag WorkerPaymentLimit;
    QString ClientPayCond;     // "-" = none chosen
    QString ClientCardPayCond; // the condition on the client's card
    QString WorkerPayCond;
    QString WorkerCardPayCond;
    Money BonusSum;
    DatedFlag BonusPayment;    // no day given stays no day
    Money SubSum;
    bool SubFirmShown = false;
    int Currency_ID = 1;       // 1 = the main currency
    QString CurrencyType;      // its name, for the change log
    double ClientCurrency = 0;
    double WorkerCurrency = 0;
    bool InsuranceShown = false;
    Money CargoCost;
    Money Insurance;
    bool Insurer1 = true;      // our firm insures; false: the client

    // ---- Preorder -------------------------------------------------------
    QString LoadFace, LoadFacePhone, UnloadFace, UnloadFacePhone;
    double DraftKM = 0;
    double DraftSumm = 0;

    // ---- Pages ----------------------------------------------------------
    bool InfoShown = true;
    QList<OrderInfoRow> Info;
    QList<OrderExpenseRow> Expenses;
    // The kinds the expenses grid lists (kind and name, nothing typed): a
    // kind the order has no row of is in the grid with its empty values.
    QList<OrderExpenseRow> ExpenseKindsShown;
    bool ServicesShown = false;
    QList<OrderServiceRow> Services;
    QList<OrderStaffRow> Staff;
    QList<OrderFileRow> Files;
    QList<OrderDocumentRow> Documents;
    // Subcontracted stages and booked staff (Грузчики) removed in the
    // window: deleted by the next save.
    QList<int> RemovedStages;
    QList<int> RemovedStaff;
    QList<OrderRoutePoint> Route;  // details of the points past the first, by row and kind

    // ---- Kept between saves -----------------------------------------------
    OrderMemory memory;
    OrderLinks Links;

    bool stored() const { return ID > 0; }
    // What the client pays: the separate sum while shown, else the order sum.
    Money clientSum() const { return ClientSummShown ? ClientSumm : Summ; }
    // The number users see and the log names: the typed number, else the ID.
    QString numberText() const;
    // The reference a field keeps: the link's ID while the record is the
    // stored one the links were read with and the field shows the text it was
    // read with; 0 when the field is to be looked up by its text.
    int kept(const KeptLink& link, const QString& shown) const;
    // The same for the vehicle, the trailer and the driver, which go with
    // their performer: under another performer than the one read they are
    // looked up by their texts, as his rows of the same texts are his.
    int keptOfWorker(const KeptLink& link, const QString& shown) const;
};

// Main-window settings the checks and the storing read.
struct OrderOptions {
    bool RequiredOrderTime = false;  // an order needs a time other than 00:00–00:00
    bool CheckDriverBusy = false;    // check the vehicle and the driver for overlaps
    bool EnableCheckDebt = false;    // debt checks of clients and performers
    bool SeparateNumber = false;     // order numbers run per own firm
    QStringList ContractType;        // the names of the contract kinds; kinds stored when more than one
    QString Currency;                // the main currency's short name, after sums in messages
    QStringList PayTypes;            // the list of payment types; empty: the standard one
};

// Shows nothing and answers every question the same way: imports and bulk
// commands that decide beforehand. (The window passes the desktop's
// messages, ctx.messages().)
class FixedAnswers : public UserMessages {
public:
    explicit FixedAnswers(bool yes) : m_yes(yes) {}
    void ShowInformation(const QString&, const QString&) override {}
    bool AskQuestion(const QString&, const QString&) override { return m_yes; }
    void ShowLongInformation(const QString&, const QString&) override {}

private:
    bool m_yes;
};

// A plain file name as the order's files are stored under: not empty, no
// folder part, not "." or "..".
bool IsPlainFileName(const QString& name);

}  // namespace kv
