/*
 * Serves the wizard that issues payment documents from a performer, from the first list it shows
 * to the finished package. The lists and texts come from small queries; LoadFirmOptions and
 * ProposeNumbers fill a WorkerDocsChoice, and Orders and CountOrders preview what it would cover.
 * ProposeNumbers reads commonNumber, so LoadFirmOptions has to run before it for the stored
 * setting to count. Issue checks the choice, copies it into TPDForm, makes all the chosen kinds in
 * one transaction and puts them out only after the commit. Kinds are numbered 1 to 4, while
 * c.kinds is indexed from 0.
 */
#include "documents/WorkerPayDocs.h"

#include "documents/OwnerBanks.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Plural.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/ValueHelpers.h"

#include <QDir>

#include <optional>

namespace kv {

using db::Query;

namespace {

const QString kWizardError = QStringLiteral("Ошибка");
// The order in which a package's kinds are made.
constexpr int kIssueOrder[] = {1, 3, 2, 4};

QString iniPath(AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

// Each firm has its own section, for instance PD_FIRM_7 for firm 7. Loading and saving both use
// this name, so changing it would lose sight of the options already stored.
QString section(int firm)
{
    return QStringLiteral("PD_FIRM_") + QString::number(firm);
}

}  // namespace

// Kind 3 reads names[2], "Акт". A kind outside 1 to 4 gives an empty string instead of reading
// past the array.
QString WorkerKindShortName(int kind)
{
    static const char* const names[] = {"Счет", "Сч-ф", "Акт", "УПД"};
    return kind >= 1 && kind <= 4 ? QString::fromUtf8(names[kind - 1]) : QString();
}

QList<WorkerChoiceRow> WorkerPayDocs::ActiveWorkers()
{
    db::Database& db = m_ctx.db();
    Query q(db, QStringLiteral("select ID, Исполнитель, ИспИННКПП, ИспБезНДС, LimitAction from Исполнители "
                               "where Активно=:Да order by Исполнитель"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    QList<WorkerChoiceRow> rows;
    for (; !q.eof(); q.next())
        rows << WorkerChoiceRow{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель")),
                                q.str(QStringLiteral("ИспИННКПП")), q.boolean(QStringLiteral("ИспБезНДС")),
                                q.integer(QStringLiteral("LimitAction")) == 1};
    return rows;
}

// An empty result means the user is not limited to certain firms, and both callers treat it so.
// "3, 7" gives 3 and 7; a piece that is not a number becomes 0, which keeps the list non-empty and
// therefore restricting.
QList<int> WorkerPayDocs::UserFirms() const
{
    QList<int> allowed;
    for (const QString& id : m_ctx.session().UserFirmList.split(u',', Qt::SkipEmptyParts))
        allowed << id.trimmed().toInt();
    return allowed;
}

QStringList WorkerPayDocs::FirmNames()
{
    db::Database& db = m_ctx.db();
    Query q(db, QStringLiteral("select ID, Firm from Фирмы where Active=:Да order by Firm"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    const QList<int> allowed = UserFirms();
    QStringList names;
    for (; !q.eof(); q.next())
        if (allowed.isEmpty() || allowed.contains(q.integer(QStringLiteral("ID"))))
            names << q.str(QStringLiteral("Firm"));
    return names;
}

// Of active firms sharing a name the lowest ID is taken. The user's firm list is not looked at
// here; Issue checks it again.
int WorkerPayDocs::FirmID(const QString& name)
{
    if (name.isEmpty())
        return 0;
    db::Database& db = m_ctx.db();
    Query q(db, QStringLiteral("select ID from Фирмы where Firm=:Имя and Active=:Да order by ID"));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

AccountChoice WorkerPayDocs::FirmBanks(int firm)
{
    const OwnerBanks b = ReadOwnerBanks(m_ctx.db(), BankListOwner::Firm, firm);
    return {b.titles, b.ids, b.current};
}

AccountChoice WorkerPayDocs::WorkerBanks(int worker)
{
    const OwnerBanks b = ReadOwnerBanks(m_ctx.db(), BankListOwner::Worker, worker);
    return {b.titles, b.ids, b.current};
}

QString WorkerPayDocs::WorkerAccountText(int worker, int bankId)
{
    db::Database& db = m_ctx.db();
    QString text;
    // Bank 0 stands for the account kept in the performer's own row; other IDs are rows of Банки.
    if (bankId == 0) {
        Query q(db, QStringLiteral("select ИспРС from Исполнители where ID=:ID"));
        q.bind(QStringLiteral("ID"), worker).open();
        text = q.eof() ? QString() : q.str(QStringLiteral("ИспРС"));
    } else {
        // The performer is part of the condition, so a bank ID left over from another performer
        // finds nothing and shows a dash.
        Query q(db, QStringLiteral("select BankAccount from Банки where ID=:ID and Worker_ID=:W"));
        q.bind(QStringLiteral("ID"), bankId).bind(QStringLiteral("W"), worker).open();
        text = q.eof() ? QString() : q.str(QStringLiteral("BankAccount"));
    }
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QStringList WorkerPayDocs::ContractTypes()
{
    // The main type is built in and comes first; the others follow by ID from the SMS table, where
    // rows with this address hold a contract type's name in ServiceLogin.
    QStringList types{QStringLiteral("Основной")};
    Query q(m_ctx.db(), QStringLiteral("select ServiceLogin from SMS where ServiceAddress='CONTR_BLANK' order by ID"));
    q.open();
    for (; !q.eof(); q.next())
        types << q.str(QStringLiteral("ServiceLogin"));
    return types;
}

// Takes the lowest ID among contracts of this performer, firm and type. Literal wins over Договор
// when filled: "12-А" dated 5 March 2024 gives "Договор № 12-А от 05.03.2024".
QString WorkerPayDocs::ContractText(int worker, int firm, int type)
{
    Query c(m_ctx.db(), QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры "
                                       "where Исп_ID=:W and Тип=:T and Фирма_ID=:F order by ID"));
    c.bind(QStringLiteral("W"), worker).bind(QStringLiteral("T"), type).bind(QStringLiteral("F"), firm).open();
    if (c.eof())
        return QStringLiteral("—");
    const QString literal = c.str(QStringLiteral("Literal"));
    return QStringLiteral("Договор № ") + (literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal)
           + QStringLiteral(" от ") + c.dateTime(QStringLiteral("ДатаДоговора")).date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Gives the first and last start day of the performer's orders that carry no invoice and have a
// non-zero sum. All firms count, since no firm is passed in.
std::pair<QDate, QDate> WorkerPayDocs::OpenPeriod(int worker, bool onlyCashless, bool onlyUnpaid)
{
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select min(Заказы.НачалоЗаказа) as A, max(Заказы.НачалоЗаказа) as B"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:W and Заказы.ИспСчет_ID=0 and ")
          + db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаИсполнителю"), QStringLiteral("<>"), QStringLiteral("0")));
    q.bind(QStringLiteral("W"), worker);
    if (onlyCashless)
        q.add(QStringLiteral("and (Оплата.WrkNal=1 or Оплата.WrkNal=2)"));
    if (onlyUnpaid) {
        q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
        q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    }
    q.open();
    const QDate today = m_ctx.clock().now().date();
    // An aggregate without grouping returns a row even when no order matches, with nulls in it, so
    // the null test is what catches the empty case. Today then serves as both ends.
    if (q.eof() || q.isNull(QStringLiteral("A")))
        return {today, today};
    return {q.dateTime(QStringLiteral("A")).date(), q.dateTime(QStringLiteral("B")).date()};
}

// The text begins with "and" and names Заказы, so the query needs a where clause and that table
// first. The last day counts up to 23:59:59.
void WorkerPayDocs::addPeriod(Query& q, const WorkerDocsChoice& c) const
{
    q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:Начало and Заказы.НачалоЗаказа<=:Конец"));
    q.bind(QStringLiteral("Начало"), QDateTime(c.begin, QTime(0, 0)));
    q.bind(QStringLiteral("Конец"), QDateTime(c.end, QTime(23, 59, 59)));
}

// An order qualifies only if it is free of every chosen kind. With kinds 1 and 3 on, one that
// already has an act but no invoice is left out, because both link columns must be 0.
void WorkerPayDocs::addKindLines(Query& q, const WorkerDocsChoice& c, const QString& table) const
{
    for (int k = 1; k <= 4; ++k)
        if (c.kinds[std::size_t(k - 1)].on)
            q.add(QStringLiteral("and %1.%2=0").arg(table, WorkerLinkColumn(k)));
}

// Lists the orders that may be ticked, so pickOrders and ticked are not applied here. The other
// conditions must stay in step with CountOrders, or the wizard would count orders it does not
// show.
QList<WorkerOrderItem> WorkerPayDocs::Orders(const WorkerDocsChoice& c)
{
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Заказы.НачалоЗаказа, Заказы.Загрузка, Заказы.Разгрузка,"));
    q.add(QStringLiteral("Оплата.СуммаИсполнителю from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    // Client references above zero leave out orders in the trash, whose reference is negated. A
    // zero sum leaves nothing to document.
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:W and Заказы.Клиент_ID>0 and ")
          + db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаИсполнителю"), QStringLiteral("<>"), QStringLiteral("0")));
    q.bind(QStringLiteral("W"), c.workerId);
    addPeriod(q, c);
    if (c.onlyCashless)
        q.add(QStringLiteral("and (Оплата.WrkNal=1 or Оплата.WrkNal=2)"));
    if (c.onlyUnpaid) {
        q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
        q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    }
    addKindLines(q, c, QStringLiteral("Заказы"));
    q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:F order by Заказы.ID")).bind(QStringLiteral("F"), c.firmId);
    q.open();
    const QString currency = m_ctx.caches().Currency;
    QList<WorkerOrderItem> items;
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        const QString num = q.str(QStringLiteral("OrderNum"));
        // The line is rich text, so the number, the places and the currency are escaped before
        // they are joined with the tags. An order without OrderNum is shown by its ID.
        items << WorkerOrderItem{
            id, QStringLiteral("<b>№ ") + (num.isEmpty() ? QString::number(id) : num).toHtmlEscaped() + QStringLiteral("</b> — ")
                    + q.dateTime(QStringLiteral("НачалоЗаказа")).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  (")
                    + q.str(QStringLiteral("Загрузка")).toHtmlEscaped() + QStringLiteral("—")
                    + q.str(QStringLiteral("Разгрузка")).toHtmlEscaped() + QStringLiteral(") — <b>")
                    + MoneyToStr(q.money(QStringLiteral("СуммаИсполнителю"))) + currency.toHtmlEscaped() + QStringLiteral("</b>")};
    }
    return items;
}

// Counts and sums what the choice covers, and takes the VAT and contract hints from the first
// order. Without a performer or firm the result keeps its initial values.
WorkerPayDocs::Count WorkerPayDocs::CountOrders(const WorkerDocsChoice& c)
{
    Count r;
    if (c.workerId <= 0 || c.firmId <= 0)
        return r;
    // Nothing ticked means nothing covered; going on would build an empty "in ()".
    if (c.pickOrders && c.ticked.isEmpty())
        return r;
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, Оплата.СуммаИсполнителю, Заказы.WrkContract, Оплата.WrkNal"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:W and Заказы.Клиент_ID>0 and ")
          + db::Dialect::compareMoney(QStringLiteral("Оплата.СуммаИсполнителю"), QStringLiteral("<>"), QStringLiteral("0")));
    q.bind(QStringLiteral("W"), c.workerId);
    addPeriod(q, c);
    if (c.onlyCashless)
        q.add(QStringLiteral("and (Оплата.WrkNal=1 or Оплата.WrkNal=2)"));
    if (c.onlyUnpaid) {
        q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
        q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    }
    addKindLines(q, c, QStringLiteral("Заказы"));
    if (c.pickOrders) {
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("O"), c.ticked)));
    }
    q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:F order by Заказы.ID")).bind(QStringLiteral("F"), c.firmId);
    q.open();
    const QStringList& payTypes = m_ctx.caches().PAY_TYPE;
    for (; !q.eof(); q.next()) {
        // Only the order with the lowest ID decides these two values, whatever the later ones
        // hold. An unknown WrkNal makes value() return an empty string, so zeroVat is then false.
        if (r.orders == 0) {
            const QString payType = payTypes.value(q.integer(QStringLiteral("WrkNal")));
            r.zeroVat = payType.contains(QStringLiteral("НДС0")) || payType.contains(QStringLiteral("НДС 0"));
            r.contractType = q.integer(QStringLiteral("WrkContract"));
        }
        ++r.orders;
        r.sum += q.money(QStringLiteral("СуммаИсполнителю"));
    }
    return r;
}

// Reduces the orders picked elsewhere to one performer and one firm, set by the first order that
// exists. Orders that differ raise mixed and are skipped, so they neither enter the list nor widen
// the period. IDs without a row are passed over silently.
WorkerPayDocs::Selection WorkerPayDocs::SelectionOf(const QList<qint64>& orders)
{
    Selection s;
    for (const qint64 id : orders) {
        Query q(m_ctx.db(), QStringLiteral("select Исполнитель_ID, ФирмаИсп_ID, НачалоЗаказа from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        if (q.eof())
            continue;
        const int worker = q.integer(QStringLiteral("Исполнитель_ID"));
        const int firm = q.integer(QStringLiteral("ФирмаИсп_ID"));
        const QDate start = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        if (s.orders.isEmpty()) {
            s.worker = worker;
            s.firm = firm;
            // The period begins no later than today. If today is 10 March and the orders start on
            // 12 and 15 March, it runs from 10 to 15 March.
            s.begin = std::min(start, m_ctx.clock().now().date());
            s.end = start;
        } else if (worker != s.worker || firm != s.firm) {
            s.mixed = true;
            continue;
        }
        s.orders << int(id);
        s.begin = std::min(s.begin, start);
        s.end = std::max(s.end, start);
    }
    return s;
}

QString WorkerPayDocs::CountWord(int n)
{
    return CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов"));
}

// The year is the current one by the application's clock, not that of the document dates, which
// Issue uses for its own check.
void WorkerPayDocs::ProposeNumbers(WorkerDocsChoice& c)
{
    db::Database& db = m_ctx.db();
    const int year = m_ctx.clock().now().date().year();
    const int first = NextWorkerDocNumber(db, 1, c.workerId, year);
    for (int k = 1; k <= 4; ++k) {
        WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k - 1)];
        // With a common number all kinds get the number of kind 1; otherwise each kind has its own
        // sequence. The postfix is still read for each kind, and Issue replaces it with that of
        // kind 1 when the number is common.
        kind.number = c.commonNumber || k == 1 ? first : NextWorkerDocNumber(db, k, c.workerId, year);
        kind.postfix = LastWorkerPostfix(db, k, c.workerId, year);
    }
}

// General settings come from the settings store, the firm's own choices from its ini section, so
// c.firmId must be set before the call.
void WorkerPayDocs::LoadFirmOptions(WorkerDocsChoice& c)
{
    SettingsStore& s = m_ctx.settings();
    bool ok = false;
    // Text that is not a number leaves ok false and the rate already in c stands.
    const int rate = s.LoadConstantValue(QStringLiteral("НДС")).trimmed().toInt(&ok);
    if (ok)
        c.nds = rate;
    const int rule = s.LoadConstantValue(QStringLiteral("НДС_Правило")).trimmed().toInt(&ok);
    // Only rules 0 to 2 are accepted. An empty, broken or larger value falls back to NdsInside,
    // not to what c held before.
    c.ndsRule = ok && rule >= 0 && rule <= 2 ? rule : NdsInside;
    const QString recount = s.LoadConstantValue(QStringLiteral("НДС_Пересчет"));
    // An empty setting means never set, so the value in c is kept; once set, only "1" counts as
    // on.
    if (!recount.isEmpty())
        c.recountNds = recount.trimmed() == u"1";
    const QString common = s.LoadConstantValue(QStringLiteral("ИспОбщийНомер"));
    if (!common.isEmpty())
        c.commonNumber = common.trimmed() == u"1";
    // Unlike the two settings above, an empty value here switches the option off.
    c.setClientPayment = s.LoadConstantValue(QStringLiteral("АктОплКлиент")).trimmed() == u"1";
    const IniFile ini(iniPath(m_ctx));
    const QString sec = section(c.firmId);
    // Copies when the firm has stored none: one for kinds 1 and 2, two for kinds 3 and 4.
    const int copies[] = {1, 1, 2, 2};
    for (int k = 1; k <= 4; ++k) {
        WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k - 1)];
        kind.on = ini.readBool(sec, QStringLiteral("WRK_PD%1_Active").arg(k), true);
        kind.copies = ini.readInteger(sec, QStringLiteral("WRK_PD%1_Copy").arg(k), copies[k - 1]);
    }
    c.onlyCashless = ini.readBool(sec, QStringLiteral("WRK_OnlyCashless"), false);
    c.onlyUnpaid = ini.readBool(sec, QStringLiteral("WRK_OnlyUnpaid"), false);
}

// Writes back the ini keys that LoadFirmOptions reads, so a key must be changed in both. The VAT
// settings are not stored here, and the common number is stored by Issue.
void WorkerPayDocs::SaveFirmOptions(const WorkerDocsChoice& c)
{
    QList<QPair<QString, QString>> values;
    for (int k = 1; k <= 4; ++k) {
        const WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k - 1)];
        values << qMakePair(QStringLiteral("WRK_PD%1_Active").arg(k), kind.on ? QStringLiteral("1") : QStringLiteral("0"));
        values << qMakePair(QStringLiteral("WRK_PD%1_Copy").arg(k), QString::number(kind.copies));
    }
    values << qMakePair(QStringLiteral("WRK_OnlyCashless"), c.onlyCashless ? QStringLiteral("1") : QStringLiteral("0"));
    values << qMakePair(QStringLiteral("WRK_OnlyUnpaid"), c.onlyUnpaid ? QStringLiteral("1") : QStringLiteral("0"));
    IniFile(iniPath(m_ctx)).writeStrings(section(c.firmId), values);
}

// Gives the IDs of the orders still unpaid in the period, narrowed to the ticked ones if orders
// are picked. Kinds and cashless payment are not tested here; OnlyCashless stays set in the form.
// Issue calls it inside its transaction, before the first document is made.
QList<int> WorkerPayDocs::unpaidOrders(const WorkerDocsChoice& c)
{
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("where Заказы.Исполнитель_ID=:W and Заказы.ФирмаИсп_ID=:F"));
    q.bind(QStringLiteral("W"), c.workerId).bind(QStringLiteral("F"), c.firmId);
    addPeriod(q, c);
    q.add(QStringLiteral("and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null)"));
    q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    // An ID of 0 stands for no order. It keeps the "in" list from being empty and makes a choice
    // with nothing ticked match nothing.
    if (c.pickOrders)
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("O"), c.ticked.isEmpty() ? QList<int>{0} : c.ticked)));
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next())
        ids << q.integer(QStringLiteral("ID"));
    // The same 0 goes to the caller when nothing is unpaid, so the order list never becomes empty,
    // which would no longer say "none of them".
    return ids.isEmpty() ? QList<int>{0} : ids;
}

// Takes the choice by value because it corrects it on the way: the payer, the right to mark
// payment and the common number. Refusals are thrown as DocumentError before anything is written;
// a choice with no kind switched on returns an empty result without an error.
WorkerDocsIssue WorkerPayDocs::Issue(WorkerDocsChoice c, TPDForm& pd)
{
    WorkerDocsIssue out;
    bool any = false;
    for (const auto& k : c.kinds)
        any = any || k.on;
    if (!any)
        return out;
    if (!m_ctx.rights().ACCESS_PD_WRK)
        throw DocumentError(kWizardError, QStringLiteral("Нет прав на <b>платежные документы от исполнителя</b>."));
    m_ctx.CheckConnection();
    if (c.firmId <= 0)
        throw DocumentError(kWizardError, QStringLiteral("Не указана <b>фирма</b>."));
    // FirmNames already hides such firms, but FirmID and the saved choice do not, so access is
    // decided here.
    if (const QList<int> allowed = UserFirms(); !allowed.isEmpty() && !allowed.contains(c.firmId))
        throw DocumentError(kWizardError, QStringLiteral("Нет доступа к документам <b>этой фирмы</b>."));
    if (c.workerId <= 0)
        throw DocumentError(kWizardError, QStringLiteral("Не указан <b>исполнитель</b>."));
    // Has to precede the test below: a subcontracted row passes with payer 0 even if the wizard
    // left a negative one.
    if (c.subId != 0)
        c.payFaceId = 0;  // a subcontracted row is documented for its own performer
    if (c.payFaceId < 0)
        throw DocumentError(kWizardError, QStringLiteral("Не указан <b>плательщик</b>."));
    // Only who may pay performers marks the orders paid.
    if (!m_ctx.rights().ACCESS_PD_WRK_EDIT)
        c.setClientPayment = false;
    // Copied before the checks that follow, so that they see the number, postfix and date each
    // document will really carry.
    if (c.commonNumber)
        for (std::size_t i = 1; i < 4; ++i) {
            c.kinds[i].number = c.kinds[0].number;
            c.kinds[i].postfix = c.kinds[0].postfix;
            c.kinds[i].date = c.kinds[0].date;
        }
    db::Database& db = m_ctx.db();
    // All the chosen kinds are checked before the form is touched, so a taken number of the last
    // kind stops the whole package.
    for (int k = 1; k <= 4; ++k) {
        const WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k - 1)];
        if (!kind.on)
            continue;
        if (!kind.date.isValid())
            throw DocumentError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
        // The number and postfix are checked for this kind, performer and firm within the year of
        // the document's own date.
        if (WorkerDocNumberTaken(db, k, c.workerId, c.firmId, kind.date.year(), kind.number, kind.postfix))
            throw DocumentError(kWizardError, QStringLiteral("<b>%1</b> с данным номером <b>уже существует</b>.")
                                            .arg(k == 2 ? QStringLiteral("Счет-фактура") : WorkerKindShortName(k)));
    }

    // The engine's fields.
    pd.Reset();
    // The order of the lines and the performer's days to pay, as set.
    pd.Options = DocumentOptions::Load(m_ctx);
    // From here the form is driven only by its fields, and they are all set before LoadData is
    // called.
    pd.Firm_ID = c.firmId;
    pd.Worker_ID = c.workerId;
    pd.PayFace_ID = c.payFaceId;
    pd.Sub_ID = c.subId;
    pd.Bank_ID = c.bankId;
    pd.PayerBank_ID = c.payerBankId;
    pd.ContractType = c.contractType;
    pd.NewDoc = true;
    pd.NDS = c.nds;
    // Without VAT the chosen rule has no meaning, so the form gets NdsInside.
    pd.NDSRule = c.withoutNds ? NdsInside : c.ndsRule;
    pd.WithoutNDS = c.withoutNds;
    pd.RecountNDS = c.recountNds;
    // The cashless, unpaid and ticked conditions belong to a selection of orders; a subcontracted
    // row is named by its ID, so they are switched off for it.
    pd.OnlyCashless = c.subId == 0 && c.onlyCashless;
    pd.OnlyUnpaid = c.subId == 0 && c.onlyUnpaid;
    pd.SetClientPayment = c.setClientPayment;
    pd.SetPaymentLimit = c.setPaymentLimit;
    pd.SetPaymentLimitUserDate = c.setPaymentLimit && c.limitUserDate;
    pd.PaymentLimitUserDate = c.limitDate;
    pd.BeginDate = c.begin;
    pd.EndDate = c.end;
    // A list holding only 0 says that nothing was ticked. Leaving it empty would look the same as
    // not picking orders at all.
    if (c.subId == 0 && c.pickOrders)
        pd.AddCond.OrderIDs = c.ticked.isEmpty() ? QList<int>{0} : c.ticked;
    // The output is one of print, send and show, so at most one of these flags is set; Invisible
    // has effect only with show.
    pd.ToPrint = c.output == WorkerDocsChoice::Output::Print;
    pd.ToSend = c.output == WorkerDocsChoice::Output::Send;
    pd.Invisible = c.output == WorkerDocsChoice::Output::Show && c.invisible;
    pd.PDCopy1 = c.kinds[0].copies;
    pd.PDCopy2 = c.kinds[1].copies;
    pd.PDCopy3 = c.kinds[2].copies;
    pd.PDCopy4 = c.kinds[3].copies;
    pd.LoadData();

    const WorkerDocumentSource source = c.subId != 0 ? WorkerDocumentSource::Subcontracted : WorkerDocumentSource::Orders;
    QList<PreparedWorkerDocument> made;
    {
        // One transaction spans the package. An exception at any kind leaves this block before the
        // commit, taking the kinds already made with it.
        db::Transaction tx(db, db::Isolation::ReadCommitted);
        // Taken before the unpaid orders are read and the documents are made, so both happen under
        // the lock.
        LockWorkerNumbering(db, c.workerId);
        // An invoice that pays the orders is made first: the package's other
        // kinds take the orders that were unpaid when the package began.
        if (pd.OnlyUnpaid && pd.SetClientPayment && c.kinds[0].on) {
            // Say orders 5 and 8 are unpaid: the invoice marks them paid, and an act still asking
            // for unpaid orders would find none. Fixing the list as 5 and 8 and dropping the
            // condition gives both documents the same orders.
            pd.AddCond.OrderIDs = unpaidOrders(c);
            pd.OnlyUnpaid = false;
        }
        // Follows kIssueOrder, so the invoice comes first, then the act, the tax invoice and the
        // УПД, whatever their kind numbers.
        for (const int k : kIssueOrder) {
            const WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k - 1)];
            if (!kind.on)
                continue;
            PreparedWorkerDocument p;
            try {
                p = PrepareWorkerDocument(pd, source, k, kind.number, kind.postfix, kind.date);
            } catch (const DocumentError& e) {
                // Nothing of the package stays: the transaction rolls back.
                throw DocumentError(e.title(), QStringLiteral("<b>%1</b> не сформирован, документы не сохранены:<br>%2")
                                                   .arg(WorkerKindShortName(k), e.html()),
                                    e.card());
            }
            // A kind that finds no orders raises no error of its own, so it is turned into one
            // here; otherwise the package could be committed with a document short.
            if (!p.result.issued) {
                throw DocumentError(
                    kWizardError, source == WorkerDocumentSource::Orders
                                ? QStringLiteral("<b>Нет заказов</b> для формирования платежных документов,<br>"
                                                 "согласно заданным условиям.<br><br><b>Возможные причины:</b><br>"
                                                 "— неверно указан исполнитель или период оказания услуг;<br>"
                                                 "— по этим заказам уже ранее формировались документы;<br>"
                                                 "— сумма исполнителю равна нулю.")
                                : QStringLiteral("<b>Нет заказа</b> для формирования платежных документов,<br>"
                                                 "согласно заданным условиям.<br><br><b>Возможные причины:</b><br>"
                                                 "— по этому заказу уже сформированы документы;<br>"
                                                 "— в заказе не определен Транспорт;<br>"
                                                 "— сумма субподрядчику равна нулю."));
            }
            made << p;
        }
        // The documents are final from here on. Printing, showing and sending come later, so an
        // output that fails does not undo them.
        tx.commit();
    }
    // Remembered only after a successful commit; a refused package leaves the stored setting as it
    // was.
    m_ctx.settings().SaveConstantValue(QStringLiteral("ИспОбщийНомер"), c.commonNumber ? QStringLiteral("1") : QStringLiteral("0"));

    QStringList designations;
    for (PreparedWorkerDocument& p : made) {
        // Must run before the result is read below, since the file's name is taken from p after
        // it.
        PutOutWorkerDocument(pd, p);
        const PaymentDocument& d = p.result.document;
        designations << WorkerKindShortName(d.DocType) + QStringLiteral(" № ")
                            + DocumentNumberText(d.DocNum, d.Postfix);
        // The kinds of one package usually cover the same orders, so each ID is added once: an
        // invoice and an act for 5 and 8 give 5 and 8, not four entries.
        for (const int o : d.OrderIDs)
            if (!out.orders.contains(o))
                out.orders << o;
        // Files are handed back only for sending; in the other modes the list stays empty even if
        // a file was made.
        if (!p.result.file.isEmpty() && pd.ToSend)
            out.files << p.result.file;
        out.documents << p.result;
    }
    out.description = designations.join(QStringLiteral("; "));
    return out;
}

}  // namespace kv
