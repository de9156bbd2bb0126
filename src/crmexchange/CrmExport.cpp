// The export of the lists to the outside CRM ("Отправить").
#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmExchange.h"
#include "crmexchange/CrmProtocol.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>
#include <QSet>

#include <array>

namespace kv::crmexchange {

namespace {

QString es(const char* utf8) { return QString::fromUtf8(utf8); }

using Fields = QList<XmlElement>;

XmlElement f(const char* name, const QString& text) { return XmlElement::field(QString::fromLatin1(name), text); }

// One step of the export as data: which list is sent, under which tick, and with which words.
// run() walks these entries in order, so a further list needs an entry here and, if its fields are
// its own, a case in fieldsOf().
struct Block {
    ListId list;
    // A pointer to member, read as s.*b.group, ties the block to its tick without a switch;
    // several blocks may share one tick.
    bool CrmSettings::*group;
    const char* caption;   // "Отправка …"
    // storeId() tests the first character: with "" no row is updated in the database and the new
    // id lives in the list cell alone.
    const char* table;     // where a new id is stored; "" for the list only
    int title;             // the title column
    // The wording runs straight into the title, so it must end with its own space or "№ ".
    const char* added;     // audit after an add
    const char* edited;    // audit after an edit
    const char* addFail;   // caption when an add fails
    const char* editFail;  // caption when an edit fails
};

// The order carries meaning, for a block uses the ids that earlier ones have written into the
// lists. Clients come before their contacts and requisites, performers before theirs, and orders
// and invoices last, as they refer to nearly everything above. For example, a client added in the
// first block gets 57 in column 1, and its contact in the next block is sent with owner 57.
const QList<Block>& blocks()
{
    // Built once and kept for the life of the program, so references to its entries stay good
    // throughout a run.
    static const QList<Block> list = {
        {ListId::Clients, &CrmSettings::clt, "клиентов", "Клиенты", 2, "Экспорт Клиента в РБС ",
         "Обновление Клиента в РБС ", "Ошибка создания клиента", "Ошибка обновления клиента"},
        {ListId::Contacts, &CrmSettings::clt, "контактных лиц", "Заказчики", 4, "Экспорт контакта в РБС ",
         "Обновление контакта в РБС ", "Ошибка создания контакта", "Ошибка обновления контакта"},
        {ListId::ClientDetails, &CrmSettings::clt, "реквизитов клиентов", "", 3, "Экспорт юрлица в РБС ",
         "Обновление Клиента в РБС ", "Ошибка создания клиента", "Ошибка обновления клиента"},
        {ListId::Transport, &CrmSettings::wrk, "транспорта", "Авто", 3, "Экспорт транспорта в РБС ",
         "Обновление транспорта в РБС ", "Ошибка создания транспорта", "Ошибка обновления транспорта"},
        {ListId::Drivers, &CrmSettings::wrk, "водителей", "Водители", 2, "Экспорт водителя в РБС ",
         "Обновление водителя в РБС ", "Ошибка создания водителя", "Ошибка обновления водителя"},
        {ListId::Workers, &CrmSettings::wrk, "исполнителей", "Исполнители", 2, "Экспорт Исполнителя в РБС ",
         "Обновление Исполнителя в РБС ", "Ошибка создания исполнителя", "Ошибка обновления исполнителя"},
        {ListId::WorkerContacts, &CrmSettings::wrk, "контактных лиц", "ИспКонтакты", 4, "Экспорт контакта в РБС ",
         "Обновление контакта в РБС ", "Ошибка создания контакта", "Ошибка обновления контакта"},
        {ListId::WorkerDetails, &CrmSettings::wrk, "реквизитов исполнителей", "", 3, "Экспорт юрлица в РБС ",
         "Обновление Исполнителя в РБС ", "Ошибка создания исполнителя", "Ошибка обновления исполнителя"},
        {ListId::Users, &CrmSettings::frm, "сотрудников", "Пользователи", 2, "Экспорт сотрудника в РБС ",
         "Обновление сотрудника в РБС ", "Ошибка создания сотрудника", "Ошибка обновления сотрудника"},
        {ListId::Firms, &CrmSettings::frm, "фирм", "Фирмы", 2, "Экспорт фирмы в РБС ", "Обновление фирмы в РБС ",
         "Ошибка создания фирмы", "Ошибка обновления фирмы"},
        {ListId::Orders, &CrmSettings::ord, "заказов", "Заказы", 2, "Экспорт заказа в РБС № ",
         "Обновление заказа в РБС № ", "Ошибка создания заказа", "Ошибка обновления заказа"},
        {ListId::Invoices, &CrmSettings::doc, "счетов", "Платежи", 2, "Экспорт счета в РБС № ",
         "Обновление счета в РБС № ", "Ошибка создания счета", "Ошибка обновления счета"},
    };
    return list;
}

// These lists are titled by a number, so titleOf() puts "№ " before it.
bool numbered(ListId id) { return id == ListId::Orders || id == ListId::Invoices; }

// Reads a sum with a decimal comma: "1500,50" gives 1500.5. Empty text or text that is no number
// gives 0, which invoice() takes as not paid.
double amount(const QString& cell)
{
    return QString(cell).trimmed().replace(u',', u'.').toDouble();
}

// Thrown when the service answers with an error status: the run ends.
struct Stop {};

using Gone = std::array<QSet<QString>, kListCount>;

// Brings the local rows of a list to what the database holds now, for the
// list may have been loaded long before: a cell keeps its value only when
// it no longer holds what was loaded (the CRM's value, an id this window
// stored). A row whose record is no longer listed (deleted, deactivated,
// put into the trash or archived meanwhile) is named in `gone`.
void freshen(AppContext& ctx, ListId id, CrmList& list, QSet<QString>& gone)
{
    // The whole list is read once and indexed by local ID, instead of one query for each row.
    const CrmList now = LoadLocal(ctx, id);
    QHash<QString, int> at;
    for (int i = 0; i < now.rows.size(); ++i)
        at.insert(now.rows[i][0], i);
    // In the lists of requisites column 14 is the remote id, which storeId() writes to the list
    // without a table behind it; the loop below therefore leaves that cell as the list has it.
    const bool details = id == ListId::ClientDetails || id == ListId::WorkerDetails;
    for (QStringList& r : list.rows) {
        // No local ID means a record of the CRM alone: there is nothing in the database to compare
        // it with.
        if (r[0].isEmpty())
            continue;
        // Inside this loop the iterator hides the helper f() that makes XML fields.
        const auto f = at.constFind(r[0]);
        if (f == at.cend()) {
            // The row itself stays in the list, so row numbers hold and lookup() still finds its
            // remote id; send() is what passes over the IDs named here.
            gone.insert(r[0]);
            continue;
        }
        const QStringList& fresh = now.rows[*f];
        const auto then = list.loaded.constFind(r[0]);
        // Column 0 is the key and needs no refreshing. Both lengths are checked, as the two rows
        // need not be equally long.
        for (int c = 1; c < r.size() && c < fresh.size(); ++c) {
            if (details && c == 14)
                continue;
            // Loaded "A", cell still "A", database now "B": the cell becomes "B". Had the cell
            // been "C", it would differ from what was loaded and stay "C". With no record of what
            // was loaded, the database wins.
            if (then == list.loaded.cend() || r[c] == then->value(c))
                r[c] = fresh[c];
        }
        // The fresh row becomes the new point of comparison for the next run. It has to be stored
        // after the loop, which still reads the old one through `then`.
        list.loaded.insert(r[0], fresh);
    }
}

// Carries one export run. run() takes the rows block by block, record() or invoice() prepares the
// fields, send() posts them and reads the answer, and storeId() writes a new id back into the
// lists, where lookup() finds it for later rows. The lists are thus both the source and the memory
// of the run.
class Sender {
public:
    Sender(AppContext& ctx, CrmConnection& c, CrmLists& lists, const CrmSettings& s, const ExportHooks& hooks,
           const Gone& gone)
        : m_ctx(ctx), m_c(c), m_lists(lists), m_s(s), m_hooks(hooks), m_gone(gone) {}

    // Public and filled as the run goes, so that the counts reached so far can still be read after
    // Stop has cut run() short.
    ExportResult result;

    void run()
    {
        for (const Block& b : blocks()) {
            if (!(m_s.*b.group))
                continue;
            if (m_hooks.block)
                m_hooks.block(es("Обмен с РосБизнесСофт — Отправка ") + es(b.caption));
            CrmList& list = m_lists[b.list];
            for (int row = 0; row < list.rows.size(); ++row) {
                // Asked before rows that send() will pass over too, which keeps the number of
                // calls in step with ExportRowCount(). A false ends all blocks, not just this one;
                // what was sent stays sent, and result.stopped stays false.
                if (m_hooks.step && !m_hooks.step())
                    return;
                // An invoice brings a waybill and a payment order with it, so it has a path of its
                // own around send().
                if (b.list == ListId::Invoices)
                    invoice(b, row);
                else
                    record(b, row);
            }
        }
    }

private:
    // The second text is HTML: callers escape the titles they put into it.
    void tell(const QString& title, const QString& html)
    {
        if (m_hooks.told)
            m_hooks.told(title, html);
    }

    // Posts; an error status is told and ends the run.
    QByteArray post(const QByteArray& xml)
    {
        try {
            return m_c.Post(xml, true);
        } catch (const CrmError& e) {
            // An error without a status goes on to the caller of ExportLists() as it is; ids
            // stored before it remain in the database and the lists.
            if (!e.status())
                throw;
            tell(e.title(), e.html());
            result.stopped = true;
            // Thrown rather than returned, so that neither send() nor invoice() goes on to read an
            // answer that does not exist or to post what would follow.
            throw Stop{};
        }
    }

    // The remote id of the row of a list whose local ID is the text.
    QString lookup(ListId id, const QString& localId) const
    {
        // A link left empty is normal and gives an empty id, just as a link to an unlisted row or
        // to a row without a remote id does. Callers put the result into the field unchecked,
        // apart from the owner of a contact.
        if (localId.trimmed().isEmpty())
            return {};
        const CrmList& list = m_lists[id];
        const int row = list.find(0, localId.trimmed());
        if (row < 0)
            return {};
        // In a requisites row column 1 is the remote id of the owning company and column 14 its
        // own; in the other lists asked for here the own id stands in column 1.
        return list.rows[row][id == ListId::ClientDetails ? 14 : 1];
    }

    // The remote id of the user who runs the export, sent as the one responsible for invoices and
    // what follows them. It is empty when that user is not in the list or has no remote id.
    QString userRemoteId() const
    {
        // Rows without a local ID are passed over first, as toInt() would turn their empty text
        // into 0.
        for (const QStringList& r : m_lists[ListId::Users].rows)
            if (!r[0].isEmpty() && r[0].toInt() == m_ctx.session().UserID)
                return r[1];
        return {};
    }

    // For messages to the user. The audit lines use the bare title column instead, because their
    // wording already ends with "№ " for numbered lists.
    QString titleOf(const Block& b, const QStringList& r) const
    {
        return numbered(b.list) ? es("№ ") + r[b.title] : r[b.title];
    }

    // Turns the columns of a list row into the named fields of the request. The column numbers are
    // those of the lists, so a change of a list's columns must be followed here. `add` matters for
    // the owner alone: it is sent with a new record and left out of an edit.
    Fields fieldsOf(ListId id, const QStringList& r, bool add) const
    {
        Fields out;
        switch (id) {
        case ListId::Clients:
        case ListId::Workers:
            out = {f("name", r[2]), f("address", r[3]), f("phone", r[4]), f("email", r[5])};
            break;
        case ListId::Contacts:
        case ListId::WorkerContacts: {
            if (add) {
                const QString owner = lookup(id == ListId::Contacts ? ListId::Clients : ListId::Workers, r[2]);
                // Passing through a number tidies the text; with no owner known the field says 0
                // instead of being empty.
                out << f("owner", owner.isEmpty() ? QStringLiteral("0") : QString::number(owner.toLongLong()));
            }
            out << f("name", r[4]) << f("phone", r[5]) << f("mobile", r[6]) << f("email", r[7]) << f("skype", r[8])
                << f("icq", r[9]);
            break;
        }
        case ListId::ClientDetails:
        case ListId::WorkerDetails:
            // Column 1 is the company's remote id. For a company added in this same run storeId()
            // has just put it there, and send() does not let a row through without it.
            if (add)
                out << f("owner", r[1]);
            out << f("name", r[3]) << f("inn", r[4]) << f("kpp", r[5]) << f("ogrn", r[6]) << f("okpo", r[7])
                << f("address_jur", r[8]) << f("address_fact", r[9]) << f("address_post", r[10])
                << f("client_fio_rp", r[11]) << f("client_ustav", r[12]) << f("podpis_fio_short", r[13]);
            break;
        case ListId::Transport: {
            // Three outcomes: an empty cell sends 0, "33" sends 33, and text that is no whole
            // number sends an empty field, so that no wrong count goes out.
            QString pallets;
            if (r[10].trimmed().isEmpty()) {
                pallets = QStringLiteral("0");
            } else {
                bool ok = false;
                const int n = r[10].trimmed().toInt(&ok);
                pallets = ok ? QString::number(n) : QString();
            }
            // The name is put together from model and number. The two marks for sanitation and
            // diagnostic card have no column of their own: each is 1 when its date is filled in
            // and empty otherwise.
            out = {f("name", r[2] + u' ' + r[3]), f("model", r[2]), f("gos_number", r[3]), f("type", r[4]),
                   f("length", CommaToPoint(r[5])), f("width", CommaToPoint(r[6])), f("height", CommaToPoint(r[7])),
                   f("volume", CommaToPoint(r[8])), f("tonnage", CommaToPoint(r[9])), f("number_pallets", pallets),
                   f("sanitation", r[11].isEmpty() ? QString() : QStringLiteral("1")), f("date_sanitation", r[11]),
                   f("diagnostic_card_text", r[12]),
                   f("diagnostic_card", r[13].isEmpty() ? QString() : QStringLiteral("1")),
                   f("date_diagnostic_card", r[13]), f("tachograph", r[14]), f("glonass", r[15]), f("year", r[16])};
            break;
        }
        case ListId::Drivers:
            out = {f("name", r[2]), f("phone", r[3]), f("phone_add", r[4]), f("inn", r[5]), f("driver_license", r[6]),
                   f("driver_category", r[7]), f("driver_date", r[8]), f("passport_series", r[9]),
                   f("passport_number", r[10]), f("passport_issue", r[11]), f("passport_date", r[12]),
                   f("passport_code", r[13]), f("passport_address", r[14])};
            break;
        case ListId::Users: out = {f("name", r[2]), f("full_name", r[2])}; break;
        case ListId::Firms:
            out = {f("name", r[2]), f("full_name", r[3]), f("nds", r[4]), f("inn", r[5]), f("kpp", r[6]),
                   f("ogrn", r[7]), f("okpo", r[8]), f("address_legal", r[9]), f("address_fact", r[10]),
                   f("address_post", r[11]), f("phone", r[12]), f("director", r[13]),
                   f("director_legal_ground", r[14]), f("director_post_rp", r[15]), f("bookkeeper", r[16]),
                   f("current_account", r[17])};
            break;
        case ListId::Orders:
            // Links are kept as local IDs and must leave as remote ones, hence the lookups. Column
            // 11, the client's local ID, serves twice, since a requisites row has the same ID as
            // its client. This case returns at once because it already holds the visible field
            // that is added below for the others.
            return {f("number", r[2]), f("date", r[3]), f("responsible", lookup(ListId::Users, r[4])),
                    f("source", r[5]), f("transport_type", r[6]), f("date_from", r[7]), f("date_to", r[8]),
                    f("loading", r[9]), f("unloading", r[10]), f("company_detail", lookup(ListId::ClientDetails, r[11])),
                    f("owner", lookup(ListId::Clients, r[11])), f("contact", lookup(ListId::Contacts, r[12])),
                    f("executor", lookup(ListId::Workers, r[13])),
                    f("contact_executor", lookup(ListId::WorkerContacts, r[14])),
                    f("transport", lookup(ListId::Transport, r[15])), f("driver", lookup(ListId::Drivers, r[16])),
                    f("total", CommaToPoint(r[17])), f("total_executor", CommaToPoint(r[18])),
                    f("profit", CommaToPoint(r[19])), f("visible", QStringLiteral("1"))};
        // invoice() builds these fields itself, as they need the firm, the products and the
        // current user.
        case ListId::Invoices: break;
        }
        out << f("visible", QStringLiteral("1"));
        return out;
    }

    // Stores a new remote id: the local row's link and the list's cell.
    void storeId(const Block& b, QStringList& r, qint64 id)
    {
        // The link is written as soon as the CRM has answered, row by row. If the run ends later,
        // the next export finds the id and edits the record; without it the same record would be
        // added again.
        if (*b.table) {
            // A table name cannot be bound as a value, so it is put into the text; it comes from
            // the constants of blocks().
            db::Query q(m_ctx.db(), QStringLiteral("update %1 set RBS_ID=:R where ID=:ID").arg(es(b.table)));
            q.bind(QStringLiteral("R"), id).bind(QStringLiteral("ID"), r[0].toInt()).exec();
            m_ctx.notices().post({es(b.table), r[0].toInt(), Change::Kind::Changed});
        }
        r[b.list == ListId::ClientDetails || b.list == ListId::WorkerDetails ? 14 : 1] = QString::number(id);
        // A new company is the owner of its requisites.
        if (b.list == ListId::Clients || b.list == ListId::Workers) {
            // Requisites are listed under the local ID of their company. If client 12 receives the
            // id 340, the requisites row with 12 in column 0 gets 340 in column 1, and the later
            // block can send it with that owner. Without this step send() would skip the row.
            CrmList& details = m_lists[b.list == ListId::Clients ? ListId::ClientDetails : ListId::WorkerDetails];
            const int d = details.find(0, r[0]);
            if (d >= 0)
                details.rows[d][1] = QString::number(id);
        }
    }

    // No means that nothing was posted, which is not a failure. invoice() needs Added and Edited
    // apart, since the waybill goes out with a new invoice alone.
    enum class Sent { No, Added, Edited, Failed };

    // The record cycle of one row with its fields; what became of it.
    Sent send(const Block& b, int row, const std::function<Fields(bool add)>& fields)
    {
        // A reference, not a copy: storeId() writes the new id through it into the list.
        QStringList& r = m_lists[b.list].rows[row];
        const bool details = b.list == ListId::ClientDetails || b.list == ListId::WorkerDetails;
        const int rc = details ? 14 : 1;
        // Rows of the CRM's own records (no local row) are not sent back,
        // nor rows whose record is gone since the list was loaded.
        if (r[0].isEmpty() || (details && r[1].isEmpty()) || m_gone[size_t(b.list)].contains(r[0]))
            return Sent::No;
        // The empty remote id is what makes a row new; there is no other mark.
        const bool add = r[rc].isEmpty();
        if (!add && !m_s.updateData)
            return Sent::No;
        const QString structure = structureOf(b.list);
        const QString title = titleOf(b, r);
        // An edit names its record by the id attribute, while an add has no id to give yet.
        const QList<QPair<QString, QString>> attrs =
            add ? QList<QPair<QString, QString>>{} : QList<QPair<QString, QString>>{{QStringLiteral("id"), r[rc]}};
        // The fields are built only here, after the checks, so skipped rows cost no lookups.
        const QByteArray answer = post(ChangeRequest(add, structure, attrs, fields(add)));
        if (add) {
            const AddAnswer a = ReadAddAnswer(answer);
            if (a.kind == AddAnswer::Added) {
                storeId(b, r, a.id);
                m_ctx.SaveToLog(es(b.added) + r[b.title]);
                ++result.added;
                return Sent::Added;
            }
            // A refused record is counted and told, and the run goes on with the next row; only an
            // error status ends it, in post().
            ++result.failed;
            tell(a.kind == AddAnswer::NoId ? es(b.addFail) : es("Ошибка запроса"), title.toHtmlEscaped());
            return Sent::Failed;
        }
        const EditAnswer e = ReadEditAnswer(answer);
        if (e == EditAnswer::Done) {
            m_ctx.SaveToLog(es(b.edited) + r[b.title]);
            ++result.updated;
            return Sent::Edited;
        }
        ++result.failed;
        tell(e == EditAnswer::Refused ? es(b.editFail) : es("Ошибка запроса"), title.toHtmlEscaped());
        return Sent::Failed;
    }

    // The names cross over: the program's orders go to documents.accounts and its invoices to
    // documents.orders. That is why the waybill and the payment order give the invoice's id in
    // something called "order".
    static QString structureOf(ListId id)
    {
        switch (id) {
        case ListId::Firms: return QStringLiteral("references.organizations");
        case ListId::Orders: return QStringLiteral("documents.accounts");
        case ListId::Invoices: return QStringLiteral("documents.orders");
        default: return RemoteStructure(id);
        }
    }

    void record(const Block& b, int row)
    {
        const QStringList r = m_lists[b.list].rows[row];
        // The row is captured by value, so the fields do not depend on later changes to the list.
        send(b, row, [this, &b, r](bool add) { return fieldsOf(b.list, r, add); });
    }

    // The invoice is sent as a single line of quantity 1, whose price and total are both the whole
    // sum from column 6. Column 18 of the firm supplies the name of the service, which is empty
    // when no firm row was found.
    XmlElement products(const QStringList& r, int firmRow) const
    {
        const QString service = firmRow >= 0 ? m_lists[ListId::Firms].rows[firmRow][18] : QString();
        XmlElement fields;
        fields.name = QStringLiteral("fields");
        fields.children = {f("visible", QStringLiteral("1")), f("product", m_s.serviceId), f("number", QStringLiteral("1")),
                           f("nds_procent", QStringLiteral("0")), f("name", service), f("price_nds", CommaToPoint(r[6])),
                           f("profit", CommaToPoint(r[6])), f("total", CommaToPoint(r[6])), f("nds", QStringLiteral("0"))};
        XmlElement structure;
        structure.name = QStringLiteral("structure");
        structure.attributes = {{QStringLiteral("name"), QStringLiteral("products")}};
        structure.children = {fields};
        XmlElement p;
        p.name = QStringLiteral("products");
        p.children = {structure};
        return p;
    }

    // Up to three requests for one row: the invoice, a waybill if the invoice is new, and a
    // payment order if it is paid. The later ones need the invoice's remote id, so their order
    // cannot change.
    void invoice(const Block& b, int row)
    {
        // A copy from before the sending; the fields below are built from it, while send() may
        // change the row in the list.
        const QStringList before = m_lists[b.list].rows[row];
        const int firmRow = before[4].trimmed().isEmpty() ? -1 : m_lists[ListId::Firms].find(0, before[4].trimmed());
        const QString organization = firmRow >= 0 ? m_lists[ListId::Firms].rows[firmRow][1] : QString();
        // The value 1 takes the place of the organization when the invoice names no firm or one
        // that is not listed.
        const QString org = firmRow >= 0 ? organization : QStringLiteral("1");
        const QString owner = lookup(ListId::Clients, before[5]);
        const QString details = lookup(ListId::ClientDetails, before[5]);
        const QString responsible = userRemoteId();
        const QString total = CommaToPoint(before[6]);
        // The same fields serve an add and an edit, so the argument is ignored. Capturing by
        // reference is fine, as send() calls this before it returns.
        const Sent sent = send(b, row, [&](bool) {
            return Fields{f("number", before[2]), f("date", before[3]), f("organization", org), f("owner", owner),
                          f("company_details", details), f("price_type", QStringLiteral("1")),
                          f("storehouse", QStringLiteral("1")), f("responsible", responsible), f("total", total),
                          f("invoice_sum", total), f("payment_sum", CommaToPoint(before[7])), f("profit", total),
                          f("nds", QStringLiteral("0")), f("visible", QStringLiteral("1")), products(before, firmRow)};
        });
        // Read again after the sending, for column 1 now holds the id of an invoice just added.
        const QStringList& r = m_lists[b.list].rows[row];
        const QString title = es("№ ") + r[2];
        // Both are needed: a sum above zero in column 7 and a filled column 9, which becomes the
        // date of the payment order. "1500,00" with an empty date is not paid.
        const bool paid = amount(r[7]) > 0 && !r[9].trimmed().isEmpty();
        if (sent == Sent::No)
            return;
        if (sent == Sent::Failed) {
            // What hangs on the invoice waits for it.
            tell(es("Счет не отправлен"), title.toHtmlEscaped()
                                            + es("<br>Накладная и платежное поручение по нему <b>не отправлены</b>."));
            return;
        }
        const QString invoiceId = r[1];
        // An edited invoice gets no second waybill. The client's requisites fill three roles here:
        // company, consignee and payer.
        if (sent == Sent::Added) {
            const Fields waybill = {f("visible", QStringLiteral("1")), f("number", r[2]), f("date", r[3]),
                                    f("naklad_date", r[3]), f("storekeeper_date", r[3]), f("company_details", details),
                                    f("consignee", details), f("payer", details), f("organization", org),
                                    f("owner", owner), f("responsible", responsible), f("storehouse", QStringLiteral("1")),
                                    f("order", invoiceId), f("profit", total), f("total", total),
                                    f("nds", QStringLiteral("0")), f("storekeeper_flag", QStringLiteral("True")),
                                    f("number_invoice", QString(QChar(0x2014))), products(r, firmRow)};
            // The id of the waybill is not kept, just the kind of answer looked at. A failure here
            // is counted but does not hold back the payment order.
            const AddAnswer a = ReadAddAnswer(post(ChangeRequest(true, QStringLiteral("documents.invoice"), {}, waybill)));
            if (a.kind != AddAnswer::Added) {
                ++result.failed;
                tell(es("Ошибка создания накладной"), title.toHtmlEscaped());
            }
        }
        if (!paid)
            return;
        // The payment order follows the fate of its invoice: added with a new one, edited with an
        // edited one.
        const bool add = sent == Sent::Added;
        Fields pay;
        if (add)
            pay << f("order", invoiceId);
        // Without a number of its own in column 8 the payment order takes the invoice's: empty and
        // "45" send 45.
        pay << f("visible", QStringLiteral("1")) << f("number", r[8].isEmpty() ? r[2] : r[8])
            << f("company_details", details) << f("owner", owner) << f("currency", QStringLiteral("1"))
            << f("date", r[9]) << f("direction", QStringLiteral("1")) << f("responsible", responsible)
            << f("type", QStringLiteral("1")) << f("organization", org) << f("total", CommaToPoint(r[7]))
            << f("purpose", es("Оплата по счету № ") + r[2]);
        // The payment order's own id is never stored, so an edit finds it by the invoice it
        // belongs to.
        const QList<QPair<QString, QString>> attrs =
            add ? QList<QPair<QString, QString>>{} : QList<QPair<QString, QString>>{{QStringLiteral("order"), invoiceId}};
        const QByteArray answer = post(ChangeRequest(add, QStringLiteral("documents.payment_orders"), attrs, pay));
        // Adds and edits are answered differently, and each answer needs its own reader.
        const bool ok = add ? ReadAddAnswer(answer).kind == AddAnswer::Added : ReadEditAnswer(answer) == EditAnswer::Done;
        if (!ok) {
            ++result.failed;
            tell(add ? es("Ошибка создания платежного поручения") : es("Ошибка обновления платежного поручения"),
                 title.toHtmlEscaped());
        }
    }

    // All references: the context, lists, settings, hooks and the set of gone rows belong to
    // ExportLists() or its caller and must outlive the Sender.
    AppContext& m_ctx;
    CrmConnection& m_c;
    CrmLists& m_lists;
    const CrmSettings& m_s;
    const ExportHooks& m_hooks;
    const Gone& m_gone;
};

}  // namespace

// Counts the rows that run() will ask `step` about, skipped ones included, so a full run makes
// exactly this many steps. Three clients, two contacts and three requisites under one tick make 8.
int ExportRowCount(const CrmLists& lists, const CrmSettings& s)
{
    int n = 0;
    for (const Block& b : blocks())
        if (s.*b.group)
            n += int(lists[b.list].rows.size());
    return n;
}

ExportResult ExportLists(AppContext& ctx, CrmConnection& connection, CrmLists& lists, const CrmSettings& s,
                         const ExportHooks& hooks)
{
    // Comes first, so that without the right nothing is read and nothing is sent.
    RequireExchangeRight(ctx);
    Gone gone;
    // Every ticked list is refreshed before the first record leaves, because rows of one list look
    // up rows of others. Lists of unticked groups are not refreshed and serve lookups as they were
    // loaded.
    for (const Block& b : blocks())
        if (s.*b.group)
            freshen(ctx, b.list, lists[b.list], gone[size_t(b.list)]);
    Sender sender(ctx, connection, lists, s, hooks, gone);
    try {
        // Stop has already been told to the user and marked in the result, so it ends here; a
        // CrmError passes through to the caller.
        sender.run();
    } catch (const Stop&) {
    }
    return sender.result;
}

}  // namespace kv::crmexchange
