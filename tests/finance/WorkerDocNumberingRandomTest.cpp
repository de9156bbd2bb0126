// Seeded random runs of issuing and deleting the documents of a performer
// for two own firms from two workstations across a year change: the
// proposed numbers follow the performer's documents of the year, a taken
// number is refused with nothing stored, a failed package stores nothing,
// and no number is stored twice for a performer, firm, kind, year and
// postfix. KV_RANDOM_SEED, KV_RANDOM_RUNS and KV_RANDOM_STEPS override the
// defaults.
#include "documents/WorkerDocsFixture.h"

#include "documents/WorkerPayDocs.h"
#include "finance/PDJournal.h"
#include "shell/ReferenceCaches.h"
#include "support/RecordingOpener.h"

#include <QRandomGenerator>

#include <map>
#include <set>
#include <tuple>

using namespace kv;
using db::Query;

namespace {

// A variable that is unset or does not hold an integer gives the fallback: KV_RANDOM_RUNS=abc runs
// once, because Qt leaves ok false when it cannot convert the text.
int workerEnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

}  // namespace

// The two workstations are ctx and other: separate contexts on the same database, each with its
// own connection, rights, caches and clock. The checks read through ctx's connection, so they also
// prove that what the other workstation wrote has reached the database.
class WorkerDocNumberingRandom : public test::WorkerDocsTest {
protected:
    void SetUp() override
    {
        WorkerDocsTest::SetUp();
        scene();
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        firm2 = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("tmp")}});
        fillFirm(firm2);
        // The final name and the active flag are written after fillFirm, so they hold whatever
        // fillFirm puts into the row.
        update(QStringLiteral("Фирмы"), firm2, {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")},
                                                {QStringLiteral("Active"), yes()}});
        // A step picks its workstation at random, so both need the same rights; otherwise a
        // refusal could come from the rights and not from the number.
        for (AppContext* c : {&ctx, &other}) {
            Rights& r = c->rights();
            r.ACCESS_PD_WRK = r.ACCESS_PD_WRK_EDIT = r.ACCESS_PD_WRK_DEL = r.ACCESS_PD_WRK_DOC = true;
        }
        ctx.setClock(clock[0]);
        other.db().open(tdb().params());
        other.session().UserID = 1;
        other.env() = ctx.env();
        other.setClock(clock[1]);
        other.setOpener(std::make_shared<test::RecordingOpener>());
        // Each context has its own caches, so the firm list is loaded twice, and only now that
        // both firms are active and the second has its final name.
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        LoadFirmList(other.db(), other.session(), false, other.caches());
    }
    void TearDown() override
    {
        other.db().close();
        WorkerDocsTest::TearDown();
    }
    // bounded(22) gives 0 to 21, so the days run from 20.12.2023 to 10.01.2024, the same period
    // the issuing step asks for. Both years are covered.
    QDate day(QRandomGenerator& g) { return QDate(2023, 12, 20).addDays(g.bounded(22)); }

    // docs() fills this by position, so the field order here and the order of values there must
    // change together. The year is that of the document's date, not of the day it was issued.
    struct Doc {
        int id, kind, firm, number, year;
        QString postfix;
    };
    // A fresh reading on each call, limited to this performer. The map is ordered by ID, which
    // gives the random choice of a document to delete a fixed order to count in.
    std::map<int, Doc> docs()
    {
        std::map<int, Doc> d;
        Query q(db(), QStringLiteral("select ID, ПлатДок, Фир_ID, НомерДок, Постфикс, ДатаДок from ИспПлатежи where Исполнитель_ID=:W"));
        q.bind(QStringLiteral("W"), worker);
        for (q.open(); !q.eof(); q.next())
            d[q.integer(QStringLiteral("ID"))] = {q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("ПлатДок")),
                                                  q.integer(QStringLiteral("Фир_ID")), q.integer(QStringLiteral("НомерДок")),
                                                  q.dateTime(QStringLiteral("ДатаДок")).date().year(), q.str(QStringLiteral("Постфикс"))};
        return d;
    }
    // Postfixes that differ only in case or outer spaces count as one: "А" equals "а", and " б"
    // equals "б".
    static QString norm(const QString& p) { return p.trimmed().toLower(); }
    // The rules that must hold after a step, whichever workstation made it: no number twice for a
    // firm, kind, year and postfix, and no order linked to a document that is gone or of another
    // kind.
    void checkAll(const std::string& where)
    {
        SCOPED_TRACE(where);
        const auto all = docs();
        std::set<std::tuple<int, int, int, int, QString>> seen;
        for (const auto& [id, d] : all)
            EXPECT_TRUE(seen.insert({d.firm, d.kind, d.year, d.number, norm(d.postfix)}).second)
                << "number " << d.number << " of kind " << d.kind << " twice at firm " << d.firm;
        // The position gives the kind: links[k] must point to a document of kind k + 1, so the
        // second column holds kind 2.
        static const char* const links[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
        for (int k = 0; k < 4; ++k) {
            // Zero means no document. A null link is passed over too, since null<>0 is not true in
            // SQL.
            Query q(db(), QStringLiteral("select ID, %1 as L from Заказы where %1<>0").arg(QString::fromUtf8(links[k])));
            for (q.open(); !q.eof(); q.next()) {
                const auto it = all.find(q.integer(QStringLiteral("L")));
                if (it == all.end())
                    ADD_FAILURE() << "order " << q.integer(QStringLiteral("ID")) << " points to a missing document";
                else
                    EXPECT_EQ(it->second.kind, k + 1);
            }
        }
    }

    AppContext other;
    // The clocks are kept here as shared pointers so that the test can move the time of a context
    // after SetUp has handed them over.
    std::shared_ptr<FixedClock> clock[2] = {std::make_shared<FixedClock>(QDateTime(QDate(2023, 12, 31), QTime(10, 0))),
                                            std::make_shared<FixedClock>(QDateTime(QDate(2023, 12, 31), QTime(10, 0)))};
    int firm2 = 0;
};
KV_INSTANTIATE_DB_TEST(WorkerDocNumberingRandom);

TEST_P(WorkerDocNumberingRandom, NumbersStayUniqueAndFollowTheYear)
{
    const quint32 seed0 = quint32(workerEnvInt("KV_RANDOM_SEED", 200));
    const int runs = workerEnvInt("KV_RANDOM_RUNS", 1);
    const int steps = workerEnvInt("KV_RANDOM_STEPS", 60);
    int issued = 0, refused = 0, empty = 0, deleted = 0, failed = 0;
    for (int run = 0; run < runs; ++run) {
        // Run 2 with the default seed uses 202, and the trace shows it. Repeating it with
        // KV_RANDOM_SEED=202 starts without the orders that runs 0 and 1 left behind, so its
        // course may differ.
        const quint32 seed = seed0 + quint32(run);
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator g(seed);
        for (int step = 0; step < steps; ++step) {
            const int w = g.bounded(2);
            AppContext& ws = w == 0 ? ctx : other;
            // Only the chosen workstation's clock moves, and it may go back. The two can therefore
            // stand on different sides of the year change, as with 31 December on one and 1
            // January on the other.
            clock[w]->set(g.bounded(2) ? QDateTime(QDate(2023, 12, 31), QTime(18, 0)) : QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
            // Of 100 values, 0 to 14 add orders, 15 to 29 delete a document and the other 70 issue
            // a package.
            const int what = g.bounded(100);
            std::string trace = "step " + std::to_string(step) + " ws " + std::to_string(w) + " ";
            if (what < 15) {
                for (int i = 0; i < 3; ++i)
                    workerOrder(day(g), 10000 + g.bounded(100000), g.bounded(2) ? firm2 : 1);
                trace += "orders";
            } else if (what < 30) {
                const auto all = docs();
                if (all.empty())
                    continue;
                auto it = all.begin();
                // The offset is at most size - 1, so the iterator never reaches the end; the empty
                // map was ruled out above.
                std::advance(it, g.bounded(int(all.size())));
                trace += "delete " + std::to_string(it->first);
                DeleteWorkerDocuments(ws, {it->first});
                EXPECT_EQ(docs().count(it->first), 0u) << trace;
                ++deleted;
            } else {
                WorkerPayDocs wiz(ws);
                WorkerDocsChoice c;
                c.firmId = g.bounded(2) ? firm2 : 1;
                c.workerId = worker;
                c.contractType = 1;
                c.begin = QDate(2023, 12, 20);
                c.end = QDate(2024, 1, 10);
                c.commonNumber = g.bounded(3) == 0;
                wiz.ProposeNumbers(c);
                // The proposals against our own reading: the performer's
                // largest of the year, over every firm.
                const int year = clock[w]->now().date().year();
                const auto all = docs();
                for (int k = 1; k <= 4; ++k) {
                    // Starting from 0 makes the first number of a year 1. With numbers 3 and 7 of
                    // a kind in 2023 and none in 2024, a clock on 31 December must give 8 and one
                    // on 1 January must give 1. With a common number all four kinds follow kind 1.
                    int m = 0;
                    for (const auto& [id, d] : all)
                        if (d.kind == (c.commonNumber ? 1 : k) && d.year == year)
                            m = std::max(m, d.number);
                    EXPECT_EQ(c.kinds[std::size_t(k - 1)].number, m + 1) << trace << "kind " << k;
                }
                // Half of the draws have no postfix. The others include a pair differing only in
                // case and one with a leading space, so that clashes by norm() come up.
                static const char* const postfixes[] = {"", "", "", "а", "А", " б"};
                bool any = false;
                for (int k = 0; k < 4; ++k) {
                    WorkerDocsChoice::Kind& kind = c.kinds[std::size_t(k)];
                    kind.on = g.bounded(3) != 0;
                    any = any || kind.on;
                    // A small number in place of the proposed one is likely to be taken already,
                    // which is what brings about refusals.
                    if (g.bounded(4) == 0)
                        kind.number = 1 + g.bounded(5);
                    kind.postfix = QString::fromUtf8(postfixes[g.bounded(6)]);
                    // The date may fall in another year than the clock. A number proposed for 2023
                    // can thus be used on a document of 2024, where it is compared with the
                    // numbers of 2024.
                    kind.date = g.bounded(3) == 0 ? day(g) : clock[w]->now().date();
                }
                if (!any)
                    continue;
                c.invisible = true;
                // What the package takes.
                WorkerDocsChoice eff = c;
                if (eff.commonNumber)
                    for (std::size_t i = 1; i < 4; ++i) {
                        eff.kinds[i].number = eff.kinds[0].number;
                        eff.kinds[i].postfix = eff.kinds[0].postfix;
                        eff.kinds[i].date = eff.kinds[0].date;
                    }
                // One taken number among the chosen kinds refuses the whole package. Unlike the
                // proposal, this looks at one firm: number 5 at firm 1 does not stop number 5 at
                // firm 2.
                bool refuse = false;
                for (int k = 1; k <= 4; ++k) {
                    const WorkerDocsChoice::Kind& kind = eff.kinds[std::size_t(k - 1)];
                    if (!kind.on)
                        continue;
                    trace += " k" + std::to_string(k) + "#" + std::to_string(kind.number) + kind.postfix.toStdString() + "@"
                             + kind.date.toString(Qt::ISODate).toStdString();
                    for (const auto& [id, d] : all)
                        if (d.kind == k && d.firm == c.firmId && d.year == kind.date.year() && d.number == kind.number
                            && norm(d.postfix) == norm(kind.postfix))
                            refuse = true;
                }
                trace += " firm " + std::to_string(c.firmId);
                // In about one package of eight a trigger makes every update of an order fail, so
                // Issue cannot mark its orders and must leave no document behind.
                const bool failing = g.bounded(8) == 0;
                if (failing) {
                    trace += " failing";
                    if (server())
                        db().exec("create trigger НетОтметки before update on Заказы for each row "
                                  "signal sqlstate '45000' set message_text='no marks'");
                    else
                        db().exec("create trigger НетОтметки before update on Заказы begin select raise(abort, 'no marks'); end");
                }
                TPDForm pd(ws);
                bool threw = false;
                WorkerDocsIssue r;
                QString why;
                try {
                    r = wiz.Issue(c, pd);
                } catch (const DocumentError& e) {
                    threw = true;
                    why = e.html();
                }
                // The trigger has to go before the next step, since deletions and the reset at the
                // end of the run update orders too.
                if (failing)
                    db().exec("drop trigger НетОтметки");
                const auto after = docs();
                // Without a refusal or the trigger, an exception here is counted as an empty
                // package. A failing package need not throw: if it returns no documents, that is
                // accepted as well. In each case the number of documents must be as before.
                if (refuse || failing || threw) {
                    EXPECT_TRUE(threw || r.documents.isEmpty()) << trace;
                    EXPECT_EQ(after.size(), all.size()) << trace << " " << why.toStdString();
                    (refuse ? refused : failing ? failed : empty)++;
                    if (!refuse && !failing && qEnvironmentVariableIsSet("KV_RANDOM_VERBOSE"))
                        printf("%s\n", qPrintable(why.left(150)));
                    // A taken number must be named as the reason even when the trigger is set too,
                    // so the number has to be checked before any order is updated.
                    if (refuse) {
                        EXPECT_TRUE(why.contains(QStringLiteral("уже существует"))) << trace << " " << why.toStdString();
                    }
                } else {
                    ++issued;
                    for (const IssuedDocument& d : r.documents) {
                        const auto it = after.find(d.document.ID);
                        ASSERT_TRUE(it != after.end()) << trace;
                        const WorkerDocsChoice::Kind& kind = eff.kinds[std::size_t(it->second.kind - 1)];
                        EXPECT_TRUE(kind.on) << trace;
                        EXPECT_EQ(it->second.number, kind.number) << trace;
                        // The postfix is stored exactly as typed, with its case and leading space;
                        // norm() serves only to compare numbers for a clash.
                        EXPECT_EQ(it->second.postfix, kind.postfix) << trace;
                        EXPECT_EQ(it->second.year, kind.date.year()) << trace;
                        EXPECT_EQ(it->second.firm, c.firmId) << trace;
                    }
                }
            }
            // Steps left early by continue skip this check; they have changed no document or
            // order.
            checkAll(trace);
            // Stopping at the first failure keeps the broken step's trace last in the output,
            // before later steps build on a wrong state.
            if (HasFailure()) {
                ADD_FAILURE() << trace;
                return;
            }
        }
        // The documents are removed directly, so the links must be cleared by hand, or checkAll in
        // the next run would report orders pointing to missing documents. The orders themselves
        // stay.
        db().exec("delete from ИспПлатежи");
        db().exec("update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=0, ИспУПД_ID=0");
    }
    if (qEnvironmentVariableIsSet("KV_RANDOM_VERBOSE"))
        printf("issued %d refused %d empty %d deleted %d failed %d\n", issued, refused, empty, deleted, failed);
}
