/*
 * Gathers what a payment document is made from: wording, seller account, tariffs, limit dates,
 * numbers, names and VAT. A TPDForm carries one run's inputs in its fields; the loaders read
 * Firm_ID, Client_ID and Bank_ID from there and leave their results in other fields, so the inputs
 * have to be set first, and GetPersonal goes after LoadData because it replaces the title.
 * GetNDSSumms instead starts from stored documents, rebuilds their lines from orders, expenses and
 * services and works the VAT out again. The free functions keep no state: they choose numbers
 * within a group of firms and a calendar year, name the kinds, and stop a document whose parties
 * lack requisites by throwing DocumentError.
 */
#include "documents/PDUnit.h"

#include "documents/DocumentMoney.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/BusinessDays.h"
#include "shell/ExtractData.h"
#include "shell/ValueHelpers.h"

namespace kv {

using db::Query;

DocumentOptions DocumentOptions::Load(AppContext& ctx)
{
    DocumentOptions o;
    SettingsStore& s = ctx.settings();
    const int priority = s.LoadParamValue(QStringLiteral("OrderPriority"));
    // An unset or out-of-range value falls back to 1, the order by ID, so CurPriority finds a
    // known case after a load.
    o.OrderPriority = priority >= 1 && priority <= 5 ? priority : 1;
    // A tick is exactly the text "1"; any other stored value counts as off.
    const auto ticked = [&s](const char* key) { return s.LoadConstantValue(QString::fromUtf8(key)) == u"1"; };
    o.SilentClientOrderNumber = ticked("SilentClientOrderNumber");
    o.TarificationService = ticked("TarificationService");
    o.PayDocByOrder = ticked("PayDocByOrder");
    o.FirstTarif = ctx.caches().CurFirstTarif;
    o.SecondTarif = ctx.caches().CurSecondTarif;
    o.DayForPay = ctx.caches().DayForPay;
    o.ContractFullName = s.LoadConstantValue(QStringLiteral("ContractFullName"));
    return o;
}

// The blank widths are read once per object; Reset keeps them, so the ini file is not read again
// between documents.
TPDForm::TPDForm(AppContext& ctx) : m_ctx(ctx)
{
    FormCreate();
}

TPDForm::~TPDForm() = default;

// Prepares the object for another document: the inputs return to their starting values, while
// Options and the column widths survive. CurServiceTitle, CurMeasureName, CurMeasureCode,
// CurRequisites and CurLimitDate are not touched and hold the previous results until they are
// worked out again. A new input field needs its line here, or its value carries over into the next
// document.
void TPDForm::Reset()
{
    const DocumentOptions options = Options;
    const int widths[] = {TempWidth, Temp_FWidth, Temp_F21Width, Temp_AWidth, Temp_UWidth};
    NDS = 0;
    NDSRule = 0;
    NewDoc = WithoutNDS = RecountNDS = UseDetails = OnlyCashless = OnlyUnpaid = false;
    SetClientPayment = SetPaymentLimit = TarifMode = Signed = ToPrint = ToSend = Invisible = false;
    SetPaymentLimitUserDate = false;
    Firm_ID = 0;
    // The one number here that starts at 1 and not at 0.
    ContractType = 1;
    Bank_ID = PayerBank_ID = ByOrderID = ByExpenID = Client_ID = PayFace_ID = 0;
    Worker_ID = Disp_ID = Auto_ID = Driver_ID = Sub_ID = 0;
    BeginDate = EndDate = PaymentLimitUserDate = QDate();
    DirDocSum = {};
    PDCopy1 = PDCopy2 = PDCopy3 = PDCopy4 = 0;
    HRPrice = KMPrice = TTPrice = VLPrice = {};
    ServiceString.clear();
    AddCond = {};
    DetailsOverride.reset();
    FileMark.clear();
    CurFirm.clear();
    FileList.clear();
    Options = options;
    // The indexes follow the order in which the array was filled above; a width added there has to
    // be put back here.
    TempWidth = widths[0];
    Temp_FWidth = widths[1];
    Temp_F21Width = widths[2];
    Temp_AWidth = widths[3];
    Temp_UWidth = widths[4];
}

void TPDForm::FormCreate()
{
    // ПД.ini beside the database: the widths of the text columns of the
    // company's blanks. Anything unreadable keeps the built-in widths.
    try {
        // WorkDir is joined without a separator, so it has to end with one. An exception ends the
        // reading at that point: widths already taken stay, the later ones keep their built-in
        // values.
        const IniFile ini(m_ctx.env().WorkDir + QStringLiteral("ПД.ini"));
        // A missing key reads as 0 and so fails the range 1..10000, which leaves the field as it
        // was.
        const auto width = [&ini](const char* key, int& field) {
            const int w = ini.readInteger(QStringLiteral("Ширина"), QString::fromUtf8(key), 0);
            if (w > 0 && w <= 10000)
                field = w;
        };
        width("Счет", TempWidth);
        // Sets the width of the older VAT invoice blank; Temp_F21Width has no key here and keeps
        // its built-in value.
        width("Счет-фактура", Temp_FWidth);
        width("Акт", Temp_AWidth);
        width("УПД", Temp_UWidth);
    } catch (const std::exception&) {
    }
}

// Needs Firm_ID and Bank_ID set. The firm is read by ID whether active or not, and a firm that is
// not found gets the same defaults as one with empty columns.
void TPDForm::LoadData()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ServiceTitle, MeasureName, MeasureCode, Requisites from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), Firm_ID).open();
    const bool found = !q.eof();
    CurServiceTitle = found ? q.str(QStringLiteral("ServiceTitle")) : QString();
    CurMeasureName = found ? q.str(QStringLiteral("MeasureName")) : QString();
    CurMeasureCode = found ? q.str(QStringLiteral("MeasureCode")) : QString();
    CurRequisites = found ? q.str(QStringLiteral("Requisites")) : QString();
    // The same reading of short texts as PDSettingsStore::RequisiteSwitches: eight switches get a
    // ninth that is on, none at all means all nine are on.
    if (CurRequisites.size() == 8)
        CurRequisites += u'1';
    else if (CurRequisites.isEmpty())
        CurRequisites = QStringLiteral("111111111");
    if (CurServiceTitle.isEmpty())
        CurServiceTitle = QStringLiteral("Транспортные услуги");
    if (CurMeasureName.isEmpty())
        CurMeasureName = QStringLiteral("услуга");
    // The code has its own default here: an empty name with a stored code becomes "услуга" with
    // that code.
    if (CurMeasureCode.isEmpty())
        CurMeasureCode = QStringLiteral("—");
    // A unit of "—" means the line has no quantity either. This follows the defaults, so an empty
    // unit has already become "услуга" and gets "1".
    CurQuantity = CurMeasureName == u"—" ? QStringLiteral("—") : QStringLiteral("1");

    // The chosen account for this load only: the next firm read anywhere
    // (LoadData leaves the choice at -1) takes the firm's main account again.
    ExtractData& seller = m_ctx.extractData();
    seller.Bank_ID = Bank_ID;
    seller.LoadData(Firm_ID);
}

// Replaces the title LoadData has set by the one meant for this client. Without a client the
// firm's title stays.
void TPDForm::GetPersonal()
{
    if (Client_ID == 0)
        return;
    db::Database& db = m_ctx.db();
    Query c(db, QStringLiteral("select Preset_ID from Клиенты where ID=:ID"));
    c.bind(QStringLiteral("ID"), Client_ID).open();
    // A client that is not found counts as one without a preset and gets the firm's title.
    const int preset = c.eof() ? 0 : c.integer(QStringLiteral("Preset_ID"));
    QString title;
    if (preset != 0) {
        Query p(db, QStringLiteral("select ServiceAddress from SMS where ID=:ID"));
        p.bind(QStringLiteral("ID"), preset).open();
        // The first line of the memo is the client title and the second the performer's, so
        // "Перевозка", CR LF, "Аренда" gives "Перевозка". If the preset's row is gone the title is
        // empty and ends as the default, not as the firm's own.
        title = p.eof() ? QString() : p.str(QStringLiteral("ServiceAddress")).section(u'\n', 0, 0).remove(u'\r');
    } else {
        Query f(db, QStringLiteral("select ServiceTitle from Фирмы where ID=:ID"));
        f.bind(QStringLiteral("ID"), Firm_ID).open();
        title = f.eof() ? QString() : f.str(QStringLiteral("ServiceTitle"));
    }
    // A summary line never starts with its comma: an empty title is the
    // settings' default.
    CurServiceTitle = title.trimmed().isEmpty() ? QStringLiteral("Транспортные услуги") : title;
}

// Returns a clause to append to a query over Заказы. Choices 3 and 4 have no ID as a second key,
// so orders with equal values come in whatever order the database gives.
QString TPDForm::CurPriority() const
{
    switch (Options.OrderPriority) {
    case 1:
        return QStringLiteral("order by Заказы.ID");
    case 2:
    case 5:
        return QStringLiteral("order by НачалоЗаказа, Заказы.ID");
    case 3:
        return QStringLiteral("order by ОкончаниеЗаказа");
    case 4:
        return QStringLiteral("order by Создано");
    default:
        return {};
    }
}

namespace {

// The table name is put into the text because a bound parameter can stand for a value but not for
// a table; the callers pass fixed names.
QDate limitDate(AppContext& ctx, const QString& table, int id, const QDate& from, int defaultDays)
{
    Query q(ctx.db(), QStringLiteral("select DayForPay from %1 where ID=:ID").arg(table));
    q.bind(QStringLiteral("ID"), id).open();
    int days = q.eof() ? 0 : q.integer(QStringLiteral("DayForPay"));
    // Zero, a negative number or a party that is not found all mean the common term: 0 days with a
    // default of 5 counts 5 business days, skipping the days in StopDaysList.
    if (days <= 0)
        days = defaultDays;
    return AddBusinessDay(QDateTime(from, QTime(0, 0)), days, ctx.caches().StopDaysList).date();
}

}  // namespace

// The result is also left in CurLimitDate, which GetWorkerLimitDate overwrites too, so the field
// holds the later of the two calls.
QDate TPDForm::GetClientLimitDate(const QDate& FromDate, int client)
{
    CurLimitDate = limitDate(m_ctx, QStringLiteral("Клиенты"), client, FromDate, Options.DayForPay);
    return CurLimitDate;
}

QDate TPDForm::GetWorkerLimitDate(const QDate& FromDate, int worker)
{
    CurLimitDate = limitDate(m_ctx, QStringLiteral("Исполнители"), worker, FromDate, Options.DayForPay);
    return CurLimitDate;
}

// Looks for prices from general to particular: the vehicle type, or the order's tariff in its
// place, then the client's own price list over either. The prices are cleared first, so an order
// that is not found, or has no matching vehicle type, leaves zeros rather than the previous
// order's prices.
void TPDForm::GetTarifs(int OrderID)
{
    HRPrice = KMPrice = TTPrice = VLPrice = {};
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.Клиент_ID, Заказы.ТипТС_ID, Заказы.Тариф_ID,"));
    q.add(QStringLiteral("ТС.Аренда, ТС.Пробег, ТС.Тонна, ТС.Куб"));
    q.add(QStringLiteral("from Заказы inner join ТС on ТС.ID=Заказы.ТипТС_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), OrderID).open();
    if (q.eof())
        return;
    // Takes the four prices as a set; a zero in the later source replaces a price of the earlier
    // one.
    const auto take = [this](const Query& r) {
        HRPrice = r.money(QStringLiteral("Аренда"));
        KMPrice = r.money(QStringLiteral("Пробег"));
        TTPrice = r.money(QStringLiteral("Тонна"));
        VLPrice = r.money(QStringLiteral("Куб"));
    };
    const int client = q.integer(QStringLiteral("Клиент_ID"));
    const int type = q.integer(QStringLiteral("ТипТС_ID"));
    const int tariff = q.integer(QStringLiteral("Тариф_ID"));
    // A tariff that is set but no longer exists does not fall back to the vehicle type: the prices
    // stay zero unless the client's price list has a row.
    if (tariff != 0) {
        Query t(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from Тарифы where ID=:ID"));
        t.bind(QStringLiteral("ID"), tariff).open();
        if (!t.eof())
            take(t);
    } else {
        take(q);
    }
    // Runs last so that the client's agreed prices win. Of several rows for the same client and
    // type the lowest ID counts.
    Query p(db, QStringLiteral("select Аренда, Пробег, Тонна, Куб from Прайс where Клиент_ID=:C and ТипТС_ID=:T order by ID"));
    p.bind(QStringLiteral("C"), client).bind(QStringLiteral("T"), type).open();
    if (!p.eof())
        take(p);
}

// Full name and ИНН are required in every case, address and bank details as the need says. Text of
// spaces alone counts as missing, and the labels come in the order they are checked.
QStringList MissingRequisites(const DocumentParty& p, RequisitesNeed need)
{
    QStringList missing;
    const auto require = [&missing](const QString& value, const char* label) {
        if (value.trimmed().isEmpty())
            missing << QString::fromUtf8(label);
    };
    require(p.fullName, "полное наименование");
    require(p.inn, "ИНН");
    if (need.address)
        require(p.address, "адрес");
    if (need.bank) {
        require(p.bank, "банк");
        require(p.bik, "БИК");
        require(p.account, "расчетный счет");
        require(p.corAccount, "корр. счет");
    }
    return missing;
}

// Returns quietly when nothing is missing, otherwise throws, so it has to run before anything of
// the document is produced. The card travels with the error to tell the catcher which one to fill
// in.
void RequireRequisites(const DocumentParty& party, RequisitesNeed need, const QString& role, DocumentCard card)
{
    const QStringList missing = MissingRequisites(party, need);
    if (missing.isEmpty())
        return;
    const QString who = card.kind == DocumentCard::Firm     ? QStringLiteral("фирмы")
                        : card.kind == DocumentCard::Client ? QStringLiteral("клиента")
                                                            : QStringLiteral("исполнителя");
    // The short name is preferred and the full name stands in for it. With both empty the message
    // names just the kind of card.
    const QString name = party.name.trimmed().isEmpty() ? party.fullName.trimmed() : party.name.trimmed();
    throw DocumentError(QStringLiteral("Ошибка заполнения"),
                        QStringLiteral("В карточке %1%2 — %3 в документе — не заполнено: <b>%4</b>.<br><br>"
                                       "Документ не сформирован: заполните реквизиты в карточке.")
                            .arg(who, name.isEmpty() ? QString() : QStringLiteral(" <b>%1</b>").arg(name.toHtmlEscaped()),
                                 role, missing.join(QStringLiteral(", "))),
                        card);
}

// An empty result can mean either that the order has no such position or that its text is empty.
QString OrderInfoPosition(db::Database& db, int orderId, const QString& code)
{
    // Any position of the code (a code may stand on two positions): the
    // order's first row of them.
    Query q(db);
    q.add(QStringLiteral("select Инфо.ПозИнфо from Инфо inner join ИнфоПозиции on ИнфоПозиции.ID=Инфо.Позиция_ID"));
    q.add(QStringLiteral("where Инфо.Заказ_ID=:ID and ИнфоПозиции.ИнфоКод=:Код order by Инфо.ID"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо"));
}

// Expects q to stand on a row that includes NDSRule. A stored value outside the known rules is
// treated like a missing one.
int StoredNDSRule(db::Query& q, int fallback)
{
    // Documents issued before the rule was stored keep the run's rule.
    if (q.isNull(QStringLiteral("NDSRule")))
        return fallback;
    const int rule = q.integer(QStringLiteral("NDSRule"));
    return rule >= NdsInside && rule <= NdsOnTop ? rule : fallback;
}

Money TPDForm::GetNDSSumm(int PD_ID)
{
    return GetNDSSumms({PD_ID}).value(PD_ID);
}

// Works in bulk: one query for the documents, one per kind for the orders, then at most one each
// for expenses and services. Set NDSRule, RecountNDS and Options before the call, as they affect
// the result.
QHash<int, Money> TPDForm::GetNDSSumms(const QList<int>& ids)
{
    QHash<int, Money> result;
    if (ids.isEmpty())
        return result;
    db::Database& db = m_ctx.db();
    struct Doc {
        int rate = 0;
        int rule = NdsInside;
        bool detailed = false;
        PaymentDocument money;
    };
    QHash<int, Doc> docs;
    QList<int> byKind[4];
    Query d(db);
    d.sql(QStringLiteral("select ID, ПлатДок, Налог, NDSRule, ПдрДок, СуммаДок, ByOrderID from Платежи where ID in (")
          + d.bindList(QStringLiteral("Док"), ids) + u')');
    for (d.open(); !d.eof(); d.next()) {
        const int id = d.integer(QStringLiteral("ID"));
        // Each document found gets a zero at once, so those skipped below still have an entry; an
        // ID that is not in the table has none.
        result.insert(id, Money());
        const int rate = d.integer(QStringLiteral("Налог"));
        const int kind = d.integer(QStringLiteral("ПлатДок"));
        // A rate of -1 means no VAT, and a kind outside 1..4 has no link column to find its orders
        // by.
        if (rate == -1 || kind < 1 || kind > 4)
            continue;
        Doc doc{rate, StoredNDSRule(d, NDSRule), d.boolean(QStringLiteral("ПдрДок")), {}};
        if (d.integer(QStringLiteral("ByOrderID")) != 0) {
            // A document for one order, an expense or several orders at
            // once is tied to no order: its one line holds its own amount,
            // as it is issued again (the sum stored with the VAT on top
            // holds the VAT).
            const Money stored = d.money(QStringLiteral("СуммаДок"));
            doc.money.lines << DocumentLine{};
            // For example, at 20 % on top a stored 1200 stands for an amount of 1000; entering
            // 1200 would add the VAT a second time.
            AddDocumentAmount(doc.money, doc.rule == NdsOnTop ? AmountBeforeVatOnTop(stored, rate) : stored, true, 0);
            docs.insert(id, doc);
            continue;
        }
        docs.insert(id, doc);
        byKind[kind - 1] << id;
    }

    // The orders of the documents, kind by kind (each kind has its link).
    struct Order {
        int id, doc;
        Money amount;
    };
    QList<Order> orders;
    QList<int> detailedOrders;
    // Indexed by kind less one, as byKind is: an act, kind 3, is found by links[2], Акт_ID. The
    // two arrays must keep the same order.
    static const char* const links[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
    for (int k = 0; k < 4; ++k) {
        if (byKind[k].isEmpty())
            continue;
        const QString link = QString::fromUtf8(links[k]);
        Query o(db);
        o.add(QStringLiteral("select Заказы.ID as OrderID, Заказы.%1 as DocID, Оплата.СуммаКлиенту, Оплата.ВалютаКлт").arg(link));
        o.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID where Заказы.%1 in (").arg(link)
              + o.bindList(QStringLiteral("Док"), byKind[k]) + QStringLiteral(") order by Заказы.ID"));
        for (o.open(); !o.eof(); o.next()) {
            // The amount as the document of the kind takes it: the invoice
            // the client's currency amount when there is one, the act only
            // without a rouble sum, the other kinds the rouble sum.
            const Money roubles = o.money(QStringLiteral("СуммаКлиенту"));
            const Money foreign = o.money(QStringLiteral("ВалютаКлт"));
            // With 5000 roubles and 100 in currency the invoice takes 100 and the others 5000.
            // With no roubles and 100 in currency the invoice and the act take 100, while kinds 2
            // and 4 take zero.
            const Money amount = k == 0 && foreign != Money()                      ? foreign
                                 : k == 2 && roubles == Money() && foreign != Money() ? foreign
                                                                                      : roubles;
            const Order r{o.integer(QStringLiteral("OrderID")), o.integer(QStringLiteral("DocID")), amount};
            orders << r;
            // An order may be listed more than once, through documents of different kinds. That
            // does no harm: the list only feeds an "in" condition, which returns each row once.
            if (docs.value(r.doc).detailed)
                detailedOrders << r.id;
        }
    }

    // The included expenses of the detailed documents' orders: each on a
    // line of its own, with its VAT unless its kind bears none.
    struct Expense {
        Money amount;
        bool taxless = false;
    };
    QHash<int, QList<Expense>> expenses;
    if (!detailedOrders.isEmpty()) {
        Query e(db);
        // The left join keeps an expense whose kind is no longer in Расходы; an inner join would
        // drop it, and its amount would stay in the order's main line.
        e.add(QStringLiteral("select Расходные.Заказ_ID, Расходные.Расходные, Расходы.Taxless from Расходные left join Расходы"));
        e.add(QStringLiteral("on Расходы.ID=Расходные.Расход_ID where Расходные.ВклСчет=:Да"));
        e.add(QStringLiteral("and Расходные.Заказ_ID in (") + e.bindList(QStringLiteral("Зак"), detailedOrders)
              + QStringLiteral(") order by Расходные.ID"));
        e.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
        for (e.open(); !e.eof(); e.next())
            expenses[e.integer(QStringLiteral("Заказ_ID"))] << Expense{e.money(QStringLiteral("Расходные")),
                                                                      e.boolean(QStringLiteral("Taxless"))};
    }

    // With services counted on orders, the services with a quantity of the
    // detailed documents' orders: each on a line of its own.
    QHash<int, QList<Money>> services;
    // Without the option no services are read, and their amounts stay within the order's main
    // line.
    if (!detailedOrders.isEmpty() && Options.TarificationService) {
        Query v(db);
        v.add(QStringLiteral("select Заказ_ID, СуммаКлт from УчетУслуг where КолВо<>0"));
        v.add(QStringLiteral("and Заказ_ID in (") + v.bindList(QStringLiteral("Зак"), detailedOrders) + QStringLiteral(") order by ID"));
        for (v.open(); !v.eof(); v.next())
            services[v.integer(QStringLiteral("Заказ_ID"))] << v.money(QStringLiteral("СуммаКлт"));
    }

    // Each order's amount bears the VAT, less its included expenses and
    // services, which are amounts of their own; a summary document is one
    // amount, the orders' whole. The totals are worked out as the
    // document's are.
    QHash<int, Money> summaries;
    for (const Order& o : orders) {
        // A reference into docs, so the lines added below stay in the hash. The key is already
        // there, as the orders were selected by the IDs of these documents.
        Doc& doc = docs[o.doc];
        if (!doc.detailed) {
            summaries[o.doc] += o.amount;
            continue;
        }
        // The order's amount is split, not increased: 10000 with an included expense of 1500 and a
        // service of 500 gives lines of 1500, 500 and 8000.
        Money bearing = o.amount;
        for (const Expense& x : expenses.value(o.id)) {
            bearing -= x.amount;
            doc.money.lines << DocumentLine{};
            // The index points at the line just appended, so the append has to come first. A
            // taxless expense is entered as bearing no VAT.
            AddDocumentAmount(doc.money, x.amount, !x.taxless, int(doc.money.lines.size()) - 1);
        }
        for (const Money x : services.value(o.id)) {
            bearing -= x;
            doc.money.lines << DocumentLine{};
            AddDocumentAmount(doc.money, x, true, int(doc.money.lines.size()) - 1);
        }
        doc.money.lines << DocumentLine{};
        AddDocumentAmount(doc.money, bearing, true, int(doc.money.lines.size()) - 1);
    }
    // Waits until every order has been added up, so orders of 100 and 200 make one line of 300 and
    // the VAT is worked out once on the whole. Index 0 is right because a summary document has no
    // other lines.
    for (auto it = summaries.cbegin(); it != summaries.cend(); ++it) {
        Doc& doc = docs[it.key()];
        doc.money.lines << DocumentLine{};
        AddDocumentAmount(doc.money, it.value(), true, 0);
    }
    // Each document uses its own rate and rule, while RecountNDS is the form's. The insert
    // replaces the zero entered when the document was read.
    for (auto it = docs.begin(); it != docs.end(); ++it) {
        FinishDocumentMoney(it->money, VatTerms{it->rate, it->rule, false, RecountNDS});
        result.insert(it.key(), it->money.Vat);
    }
    return result;
}

// ---- Numbering -------------------------------------------------------------------

void LockNumbering(db::Database& db)
{
    // The rows of every firm, in one order for everybody, so two
    // workstations never hold each other's firms.
    if (db.isServer()) {
        // Opening the query is enough to take the locks; the rows are not read. They last until
        // the transaction ends, so the caller needs one open that also covers storing the number.
        Query q(db, QStringLiteral("select ID from Фирмы order by ID") + db.dialect().forUpdate());
        q.open();
    }
}

// The firm itself always comes first, so the list is never empty, and repeats are dropped: firm 1
// with "1,3" gives 1 and 3. Only this firm's own list is read; the lists of the firms it names are
// not followed.
QList<int> NumberingFirms(db::Database& db, int firmId)
{
    QList<int> firms{firmId};
    Query q(db, QStringLiteral("select Numeration from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), firmId).open();
    if (q.eof())
        return firms;
    for (const int id : FirmIdList(q.str(QStringLiteral("Numeration"))))
        if (!firms.contains(id))
            firms << id;
    return firms;
}

namespace {

// "Фир_ID in (:F0,:F1)" with its values bound to q.
QString firmsCondition(Query& q, const QList<int>& firms)
{
    // The values are bound to q before its text exists, so the returned condition must be added to
    // that same query. The list has to be non-empty, as "in ()" is not valid SQL; NumberingFirms
    // ensures it.
    QStringList marks;
    for (int i = 0; i < firms.size(); ++i) {
        marks << QStringLiteral(":F%1").arg(i);
        q.bind(QStringLiteral("F%1").arg(i), firms[i]);
    }
    return QStringLiteral("Фир_ID in (%1)").arg(marks.join(u','));
}

// The end is the first moment of the next year and is excluded by the callers' "<", so a document
// dated 31 December with a time of day still counts.
void bindYear(Query& q, int year)
{
    q.bind(QStringLiteral("С"), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("По"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
}

}  // namespace

// One more than the highest number of the kind in that year across the numbering firms. Gaps are
// not filled: after 1, 2 and 5 comes 6. It takes no lock itself; LockNumbering is there for that.
int NextDocNumber(db::Database& db, int kind, int firmId, int year)
{
    Query q(db);
    const QString firms = firmsCondition(q, NumberingFirms(db, firmId));
    q.add(QStringLiteral("select max(НомерДок) as N from Платежи where ПлатДок=:K and ") + firms);
    q.add(QStringLiteral("and ДатаДок>=:С and ДатаДок<:По"));
    q.bind(QStringLiteral("K"), kind);
    bindYear(q, year);
    q.open();
    return (q.eof() ? 0 : q.integer(QStringLiteral("N"))) + 1;
}

// A number is taken only together with its postfix: with 12-А stored, 12 without a postfix is
// still free.
bool DocNumberTaken(db::Database& db, int kind, int firmId, int year, int number, const QString& postfix)
{
    Query q(db);
    const QString firms = firmsCondition(q, NumberingFirms(db, firmId));
    q.add(QStringLiteral("select Постфикс from Платежи where ПлатДок=:K and НомерДок=:N and ") + firms);
    q.add(QStringLiteral("and ДатаДок>=:С and ДатаДок<:По"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("N"), number);
    bindYear(q, year);
    // The postfixes are compared here rather than in SQL, so letter case and outer spaces are
    // ignored for Cyrillic too, whatever the database's collation.
    for (q.open(); !q.eof(); q.next())
        if (q.str(QStringLiteral("Постфикс")).trimmed().compare(postfix.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Needs all three: an invoice, the run's choice to set the payment, and the user's right to edit
// client payments.
bool TPDForm::marksPaid(int DocType) const
{
    return DocType == 1 && SetClientPayment && m_ctx.rights().ACCESS_PD_CLT_EDIT;
}

QString DocumentNumberText(const PaymentDocument& doc)
{
    return doc.Prefix + DocumentNumberText(doc.DocNum, doc.Postfix);
}

// The day itself belongs to the new form: 1 July 2021 gives true, 30 June 2021 false.
bool VatInvoiceForm2021(const QDate& date)
{
    return date >= QDate(2021, 7, 1);
}

// The date matters for kinds 2 and 4 alone; the others take the fixed blank name, which is empty
// for an unknown kind.
QString ClientDocumentBlank(int kind, const QDate& date)
{
    if (kind == 2)
        return VatInvoiceForm2021(date) ? QStringLiteral("Сч-ф") : QStringLiteral("Счет-фактура");
    if (kind == 4)
        return VatInvoiceForm2021(date) ? QStringLiteral("УПД-2021") : QStringLiteral("УПД");
    return ClientDocumentNames(kind).blank;
}

// Starts from the client names and changes what differs for documents between firms: the log text
// of each kind and the file prefix of the VAT invoice.
DocumentKindNames FirmDocumentNames(int kind)
{
    DocumentKindNames n = ClientDocumentNames(kind);
    static const char* const logs[] = {"Формирование счета от фирмы № ", "Формирование счета-фактуры от фирмы № ",
                                       "Формирование акта от фирмы № ", "Формирование УПД от фирмы № "};
    // Guards the array index; an unknown kind keeps the empty names it got.
    if (kind >= 1 && kind <= 4)
        n.logText = QString::fromUtf8(logs[kind - 1]);
    if (kind == 2)
        n.filePrefix = QStringLiteral("Счет-фактура № ");
    return n;
}

// The values are given by position, so their order must follow the fields of DocumentKindNames. An
// unknown kind yields empty texts and no error.
DocumentKindNames ClientDocumentNames(int kind)
{
    switch (kind) {
    case 1:
        return {QStringLiteral("Счет"), QStringLiteral("Счет № "), QStringLiteral("Счет № "),
                QStringLiteral("Формирование счета № ")};
    case 2:
        return {QStringLiteral("Сч-ф"), QStringLiteral("Счет-фактура № "), QStringLiteral("Сч-ф № "),
                QStringLiteral("Формирование счета-фактуры № ")};
    case 3:
        return {QStringLiteral("Акт"), QStringLiteral("Акт № "), QStringLiteral("Акт № "),
                QStringLiteral("Формирование акта № ")};
    case 4:
        return {QStringLiteral("УПД"), QStringLiteral("УПД № "), QStringLiteral("УПД № "),
                QStringLiteral("Формирование УПД № ")};
    default:
        return {};
    }
}

}  // namespace kv
