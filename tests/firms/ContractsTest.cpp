/*
 * Runs contract storage, numbering, kinds, filled documents, PDF output and the journal workbook
 * against the fixture's database. SetUp grants rights and adds one firm, and the contract() helper
 * puts that firm's ID into the contracts it builds. Storage tests save through ContractStore or
 * SaveContract and read back through Find, List or plain SQL. Document tests must first point
 * ctx.env() at temporary folders, put the blanks into Бланки there and insert the client, firm or
 * performer rows, because the text is composed from those rows and the contract passed in.
 */
#include "firms/ContractBlanks.h"
#include "firms/ContractExport.h"
#include "firms/ContractFill.h"
#include "firms/Contracts.h"
#include "platform/office/BlankSet.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"

#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kv;
using kv::db::Query;

// The storage tests use counterparty IDs for which they insert no client or performer row. The
// tests that fill a document insert the counterparty first and use its real ID, because its
// requisites end up in the text.
class ContractsTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // Must come first: ctx and db(), used by the rest of SetUp, belong to the base class.
        ContextDbTest::SetUp();
        Rights& r = ctx.rights();
        // The pointers lead into the Rights object held by ctx, so a store built on ctx later sees
        // the flags set. A test that needs a right outside this list has to grant it itself.
        for (bool* f : {&r.ACCESS_CONTRACT_CLT_NEW, &r.ACCESS_CONTRACT_CLT_EDIT, &r.ACCESS_CONTRACT_CLT_DEL, &r.ACCESS_CONTRACT_CLT_DOC,
                        &r.ACCESS_CONTRACT_WRK_NEW, &r.ACCESS_CONTRACT_WRK_EDIT})
            *f = true;
        Query q(db(), QStringLiteral("insert into Фирмы (Firm) values ('Вторая')"));
        q.exec();
        // The ID is taken from the insert, so no test depends on how many firms the database held
        // before.
        firm = int(q.lastInsertId());
    }
    // Type and UserID keep the defaults of Contract. The default type has to equal
    // kMainContractType, because tests save such a contract and then look it up under that type.
    // The default date reappears as 01.03.2026 in the refusal texts compared below.
    Contract contract(int counterparty, int number, const QString& literal = {}, QDate date = QDate(2026, 3, 1))
    {
        Contract c;
        c.CounterpartyID = counterparty;
        c.FirmID = firm;
        c.Number = number;
        c.Literal = literal;
        c.Date = date;
        return c;
    }
    int firm = 0;
};
// The TEST_P bodies have no parameters to run with until the suite is instantiated.
KV_INSTANTIATE_DB_TEST(ContractsTest);

// The steps share one database and build on each other: the first contract holds number 1 of 2026
// throughout, and the year basis stays off until the cases have run.
TEST_P(ContractsTest, NumbersAndLiteralsAreUniquePerFirmAndTypeAndOnTheYearBasisPerYear)
{
    ContractStore s(ctx, ContractSide::Client);
    EXPECT_EQ(s.ProposeNumber(firm, kMainContractType, QDate(2026, 3, 1)), 1);
    // The quotes make this literal match a second copy of itself only if it reaches the database
    // whole, as a value. The second case below relies on that.
    Contract a = contract(10, 1, QStringLiteral("А-1' or '1'='1"));
    a.UserID = 77;  // the manager the picker gave, kept as it is
    // A Refusal converts to true when the save was turned down, so ASSERT_FALSE means the contract
    // was stored.
    ASSERT_FALSE(s.Save(a, QStringLiteral("Клиент А")));
    EXPECT_EQ(s.ProposeNumber(firm, kMainContractType, QDate(2026, 3, 1)), 2);
    struct Case {
        int number;
        QString literal;
        int type;
        QDate date;
        bool refused;
    };
    const Case cases[] = {
        {1, {}, kMainContractType, QDate(2026, 5, 1), true},                    // the same number
        {5, QStringLiteral("А-1' or '1'='1"), kMainContractType, QDate(2026, 5, 1), true},  // the same literal
        {1, {}, 3, QDate(2026, 5, 1), false},               // another type
        {0, {}, kMainContractType, QDate(2026, 5, 1), true},                    // no number
    };
    // Each case gets a counterparty of its own, 101 to 104. Contracts are looked up by
    // counterparty, firm and type, so a refusal here comes from the number or the literal and not
    // from an existing contract of the same client.
    int counterparty = 100;
    for (const Case& c : cases) {
        Contract b = contract(++counterparty, c.number, c.literal, c.date);
        b.Type = c.type;
        EXPECT_EQ(bool(s.Save(b, QStringLiteral("Клиент"))), c.refused) << c.number << " " << c.literal.toStdString();
    }
    // On the year basis a number of last year is taken again.
    ctx.options().system.ContractYearNum = true;
    // In 2027 the main type has no contract yet, so the proposal starts at 1 again, where it was 2
    // before. The store was built before the option was switched on, so it must read the option at
    // the time of the call and not keep a copy from construction.
    EXPECT_EQ(s.ProposeNumber(firm, kMainContractType, QDate(2027, 1, 10)), 1);
    Contract next = contract(200, 1, {}, QDate(2027, 1, 10));
    EXPECT_FALSE(s.Save(next, QStringLiteral("Клиент")));
    // A stored contract keeps its own number; a literal equal to the number is not kept.
    Contract again = *s.Find(10, firm, kMainContractType);
    EXPECT_EQ(again.UserID, 77);
    // The contract's number is 1, so this literal adds nothing to what is printed. It comes back
    // empty, and NumberText() gives "1" from the number itself.
    again.Literal = QStringLiteral("1");
    again.Comment = QStringLiteral("Примечание");
    // The duplicate check has to leave out the contract's own row; otherwise a contract saved
    // again with number 1 would clash with itself.
    ASSERT_FALSE(s.Save(again, QStringLiteral("Клиент А")));
    EXPECT_EQ(s.Find(10, firm, kMainContractType)->Literal, "");
    EXPECT_EQ(s.Find(10, firm, kMainContractType)->NumberText(), "1");
    // The name passed here is the one the log entry below ends with; this test has added no client
    // row it could come from.
    ASSERT_FALSE(s.Delete(10, firm, kMainContractType, QStringLiteral("Клиент А")));
    EXPECT_FALSE(s.Find(10, firm, kMainContractType));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление договора с клиентом Клиент А")));
}

// What is printed is the literal, else the number: a literal equal to
// another contract's plain number, or a plain number equal to another
// contract's literal, would put one number on two contracts.
TEST_P(ContractsTest, ANumberPrintedOnAnotherContractIsRefusedWhetherLiteralOrPlain)
{
    ContractStore s(ctx, ContractSide::Client);
    Contract seven = contract(10, 7);
    ASSERT_FALSE(s.Save(seven, QStringLiteral("Клиент А")));
    // Number 2 with literal "9" is printed as 9, so from here on the printed numbers 7 and 9 are
    // both taken, one by a plain number and one by a literal.
    Contract lettered = contract(11, 2, QStringLiteral("9"));
    ASSERT_FALSE(s.Save(lettered, QStringLiteral("Клиент Б")));

    // Number 3 is free, so the refusal can come only from the literal, which equals the plain
    // number of contract 10.
    Contract asLiteral = contract(12, 3, QStringLiteral("7"));
    const Refusal r = s.Save(asLiteral, QStringLiteral("Клиент В"));
    EXPECT_EQ(r.title, "Неверный номер договора");
    EXPECT_EQ(r.html, "Данный <b>номер договора уже существует</b> в системе:<br><br>№ 7 от 01.03.2026");
    // The opposite direction: no contract has 9 as its number, but contract 11 prints it as its
    // literal.
    Contract asNumber = contract(13, 9);
    EXPECT_EQ(s.Save(asNumber, QStringLiteral("Клиент Г")).html,
              "Данный <b>номер договора уже существует</b> в системе:<br><br>№ 9 от 01.03.2026");
    // A stored contract given the other's printed number is refused as well.
    Contract edited = *s.Find(11, firm, kMainContractType);
    edited.Literal = QStringLiteral("7");
    EXPECT_TRUE(s.Save(edited, QStringLiteral("Клиент Б")));
    // Read back from the database to show that the refused save left the stored literal as it was.
    EXPECT_EQ(s.Find(11, firm, kMainContractType)->NumberText(), "9");
    // Texts that only look alike stay apart.
    Contract zero = contract(14, 4, QStringLiteral("07"));
    // The comparison is one of texts: read as a number, "07" would equal 7 and be refused.
    EXPECT_FALSE(s.Save(zero, QStringLiteral("Клиент Д")));
    Contract other = contract(15, 5, QStringLiteral("7-А"));
    EXPECT_FALSE(s.Save(other, QStringLiteral("Клиент Е")));
    Query n(db(), QStringLiteral("select count(*) as N from Договоры"));
    n.open();
    // Contracts 10, 11, 14 and 15 are stored; 12 and 13 were refused and must leave no row behind.
    EXPECT_EQ(n.integer(QStringLiteral("N")), 4);
}

TEST_P(ContractsTest, AContractOfAFirmWipedElsewhereIsNotStoredForNoFirm)
{
    ContractStore s(ctx, ContractSide::Client);
    // Takes the firm's ID while its row still exists. After the delete below, the contract carries
    // an ID that no longer leads to a firm, as an open window would.
    Contract a = contract(10, 1);
    // Another workstation wipes the firm while the contracts are open.
    Query(db(), QStringLiteral("delete from Фирмы where ID=:ID")).bind(QStringLiteral("ID"), firm).exec();
    const Refusal r = s.Save(a, QStringLiteral("Клиент А"));
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Фирма <b>удалена</b> другим пользователем.");
    // Counts without a firm condition, so that a row stored under firm 0 or under the deleted ID
    // would show up as well.
    Query n(db(), QStringLiteral("select count(*) as N from Договоры"));
    n.open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 0);
}

// Stored contracts and the orders' contract types hold a kind's place in
// the list plus one, whatever the IDs of the kinds' rows.
TEST_P(ContractsTest, AKindsCodeIsItsPlaceInTheListPlusOne)
{
    // Clears the kinds already in the database, so that the places checked below depend on the
    // rows inserted here alone.
    db().exec("delete from SMS where ServiceAddress='CONTR_BLANK'");
    for (const char* name : {"Разовый", "Удалённый", "Рамочный"}) {
        Query q(db(), QStringLiteral("insert into SMS (ServiceAddress, ServiceLogin, CLT_MSG, WRK_MSG) values (:A, :L, :C, :W)"));
        q.bind(QStringLiteral("A"), QStringLiteral("CONTR_BLANK")).bind(QStringLiteral("L"), QString::fromUtf8(name));
        q.bind(QStringLiteral("C"), QString::fromUtf8(name) + "_Клт").bind(QStringLiteral("W"), QString::fromUtf8(name) + "_Исп").exec();
    }
    // Removing the middle row leaves a gap in the row IDs. With IDs n, n+1 and n+2, the rows n and
    // n+2 remain, yet their kinds must get the adjoining codes 2 and 3.
    db().exec("delete from SMS where ServiceAddress='CONTR_BLANK' and ServiceLogin='Удалённый'");
    const QList<ContractKind> kinds = ContractKinds(db(), ContractSide::Client);
    // Stops the test here on a shorter list, because the loop below indexes the list up to 2.
    ASSERT_EQ(kinds.size(), 3);
    const struct {
        int code;
        const char* name;
        const char* blank;
    } expected[] = {{1, "Основной", "Договор_Клт"}, {2, "Разовый", "Разовый_Клт"}, {3, "Рамочный", "Рамочный_Клт"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i].code, expected[i].code);
        EXPECT_EQ(kinds[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(kinds[i].blank, QString::fromUtf8(expected[i].blank));
    }
    // The same row supplies both sides: CLT_MSG names the client's blank and WRK_MSG the
    // performer's.
    EXPECT_EQ(ContractKinds(db(), ContractSide::Worker)[2].blank, "Рамочный_Исп");
    // A contract an older workstation stored with code 3 is listed under "Рамочный".
    Query q(db(), QStringLiteral("insert into Договоры (Клиент_ID, Фирма_ID, Тип, Договор, ДатаДоговора) values (5, :F, 3, 7, :D)"));
    q.bind(QStringLiteral("F"), firm).bind(QStringLiteral("D"), QDateTime(QDate(2026, 2, 1), QTime(0, 0))).exec();
    ContractStore s(ctx, ContractSide::Client);
    ASSERT_EQ(s.List(firm, kinds[2].code).size(), 1);
    EXPECT_EQ(s.List(firm, kinds[2].code)[0].Number, 7);
    EXPECT_TRUE(s.List(firm, kinds[1].code).isEmpty());
}

// Between reading the highest number and saving, the other thread may take the same one. If both
// read 5, both try 6: one is stored, and the other must be refused, read 6 and go on with 7.
TEST_P(ContractsTest, TwoWorkstationsNeverStoreTheSameNumber)
{
    // Each workstation proposes the next number and stores it, taking the
    // next proposal when its number was taken meanwhile.
    constexpr int kEach = 12;
    std::atomic<int> refused{0};
    std::atomic<bool> failed{false};
    auto workstation = [&](int base) {
        try {
            // Each thread opens a connection and a session of its own, so the two meet only in the
            // database, as separate workstations do.
            db::Database own;
            own.open(tdb().params());
            Session session;
            session.UserID = 1;
            for (int i = 0; i < kEach; ++i) {
                // The limit keeps a save that is refused every time from looping for good. Such a
                // contract would be missing from the row count at the end.
                for (int attempt = 0; attempt < 200; ++attempt) {
                    Query max(own, QStringLiteral("select max(Договор) as z from ИспДоговоры where Фирма_ID=:F and Тип=1"));
                    max.bind(QStringLiteral("F"), firm).open();
                    Contract c = contract(base + i, max.integer(QStringLiteral("z")) + 1);
                    if (!SaveContract(own, session, ContractSide::Worker, c, false, QStringLiteral("Исполнитель")))
                        break;
                    ++refused;
                }
            }
            own.close();
        } catch (...) {
            // An exception that leaves a thread's function ends the whole program, so it is turned
            // into a flag that the main thread checks after joining.
            failed = true;
        }
    };
    // The bases give counterparties 1000 to 1011 and 2000 to 2011. They never overlap, so the
    // threads compete for numbers alone.
    std::thread first(workstation, 1000);
    std::thread second(workstation, 2000);
    // Both threads are joined before the first ASSERT. It may return from the test, and destroying
    // a thread that is still joinable would end the program; the lambda also uses this function's
    // locals by reference.
    first.join();
    second.join();
    ASSERT_FALSE(failed);
    Query q(db(), QStringLiteral("select Договор from ИспДоговоры where Фирма_ID=:F"));
    q.bind(QStringLiteral("F"), firm);
    QSet<int> numbers;
    int rows = 0;
    for (q.open(); !q.eof(); q.next(), ++rows)
        numbers.insert(q.integer(QStringLiteral("Договор")));
    // 24 rows show that no contract was lost. The set drops repeated numbers, so its size of 24 as
    // well shows that all the numbers differ.
    EXPECT_EQ(rows, 2 * kEach);
    EXPECT_EQ(numbers.size(), 2 * kEach);
}

TEST_P(ContractsTest, AContractFilledFromItsBlankHasEveryPlaceholderReplaced)
{
    test::TempDir program;
    // Folder settings end in a slash, because names are appended to them directly, as with WorkDir
    // at the end of this test.
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");
    ASSERT_EQ(office::WriteBlanks(ContractBlanks(), program.path() + QStringLiteral("/Бланки")), QStringList());
    // The values are chosen for the forms they take in print: ИННКПП is one field split at the
    // slash into ИНН and КПП, and 150000.5 is printed with a decimal comma.
    Query cl(db(), QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, ВЛице, ИННКПП, Код, Адрес, КлтТел, MaxDebt, Активно) "
                                  "values ('Клиент', 'ООО \"Клиент\"', 'директора Петрова П.П.', '7701000001/770101001', 0, "
                                  "'Москва', '+7 495', 150000.5, :A)"));
    cl.bind(QStringLiteral("A"), db().dialect().GetBool(true)).exec();
    const int client = int(cl.lastInsertId());
    Query f(db(), QStringLiteral("update Фирмы set FirmFullName='ООО \"Наша\"', City='Москва', INNKPP='7702000002/770201001' where ID=:F"));
    f.bind(QStringLiteral("F"), firm).exec();
    Contract c = contract(client, 7, QStringLiteral("7/К"), QDate(2025, 3, 5));
    c.UserID = 1;
    ASSERT_FALSE(ContractStore(ctx, ContractSide::Client).Save(c, QStringLiteral("Клиент")));

    const office::WordDocument doc = FilledContract(ctx, ContractSide::Client, c, false);
    const QString text = doc.text();
    // Placeholders are written between dollar signs and none of the data above contains one, so a
    // dollar sign left in the text is a placeholder nobody replaced.
    EXPECT_FALSE(text.contains(u'$')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ДОГОВОР № 7/К")));
    EXPECT_TRUE(text.contains(QStringLiteral("«05»  марта  2025 г.")));
    EXPECT_TRUE(text.contains(QStringLiteral("ИНН 7701000001 КПП 770101001")));
    EXPECT_TRUE(text.contains(QStringLiteral("в лице директора Петрова П.П.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Предельная сумма задолженности: 150000,5."))) << text.toStdString();
    // A space before a comma would be the trace of an empty value in the middle of a sentence.
    EXPECT_FALSE(text.contains(QStringLiteral(" ,"))) << text.toStdString();
    // A literal never makes a path.
    for (const char* bad : {"../../etc/passwd", "a\\b", "..", "C:x"}) {
        // The literal is typed by the user and may well hold a slash, as "7/К" does above. The
        // file name must come out with no separator, no drive colon and no leading dot.
        const QString name = ContractFileName(QString::fromUtf8(bad));
        EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.startsWith(u'.')) << bad;
    }
    // A missing blank is reported, and nothing is made.
    QDir(program.path() + QStringLiteral("/Бланки")).removeRecursively();
    EXPECT_THROW(ContractPdf(ctx, ContractSide::Client, c), office::OfficeError);
    // Passes both when the folder was never made and when it is there but empty; a file left in it
    // fails the check.
    EXPECT_FALSE(QDir(ctx.env().WorkDir + QStringLiteral("Договоры_Клт")).exists() &&
                 !QDir(ctx.env().WorkDir + QStringLiteral("Договоры_Клт")).isEmpty());
}

// The performer's vehicles in its contract, each with the trailers it pulls:
// a trailer deleted since is pulled by nobody.
TEST_P(ContractsTest, APerformersContractListsItsVehiclesWithTheTrailersTheyPullNow)
{
    // Flags are bound in the dialect's own form of true and false, so the same statements serve
    // each database the suite runs on.
    const QVariant yes = db().dialect().GetBool(true), no = db().dialect().GetBool(false);
    Query w(db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Вектор', :A)"));
    w.bind(QStringLiteral("A"), yes).exec();
    const int worker = int(w.lastInsertId());
    auto vehicle = [&](const QString& make, const QString& number) {
        Query v(db(), QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, Активно) values (:W, :M, :N, :A)"));
        v.bind(QStringLiteral("W"), worker).bind(QStringLiteral("M"), make).bind(QStringLiteral("N"), number).bind(QStringLiteral("A"), yes).exec();
        return int(v.lastInsertId());
    };
    auto trailer = [&](const QString& make, const QString& number, int on, bool active) {
        Query t(db(), QStringLiteral("insert into Прицепы (ПрицепМарка, ПрицепНомер, Auto_ID, Активно) values (:M, :N, :V, :A)"));
        t.bind(QStringLiteral("M"), make).bind(QStringLiteral("N"), number).bind(QStringLiteral("V"), on);
        t.bind(QStringLiteral("A"), active ? yes : no).exec();
    };
    const int man = vehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
    const int kamaz = vehicle(QStringLiteral("Камаз"), QStringLiteral("К2"));
    trailer(QStringLiteral("Schmitz"), QStringLiteral("П1"), man, true);
    trailer(QStringLiteral("Krone"), QStringLiteral("П2"), man, false);   // deleted, still marked on the vehicle
    trailer(QStringLiteral("Тонар"), QStringLiteral("П3"), kamaz, false);  // the only one, deleted
    // This contract is never saved: the placeholders are built from the contract passed in and the
    // rows of its performer.
    Contract c = contract(worker, 1);
    QString transport;
    for (const auto& [key, value] : ContractPlaceholders(ctx, ContractSide::Worker, c))
        if (key == QStringLiteral("$ТРАНСПОРТ$"))
            transport = value;
    // Vehicles stand one to a line, and Камаз comes first although it was inserted second, so the
    // order is not that of insertion. Камаз has no "п/п" part because its only trailer is deleted,
    // and МАН names Schmitz without Krone. If the key were missing, transport would stay empty and
    // fail here.
    EXPECT_EQ(transport, QStringLiteral("Камаз [К2]\nМАН [А1] п/п Schmitz [П1]"));
}

// Two workstations of one data folder mail the contracts No. 1 of two firms
// to their clients: each composer keeps the file it was given, with its own
// client's contract in it, until it is sent.
TEST_P(ContractsTest, ContractsMailedOnTwoWorkstationsUnderOneNumberKeepTheirOwnFiles)
{
    // The program and data folders are shared by both workstations; first and second are their
    // separate application data folders.
    test::TempDir program, data, first, second;
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");
    ctx.env().WorkDir = data.path() + QStringLiteral("/");
    ASSERT_EQ(office::WriteBlanks(ContractBlanks(), program.path() + QStringLiteral("/Бланки")), QStringList());
    // A stand-in for LibreOffice: the filled document itself, behind a PDF
    // header, so that two contracts give two different files.
    const QString script = program.path() + QStringLiteral("/soffice");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script goes through its arguments once and keeps the one that follows --outdir. The
    // converter must therefore pass --outdir before the .docx, or the output folder is still empty
    // when the file is written. For a/x.docx it writes x.pdf into that folder.
    f.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do\n"
            "  if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi\n"
            "  case \"$a\" in *.docx) b=$(basename \"$a\" .docx); { printf '%%PDF-1.4 '; cat \"$a\"; } > \"$out/$b.pdf\";; esac\n"
            "  prev=\"$a\"\ndone\n");
    // Closed before it is run, so that the whole script is on disk; Linux also refuses to execute
    // a file that is still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    ctx.setConverter(std::make_shared<office::Converter>(script));

    // Numbers are unique within a firm, so a second firm is needed for both contracts to be stored
    // as No. 1.
    Query other(db(), QStringLiteral("insert into Фирмы (Firm) values ('Третья')"));
    other.exec();
    const int otherFirm = int(other.lastInsertId());
    auto client = [&](const char* name) {
        Query q(db(), QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, Активно) values (:N, :N, :A)"));
        q.bind(QStringLiteral("N"), QString::fromUtf8(name)).bind(QStringLiteral("A"), db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    };
    Contract mine = contract(client("Альфа"), 1);
    ASSERT_FALSE(ContractStore(ctx, ContractSide::Client).Save(mine, QStringLiteral("Альфа")));
    Contract theirs = contract(client("Бета"), 1);
    theirs.FirmID = otherFirm;
    ASSERT_FALSE(ContractStore(ctx, ContractSide::Client).Save(theirs, QStringLiteral("Бета")));

    auto bytes = [](const QString& path) {
        QFile in(path);
        // A file that cannot be read gives empty bytes. That is why the first file is asserted to
        // be non-empty: two failed reads would otherwise compare as equal.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    // One ctx plays both workstations in turn: changing AppDataDir is the switch, while WorkDir
    // and ProgramDir stay the same.
    ctx.env().AppDataDir = first.path() + QStringLiteral("/");
    const QString attached = ContractPdf(ctx, ContractSide::Client, mine);
    EXPECT_EQ(QFileInfo(attached).fileName(), QStringLiteral("Договор 1.pdf"));
    const QByteArray written = bytes(attached);
    ASSERT_FALSE(written.isEmpty());
    // The other workstation, while this one's composer is open.
    ctx.env().AppDataDir = second.path() + QStringLiteral("/");
    const QString theirFile = ContractPdf(ctx, ContractSide::Client, theirs);
    EXPECT_EQ(QFileInfo(theirFile).fileName(), QStringLiteral("Договор 1.pdf"));
    // The two files must differ in content, or the next check could not tell an untouched file
    // from one that was overwritten.
    EXPECT_FALSE(bytes(theirFile) == written);
    EXPECT_TRUE(bytes(attached) == written) << "the file this workstation attached was replaced by the other's";
}

// A blank may hold the requisites twice (the text and the signatures):
// both places get them.
TEST_P(ContractsTest, RequisitesWrittenTwiceInTheBlankAreFilledInBothPlaces)
{
    test::TempDir program;
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");
    ASSERT_TRUE(QDir().mkpath(program.path() + QStringLiteral("/Бланки")));
    office::WordDocument blank = office::WordDocument::create();
    // The firm's placeholder stands three times and the client's twice, so one blank shows both
    // the two places that are filled and a third that is not.
    for (const char* t : {"$FIRM_INFO$", "$CLIENT_INFO$", "Подписи сторон", "$FIRM_INFO$", "$CLIENT_INFO$", "$FIRM_INFO$"})
        blank.appendParagraph({{QString::fromUtf8(t), {}}});
    // Saved under the name of the client's main kind, which is the blank a contract of the default
    // type is filled from.
    blank.save(program.path() + QStringLiteral("/Бланки/Договор_Клт.docx"));
    Query cl(db(), QStringLiteral("insert into Клиенты (Организация, ИННКПП, Код, Адрес, Активно) "
                                  "values ('Клиент', '7701000001/770101001', 0, 'Москва', :A)"));
    cl.bind(QStringLiteral("A"), db().dialect().GetBool(true)).exec();
    const int client = int(cl.lastInsertId());
    Query f(db(), QStringLiteral("update Фирмы set INNKPP='7702000002/770201001', Address='Тверь' where ID=:F"));
    f.bind(QStringLiteral("F"), firm).exec();
    Contract c = contract(client, 3);
    ASSERT_FALSE(ContractStore(ctx, ContractSide::Client).Save(c, QStringLiteral("Клиент")));

    const QString text = FilledContract(ctx, ContractSide::Client, c, false).text();
    // Each requisite is counted, not just searched for: 2 means the text and the signatures were
    // both filled and the firm's third place was not.
    EXPECT_EQ(text.count(QStringLiteral("ИНН 7702000002 КПП 770201001")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Юр. адрес: Тверь")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("ИНН 7701000001 КПП 770101001")), 2) << text.toStdString();
    // Twice is what the contract gives; a third place keeps its placeholder.
    EXPECT_EQ(text.count(QStringLiteral("$FIRM_INFO$")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("$CLIENT_INFO$")), 0) << text.toStdString();
}

TEST_P(ContractsTest, TheJournalExportHoldsTheContractRowsWithTheirMarks)
{
    Contract c = contract(5, 3, {}, QDate(2026, 2, 1));
    c.Scan = true;
    c.ScanDate = QDate(2026, 2, 2);
    c.UserID = 1;
    // The workbook is built from the arguments alone: pairs of counterparty name and contract, and
    // a list that turns a user's ID into a full name.
    office::Workbook book = ContractJournalBook(ContractSide::Worker, QStringLiteral("ООО Наша"), QStringLiteral("Основной"),
                                                {{QStringLiteral("ИП Иванов"), c}}, {{1, QStringLiteral("Иванов Иван Иванович")}});
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Договоры с исполнителями");
    // Cells are addressed by row and column: row 2 holds the headings and row 3 the first
    // contract. UserID 1 appears as the full name from the list, and the scan date as 02.02.2026.
    EXPECT_EQ(s.text({2, 1}), "Исполнитель");
    EXPECT_EQ(s.text({3, 1}), "ИП Иванов");
    EXPECT_EQ(s.text({3, 2}), "3");
    EXPECT_EQ(s.text({3, 4}), "—");
    EXPECT_EQ(s.text({3, 5}), "Иванов Иван Иванович");
    EXPECT_EQ(s.text({3, 6}), "02.02.2026");
    EXPECT_EQ(s.text({3, 7}), "—");
}
