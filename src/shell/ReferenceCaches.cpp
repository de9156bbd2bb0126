/*
 * Fills the in-memory lists of firms, contract types, currencies, payment conditions, order blanks
 * and order states from the database, and keeps them current. Each load function reads its rows in
 * a fixed order and sets a loaded flag where its cache has one. CacheFollower listens for change
 * notices and reloads only caches whose flag is set, so a first load has to come from elsewhere.
 * After a reload it emits a signal for the users of that cache. The user's choice of firm or blank
 * lives beside the lists and is carried over a reload when the list itself is unchanged.
 */
#include "shell/ReferenceCaches.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// The lines of a memo as a list box takes them: CR LF or LF between lines,
// the line end after the last line ignored.
QStringList memoLines(QString text)
{
    // Done before the split so that no CR stays at a line's end: "a", CR LF, "b", CR LF gives "a"
    // and "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Drops one empty entry only, so a blank line before the last line end is kept. An empty text
    // splits into one empty entry and so gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The user's firm list as numbers; anything that is no number is left out
// (the sign-in has checked the list already).
QList<int> firmIds(const QString& list)
{
    QList<int> ids;
    // For example " 3, x,,7" gives 3 and 7.
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// Whether two loads list the same firms under the same names.
bool sameFirms(const OwnFirms& a, const OwnFirms& b)
{
    // Both lists are filled in step, ordered by name, so a firm added, removed or renamed shows up
    // here. Prefixes, full names and the main mark are not compared.
    return a.FirmListID == b.FirmListID && a.FirmList == b.FirmList;
}

}  // namespace

QString OwnFirms::Prefix(int firmId, int n) const
{
    // Entry 0 is the firm's name, 1 to 4 are the lines of its Prefix memo.
    if (n < 0 || n > 4)
        return {};
    const auto it = FirmPrefix.constFind(firmId);
    return it == FirmPrefix.cend() ? QString() : (*it)[size_t(n)];
}

void OwnFirms::SetActiveFirm(int firmId, bool multySelection)
{
    // Stays empty in single choice and when no firm is left chosen; only a multi-selection with
    // firms in it fills it below.
    CurFirmsID.clear();
    // Points into firms, which this method does not alter, so it stays valid to the end.
    const Firm* clicked = nullptr;
    for (const Firm& f : firms)
        if (f.id == firmId)
            clicked = &f;
    // An id not in the list is treated as 0, meaning all firms.
    if (!clicked)
        firmId = 0;
    // Id 0 resets to all firms even in multi-selection, where any other id is toggled.
    if (!multySelection || firmId == 0) {
        chosen.clear();
        if (firmId != 0)
            chosen.append(firmId);
        CurrentFirmID = firmId;
        CurrentFirm = clicked ? clicked->name : kAllFirms;
        StatusText = CurrentFirm;
        return;
    }

    // Several firms: the click turns the firm on or off.
    const bool released = chosen.contains(firmId);
    if (released)
        chosen.removeAll(firmId);
    else
        chosen.append(firmId);
    // Rebuilds the choice in list order, not click order. With firms 2, 5, 9 listed in that order
    // and 9 chosen, a click on 2 gives "2,9" with 2 as the current firm; a second click on 2
    // leaves "9" and makes 9 current.
    QStringList ids;
    QStringList names;
    QList<int> ordered;
    for (const Firm& f : firms) {
        if (!chosen.contains(f.id))
            continue;
        ordered.append(f.id);
        ids.append(QString::number(f.id));
        names.append(f.name);
    }
    chosen = ordered;
    // The last firm was released, which again means all firms.
    if (chosen.isEmpty()) {
        CurrentFirmID = 0;
        CurrentFirm = kAllFirms;
        StatusText = kAllFirms;
        return;
    }
    CurFirmsID = ids.join(u',');
    StatusText = names.join(QStringLiteral(" | "));
    if (!released) {
        CurrentFirmID = firmId;
        CurrentFirm = clicked->name;
    } else {
        // The firm just released no longer speaks for the choice.
        CurrentFirmID = chosen.first();
        CurrentFirm = names.first();
    }
}

// Builds the firm list and resets the choice to the main firms, so a caller that wants to keep the
// user's choice must save it first, as CacheFollower does. Contract types are reloaded along with
// it.
void LoadFirmList(db::Database& db, const Session& session, bool multySelection, ReferenceCaches& caches)
{
    OwnFirms& f = caches.Firms;
    f.firms.clear();
    f.FirmList.clear();
    f.FirmListID.clear();
    f.chosen.clear();
    QString running = kAllFirms;
    int runningId = 0;

    Query q(db);
    q.add(QStringLiteral("select ID, Firm, FirmFullName, MainFirm, Prefix from Фирмы where Active=:Active"));
    const QList<int> only = firmIds(session.UserFirmList);
    // With no ids the query gets no restriction and returns the active firms.
    if (!only.isEmpty()) {
        QStringList ids;
        for (int id : only)
            ids.append(QString::number(id));
        // Numbers the program wrote itself.
        q.add(QStringLiteral("and ID in (") + ids.join(u',') + u')');
    }
    // The order decides which main firm comes last and so becomes the current one; both name and
    // id lists follow it too.
    q.add(QStringLiteral("order by Firm"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(true));
    q.open();
    for (; !q.eof(); q.next()) {
        OwnFirms::Firm firm;
        firm.id = q.integer(QStringLiteral("ID"));
        firm.name = q.str(QStringLiteral("Firm"));
        firm.fullName = q.str(QStringLiteral("FirmFullName"));
        firm.main = q.boolean(QStringLiteral("MainFirm"));
        f.firms.append(firm);
        f.FirmListID.append(QString::number(firm.id));
        f.FirmList.append(firm.name);
        std::array<QString, 5>& prefix = f.FirmPrefix[firm.id];
        prefix[0] = firm.name;
        const QStringList lines = memoLines(q.str(QStringLiteral("Prefix")));
        // Memo line n goes to entry n, since entry 0 holds the name; lines after the fourth are
        // ignored.
        for (int n = 1; n <= 4 && n <= lines.size(); ++n)
            prefix[size_t(n)] = lines[n - 1];
        if (firm.main) {
            // Several main firms: in single choice the last one by name wins;
            // in multi-selection each of them is chosen.
            if (!multySelection)
                f.chosen.clear();
            f.chosen.append(firm.id);
            running = firm.name;
            runningId = firm.id;
        }
    }
    // If main firms 4 and 6 come in that order, 6 is current in both modes. Multi-selection gives
    // CurFirmsID "4,6", single choice leaves it empty. Without a main firm the choice is all
    // firms, id 0.
    f.DefaultFirm = running;
    f.CurrentFirm = running;
    f.CurrentFirmID = runningId;
    f.StatusText = running;
    QStringList chosenIds;
    if (multySelection)
        for (int id : f.chosen)
            chosenIds.append(QString::number(id));
    f.CurFirmsID = chosenIds.join(u',');
    f.loaded = true;
    LoadContractTypes(db, caches);
}

void LoadContractTypes(db::Database& db, ReferenceCaches& caches)
{
    Query q(db, QStringLiteral("select ServiceLogin from SMS where ServiceAddress=:ServiceAddress order by ID"));
    q.bind(QStringLiteral("ServiceAddress"), QStringLiteral("CONTR_BLANK")).open();
    // The built-in type comes first even when no row is stored. The list is assigned only after
    // the last row, so a failed query leaves the earlier types in place.
    QStringList types = {QStringLiteral("Основной")};
    for (; !q.eof(); q.next())
        types.append(q.str(QStringLiteral("ServiceLogin")));
    caches.ContractType = types;
}

void LoadFinances(db::Database& db, const QString& currency, ReferenceCaches& caches)
{
    Query cur(db, QStringLiteral("select Валюта from Валюты order by ID"));
    cur.open();
    QStringList list;
    // The first row is replaced by the currency passed in: rows A, B with currency X give X, B. An
    // empty table gives an empty list, without X.
    for (; !cur.eof(); cur.next())
        list.append(list.isEmpty() ? currency.trimmed() : cur.str(QStringLiteral("Валюта")));
    caches.CurrencyList = list;

    Query cond(db, QStringLiteral("select CLT_MSG, WRK_MSG from SMS where ServiceLogin=:ServiceLogin order by ID"));
    cond.bind(QStringLiteral("ServiceLogin"), QStringLiteral("PAY_COND")).open();
    // Only the first matching row by ID counts.
    if (!cond.eof()) {
        caches.CLT_PAY_COND = memoLines(cond.str(QStringLiteral("CLT_MSG")));
        caches.WRK_PAY_COND = memoLines(cond.str(QStringLiteral("WRK_MSG")));
    }
    caches.financesLoaded = true;
}

// Returns true on the first load or when the kinds differ from those held; CacheFollower signals
// only then.
bool LoadBlanks(db::Database& db, BlankKinds& blanks)
{
    Query q(db, QStringLiteral("select ID, ServiceLogin from SMS where ServiceAddress=:ServiceAddress order by ID"));
    q.bind(QStringLiteral("ServiceAddress"), QStringLiteral("ORDER_BLANK")).open();
    QList<BlankKinds::Kind> kinds;
    for (; !q.eof(); q.next())
        kinds.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ServiceLogin"))});
    // Must be worked out before the two assignments below overwrite what it compares.
    const bool changed = !blanks.loaded || kinds != blanks.kinds;
    blanks.kinds = kinds;
    blanks.loaded = true;
    // The chosen kind may be gone or renamed, so the choice returns to the main blank.
    if (changed) {
        blanks.chosenId = 0;
        blanks.chosenName = BlankKinds::kMainBlank;
        blanks.CLT_BLANK = BlankKinds::kClientBlank;
        blanks.WRK_BLANK = BlankKinds::kWorkerBlank;
        blanks.DOC_BLANK.clear();
    } else if (blanks.chosenId != 0) {
        // The same kinds: the chosen one stays, with its blanks as stored now.
        SetActiveBlank(db, blanks.chosenId, blanks.chosenName, blanks);
    }
    return changed;
}

void SetActiveBlank(db::Database& db, int kindId, const QString& caption, BlankKinds& blanks)
{
    blanks.chosenId = kindId;
    // LoadBlanks passes chosenName itself as the caption, so this can be a self-assignment, which
    // QString allows.
    blanks.chosenName = caption;
    if (kindId == 0) {
        blanks.CLT_BLANK = BlankKinds::kClientBlank;
        blanks.WRK_BLANK = BlankKinds::kWorkerBlank;
        blanks.DOC_BLANK.clear();
        return;
    }
    Query q(db, QStringLiteral("select CLT_MSG, WRK_MSG, SendEvent from SMS where ID=:ID"));
    q.bind(QStringLiteral("ID"), kindId).open();
    // A kind whose row no longer exists gets empty blanks, not the built-in ones used for kind 0.
    blanks.CLT_BLANK = q.eof() ? QString() : q.str(QStringLiteral("CLT_MSG"));
    blanks.WRK_BLANK = q.eof() ? QString() : q.str(QStringLiteral("WRK_MSG"));
    blanks.DOC_BLANK = q.eof() ? QString() : q.str(QStringLiteral("SendEvent"));
}

void LoadOrderStates(db::Database& db, ReferenceCaches& caches)
{
    caches.OrderStateList.clear();
    caches.DefaultOrderState.clear();
    Query q(db);
    q.add(QStringLiteral("select Состояние, Умолчание from Состояния where Активно=:Активно"));
    q.add(QStringLiteral("order by Состояние"));
    q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Состояние"));
        caches.OrderStateList.append(name);
        // If several states are marked as default, the last by name wins; if none is, the default
        // stays empty.
        if (q.boolean(QStringLiteral("Умолчание")))
            caches.DefaultOrderState = name;
    }
    caches.statesLoaded = true;
}

CacheFollower::CacheFollower(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx)
{
    // With this object as receiver, Qt drops the connection when it is destroyed.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, &CacheFollower::changed);
}

void CacheFollower::changed(const Change& change)
{
    ReferenceCaches& c = m_ctx.caches();
    db::Database& db = m_ctx.db();
    // A notice comes after the commit: a failing reload leaves the cache as
    // it was rebuilt so far and the next notice or start tries again.
    try {
        // The loaded test keeps a notice from filling a cache that has not been loaded yet.
        if (change.table == u"Фирмы" && c.Firms.loaded) {
            // The firm the user works in stays chosen while the menu lists
            // the same firms under the same names (a firm's details, the
            // default firm or a main bank account changed); a firm created,
            // renamed or deleted builds the choice anew from the default firm.
            const OwnFirms before = c.Firms;
            LoadFirmList(db, m_ctx.session(), m_ctx.options().system.MultySelection, c);
            // LoadFirmList has just reset the choice to the main firms, so the saved one is put
            // back. DefaultFirm is left out on purpose of this restore: it takes the newly loaded
            // value.
            if (sameFirms(before, c.Firms)) {
                c.Firms.CurrentFirm = before.CurrentFirm;
                c.Firms.CurrentFirmID = before.CurrentFirmID;
                c.Firms.CurFirmsID = before.CurFirmsID;
                c.Firms.chosen = before.chosen;
                c.Firms.StatusText = before.StatusText;
            }
            Q_EMIT firmsReloaded();
        } else if (change.table == u"SMS") {
            // This table feeds contract types, payment conditions and blanks, and only the table
            // name is tested here, so each loaded one is read again.
            if (c.Firms.loaded)
                LoadContractTypes(db, c);
            if (c.financesLoaded) {
                LoadFinances(db, c.Currency, c);
                Q_EMIT financesReloaded();
            }
            // When the kinds are unchanged, LoadBlanks still rereads the texts of a chosen kind
            // other than 0, but no signal goes out.
            if (c.Blanks.loaded && LoadBlanks(db, c.Blanks))
                Q_EMIT blanksReloaded();
        } else if (change.table == u"Валюты" && c.financesLoaded) {
            LoadFinances(db, c.Currency, c);
            Q_EMIT financesReloaded();
        } else if (change.table == u"Состояния" && c.statesLoaded) {
            LoadOrderStates(db, c);
            Q_EMIT orderStatesReloaded();
        }
    } catch (const db::DbError& e) {
        // The loaded flags are not cleared on failure, so a later notice for the same table passes
        // the tests above and reloads.
        qWarning("A reference cache was not rebuilt: %s", qPrintable(e.message()));
    }
}

}  // namespace kv
