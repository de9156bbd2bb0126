// The client's order request: the texts of its own rules (requisites of a
// company and of a private person, VAT less the untaxed expenses, sums
// without words), its placeholders over an order of the samples checked
// against the database's own rows, the numbering per firm and year, the
// blanks tried, the swap of the two ends' parties, and the journal's
// "Заявка Клиента" / "Заявка Клт @" / "Печатать" through to the composer
// with the PDF attached, with a converter that fails and a save that fails.
#include "OrderTestSupport.h"
#include "documents/ClientRequest.h"
#include "documents/PDUnit.h"
#include "documents/RequestTexts.h"
#include "documents/SubFirmRequest.h"
#include "documents/windows/ClientRequestUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "order/OrderMainPage.h"
#include "order/windows/OrderCommands.h"
#include "platform/office/Converter.h"
#include "platform/office/WordDocument.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "support/AllRights.h"
#include "support/Contender.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void crSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString crValue(const QList<QPair<QString, QString>>& v, const QString& key)
{
    for (const auto& [k, value] : v)
        if (k == key)
            return value;
    return QStringLiteral("<none>");
}

OrderInfoRow crRow(const QString& code, const QString& value)
{
    OrderInfoRow r;
    r.code = code;
    r.value = value;
    return r;
}

QStringList crValues(const QList<OrderInfoRow>& rows)
{
    QStringList out;
    for (const OrderInfoRow& r : rows)
        out << r.code + u'=' + r.value;
    return out;
}

class CrPrinter : public office::Printer {
public:
    void print(const QString& pdf, int copies, const QString& title) override
    {
        if (onPrint)
            onPrint();
        jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).fileName()).arg(copies).arg(title);
    }
    QStringList jobs;
    // Runs when a job goes to the printer.
    std::function<void()> onPrint;
};

// Records what is opened, after running its hook.
class CrOpener : public test::RecordingOpener {
public:
    bool open(const QString& fileOrAddress) override
    {
        if (onOpen)
            onOpen();
        return RecordingOpener::open(fileOrAddress);
    }
    std::function<void()> onOpen;
};

}  // namespace

// ---- the swap of the two ends' parties -------------------------------------

TEST(PartySwap, PairsChangePlacesAndNothingIsLost)
{
    const auto add = [](const QString& code) { return std::optional<OrderInfoRow>(crRow(code, QString())); };
    struct Case {
        const char* name;
        QList<OrderInfoRow> rows;
        QStringList after;
    };
    const QList<Case> cases = {
        {"both sides", {crRow("$ГО$", "Альфа"), crRow("$ГП$", "Бета"), crRow("Прочее", "x"), crRow("$ПОГРУЗКА_ТЕЛ$", "111")},
         {"$ГО$=Бета", "$ГП$=Альфа", "Прочее=x", "$ПОГРУЗКА_ТЕЛ$=", "$РАЗГРУЗКА_ТЕЛ$=111"}},
        {"one side only gets its pair's row", {crRow("$ГО$", "Альфа")}, {"$ГО$=", "$ГП$=Альфа"}},
        {"the later of two rows gives the value", {crRow("$ГП$", "Первый"), crRow("$ГО$", "Альфа"), crRow("$ГП$", "Второй")},
         {"$ГП$=Альфа", "$ГО$=Второй", "$ГП$=Альфа"}},
        {"empty on both sides adds nothing", {crRow("$ГО_РЕКВИЗИТЫ$", "")}, {"$ГО_РЕКВИЗИТЫ$="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<OrderInfoRow> rows = c.rows;
        SwapPartyInfo(rows, add);
        EXPECT_EQ(crValues(rows), c.after);
    }
    // Twice is as before, with each code in one row.
    QList<OrderInfoRow> rows = {crRow("$ГО$", "Альфа"), crRow("$ГП$", "Бета"), crRow("$ГО_РЕКВИЗИТЫ$", "ИНН 1"),
                                crRow("$ГП_РЕКВИЗИТЫ$", ""), crRow("$ПОГРУЗКА_ЛИЦО$", "Иван"), crRow("$РАЗГРУЗКА_ЛИЦО$", "Петр")};
    const QStringList before = crValues(rows);
    SwapPartyInfo(rows, add);
    SwapPartyInfo(rows, add);
    EXPECT_EQ(crValues(rows), before);
}

// ---- over the database ------------------------------------------------------

class ClientRequests : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path() + u'/';
        ctx.env().AppDataDir = tdb().dir().path();
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().NDS = 20;
        ctx.setOpener(opener);
        ctx.setPrinter(printer);
        openWindowsContext();
        for (int n : {1, 2}) {
            OrderRecord r = sample(n);
            r.OrderNumberShown = false;
            r.Expenses.clear();
            r.Files.clear();
            stored(r);
            orders << r.ID;
        }
        for (int id : orders)
            exec(QStringLiteral("update Заказы set Фирма_ID=1, OrderNum='', CltNum='', НомерЗаявки=0 where ID=:ID"), {{QStringLiteral("ID"), id}});
        exec(QStringLiteral("update Оплата set Сумма=:S, ВалютаКлт=0, Нал=1 where Заказ_ID=:ID"),
             {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(1200000))}, {QStringLiteral("ID"), orders[0]}});
    }
    void converter(bool works)
    {
        // A stand-in for LibreOffice: every document becomes a small PDF,
        // or nothing at all.
        const QString script = tdb().dir().path() + (works ? QStringLiteral("/soffice") : QStringLiteral("/soffice-broken"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            if (works)
                f.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do\n"
                        "  if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi\n"
                        "  case \"$a\" in *.docx) b=$(basename \"$a\" .docx); printf '%%PDF-1.4 test' > \"$out/$b.pdf\";; esac\n"
                        "  prev=\"$a\"\ndone\n");
            else
                f.write("#!/bin/sh\nexit 1\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        ctx.setConverter(std::make_shared<office::Converter>(script));
    }
    void TearDown() override
    {
        desk.reset();
        crSettle();
        OrderDbTest::TearDown();
    }
    QString column(const QString& sql, int id)
    {
        db::Query q(ctx.db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.isEmpty() ? QStringLiteral("<no row>") : q.str(q.fieldNames().first());
    }
    int storedNumber(int id) { return int(scalar(QStringLiteral("select НомерЗаявки from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}})); }
    void openJournalWithOrders(bool messaging = false)
    {
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        BindDocumentsCommands(*desk);
        if (messaging)
            BindMessagingCommands(*desk);
        desk->resize(1400, 900);
        desk->show();
        crSettle();
        journal = OpenOrdersJournal(*desk);
        ASSERT_TRUE(journal);
        journal->Journal().FilterType = SearchResult;
        journal->Journal().FilterData = SqlCondition::in("Заказы.ID", "ID", QList<qlonglong>{orders[0], orders[1]});
        journal->LoadData();
        crSettle();
        journal->Grid->selectAll();
        ASSERT_EQ(journal->Grid->SelectedIDs().size(), 2);
    }

    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<CrPrinter> printer = std::make_shared<CrPrinter>();
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
    QList<int> orders;
};
KV_INSTANTIATE_DB_TEST(ClientRequests);

// The placeholders of an order of the samples against the rows the
// database holds for it; the heading by the contract; the VAT of the sum
// less the untaxed expenses worked out here.
TEST_P(ClientRequests, PlaceholdersOfAnOrder)
{
    const int id = orders[0];
    exec(QStringLiteral("update Заказы set Загрузка='г. Тверь, ул. Мира, 1; г. Клин, ул. Ленина, 2', Разгрузка='Москва, ул. Тверская, 3', "
                        "CltNum='К-77', CltContract=0, Прицеп_ID=1 where ID=:ID"),
         {{QStringLiteral("ID"), id}});
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}));
    exec(QStringLiteral("delete from Договоры where Клиент_ID=:C"), {{QStringLiteral("C"), client}});
    exec(QStringLiteral("insert into Договоры (Клиент_ID, Фирма_ID, Тип, Договор, Literal, ДатаДоговора) values (:C, 1, 1, 12, '', :D)"),
         {{QStringLiteral("C"), client}, {QStringLiteral("D"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    exec(QStringLiteral("insert into Расходы (Расход, Taxless) values ('Платная дорога', :Y)"), {{QStringLiteral("Y"), yes()}});
    const int kind = int(scalar(QStringLiteral("select max(ID) from Расходы")));
    exec(QStringLiteral("insert into Расходные (Заказ_ID, Расход_ID, Расходные) values (:O, :K, :S)"),
         {{QStringLiteral("O"), id}, {QStringLiteral("K"), kind}, {QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(200000))}});
    ClientRequestHead h = ReadClientRequestHead(ctx, id);
    EXPECT_EQ(h.firmId, 1);
    EXPECT_EQ(h.contractKind, 1);
    const QList<QPair<QString, QString>> v = ClientRequestPlaceholders(ctx, h, id, false);
    const QString created = column(QStringLiteral("select Создано from Заказы where ID=:ID"), id).isEmpty()
                                ? QString()
                                : h.created.toString(QStringLiteral("dd.MM.yyyy"));
    const QList<QPair<const char*, QString>> table = {
        {"$НОМЕР$", QStringLiteral("№ %1").arg(id)},
        {"$ЗАГОЛОВОК$", QStringLiteral("ЗАЯВКА")},
        {"$ДОГОВОР$", QStringLiteral("№ 12 от 10.01.2024")},
        {"$ДАТА$", created + QStringLiteral("\nпо договору № 12 от 10.01.2024")},
        {"$КЛИЕНТ$", column(QStringLiteral("select Клиенты.ПолноеНаим from Заказы, Клиенты where Заказы.ID=:ID and Клиенты.ID=Заказы.Клиент_ID"), id)},
        {"$ИСПОЛНИТЕЛЬ$",
         column(QStringLiteral("select Исполнители.ИспПолнНаим from Заказы, Исполнители where Заказы.ID=:ID and Исполнители.ID=Заказы.Исполнитель_ID"), id)},
        {"$КЛТ_N$", QStringLiteral("К-77")},
        {"$ДАТА_ПОГРУЗКИ$", QStringLiteral("20.05.2024")},
        {"$ПОГРУЗКА$", QStringLiteral("1. г. Тверь, ул. Мира, 1\n2. г. Клин, ул. Ленина, 2")},
        {"$ОТКУДА$", QStringLiteral("1. г. Тверь\n2. г. Клин")},
        {"$_ОТКУДА_$", QStringLiteral("г. Тверь; г. Клин")},
        {"$_КУДА_$", QStringLiteral("Москва")},
        {"$ИТОГО$", QStringLiteral("12000")},
        {"$ПРИЦЕП$", QString()},
        {"$СО-МЕНЕДЖЕР$", QString(QChar(0x2014))},
        {"$ГрузСтоимость$", QStringLiteral("<none>")},  // without the insurance service it stays
        {"$ФЛ_ПАСПОРТ$", QStringLiteral("<none>")},     // a company has none
    };
    for (const auto& [key, value] : table)
        EXPECT_EQ(crValue(v, QString::fromUtf8(key)), value) << key;
    // (12000 - 2000) / 120 x 20 = 1666,666... brought to the kopeck.
    EXPECT_TRUE(crValue(v, QStringLiteral("$СУММА$")).startsWith(QStringLiteral("12000 (")));
    EXPECT_TRUE(crValue(v, QStringLiteral("$СУММА$")).endsWith(QStringLiteral("), в т.ч. НДС 1666,67"))) << crValue(v, "$СУММА$").toStdString();
    EXPECT_TRUE(crValue(v, QStringLiteral("$РАСЧЕТ$")).startsWith(QStringLiteral("Безналичный расчет")));
    EXPECT_FALSE(crValue(v, QStringLiteral("$ПРОПИСЬЮ$")).isEmpty());

    // Under number control: "№ " and the number, nothing without one; the
    // client's own number shown when the settings say so.
    EXPECT_EQ(crValue(ClientRequestPlaceholders(ctx, h, 7, true), QStringLiteral("$НОМЕР$")), QStringLiteral("№ 7"));
    EXPECT_EQ(crValue(ClientRequestPlaceholders(ctx, h, -1, true), QStringLiteral("$НОМЕР$")), QString());
    ctx.options().system.ClientOrderNumber = true;
    h = ReadClientRequestHead(ctx, id);
    EXPECT_EQ(crValue(ClientRequestPlaceholders(ctx, h, id, false), QStringLiteral("$НОМЕР$")), QStringLiteral("№ К-77"));
    ctx.options().system.SilentClientOrderNumber = true;
    EXPECT_EQ(ReadClientRequestHead(ctx, id).shownNumber, QString());

    // Another contract kind: no contract, the other heading.
    exec(QStringLiteral("update Заказы set CltContract=2 where ID=:ID"), {{QStringLiteral("ID"), id}});
    const QList<QPair<QString, QString>> w = ClientRequestPlaceholders(ctx, ReadClientRequestHead(ctx, id), id, false);
    EXPECT_EQ(crValue(w, QStringLiteral("$ЗАГОЛОВОК$")), QStringLiteral("ДОГОВОР-ЗАЯВКА"));
    EXPECT_EQ(crValue(w, QStringLiteral("$ДАТА$")), created);

    // A sum that has no words is told, never written as the words of zero.
    exec(QStringLiteral("update Оплата set Сумма=:S where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(-500))}, {QStringLiteral("ID"), id}});
    EXPECT_THROW(ClientRequestPlaceholders(ctx, h, id, false), DocumentError);
    EXPECT_THROW(ReadClientRequestHead(ctx, 999999), DocumentError);
}

// The requisites blocks: a company's by the boxes of "Реквизиты в заявке",
// a private person's with the passport and its own address labels, the
// client's bank lines only with "р/с".
TEST_P(ClientRequests, RequisitesBlocks)
{
    std::array<bool, 14>& boxes = ctx.options().system.OrderData;
    boxes.fill(true);
    const PartyRequisites company{.name = "ООО Альфа", .innLine = "ИНН 7701 КПП 7702", .ogrn = "102", .okato = "45", .okpo = "77",
                                  .legal = "Москва", .actual = "Москва", .postal = "Москва", .phone = "", .mail = "a@b.test",
                                  .account = "4070", .bank = "Банк", .cor = "3010", .bik = "0445", .bankLinesByFirstBox = true};
    EXPECT_EQ(PartyRequisitesBlock(ctx, company),
              "ООО Альфа\nИНН 7701 КПП 7702\nОГРН 102\nОКТМО 45\nОКПО 77\nАдрес: Москва\nE-mail: a@b.test\nр/с 4070\nБанк\nк/с 3010\nБИК 0445");
    PartyRequisites person = company;
    person.privatePerson = true;
    person.passport = "4500 123456, выдан ОВД";
    person.actual = "Тверь";
    EXPECT_EQ(PartyRequisitesBlock(ctx, person), "ООО Альфа\nИНН 7701 КПП 7702\nПаспортные данные:\n4500 123456, выдан ОВД\n"
                                                 "Адрес прописки: Москва\nАдрес проживания: Тверь\nПочт. адрес: Москва\nE-mail: a@b.test\n"
                                                 "р/с 4070\nБанк\nк/с 3010\nБИК 0445");
    boxes[9] = false;  // no "р/с": no bank line at all
    boxes[1] = false;
    EXPECT_EQ(PartyRequisitesBlock(ctx, company), "ООО Альфа\nИНН 7701 КПП 7702\nОКТМО 45\nОКПО 77\nАдрес: Москва\nE-mail: a@b.test");

    // The headers and footers: the three names, only with the setting.
    EXPECT_TRUE(RequestHeaderNames(ctx).isEmpty());
    ctx.options().system.HeaderData = true;
    EXPECT_EQ(RequestHeaderNames(ctx), (QStringList{"$НОМЕР$", "$ДАТА$", "$КЛТ_N$"}));
    EXPECT_THROW(AmountInWordsOrFail(ctx, Money::fromKopecks(-1)), DocumentError);
    EXPECT_EQ(AmountInWordsOrFail(ctx, Money::fromKopecks(100)), AmountInWords(ctx, Money::fromKopecks(100)));
}

// A party without a taxpayer number: its requisites block has no bare
// "ИНН" line, neither the client's nor the performer's.
TEST_P(ClientRequests, RequisitesOfAPartyWithoutTaxNumber)
{
    const int id = orders[0];
    exec(QStringLiteral("update Клиенты set ИННКПП='' where ID=(select Клиент_ID from Заказы where ID=:ID)"), {{QStringLiteral("ID"), id}});
    exec(QStringLiteral("update Исполнители set ИспИННКПП=null where ID=(select Исполнитель_ID from Заказы where ID=:ID)"),
         {{QStringLiteral("ID"), id}});
    const QList<QPair<QString, QString>> v = ClientRequestPlaceholders(ctx, ReadClientRequestHead(ctx, id), id, false);
    for (const char* key : {"$КЛИЕНТ_РЕКВИЗИТЫ$", "$ИСП_РЕКВИЗИТЫ$"}) {
        for (const QString& line : crValue(v, QString::fromUtf8(key)).split(u'\n'))
            EXPECT_NE(line.trimmed(), QStringLiteral("ИНН")) << key;
    }
    // With a number the line stays.
    exec(QStringLiteral("update Клиенты set ИННКПП='7701/7702' where ID=(select Клиент_ID from Заказы where ID=:ID)"), {{QStringLiteral("ID"), id}});
    EXPECT_TRUE(crValue(ClientRequestPlaceholders(ctx, ReadClientRequestHead(ctx, id), id, false), QStringLiteral("$КЛИЕНТ_РЕКВИЗИТЫ$"))
                    .split(u'\n')
                    .contains(QStringLiteral("ИНН 7701 КПП 7702")));
}

// Numbers per firm and year of the order's start: one more than the largest
// controlled number; a number another order of the firm and year holds is
// refused; without number control nothing is stored.
TEST_P(ClientRequests, NumbersUniquePerFirmAndYear)
{
    const ClientRequestHead a = ReadClientRequestHead(ctx, orders[0]);
    const ClientRequestHead b = ReadClientRequestHead(ctx, orders[1]);
    const int year = ClientRequestYear(ctx, a);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(NextClientRequestNumber(ctx, 1, year), 1);
    StoreClientRequestNumber(ctx, a, 12, true);
    EXPECT_EQ(storedNumber(orders[0]), 12);
    EXPECT_EQ(NextClientRequestNumber(ctx, 1, year), 13);
    EXPECT_EQ(NextClientRequestNumber(ctx, 1, year + 1), 1);
    EXPECT_EQ(NextClientRequestNumber(ctx, 2, year), 1);
    EXPECT_THROW(StoreClientRequestNumber(ctx, b, 12, true), DocumentError);
    EXPECT_THROW(CheckClientRequestNumber(ctx, b, 12, true), DocumentError);
    EXPECT_EQ(storedNumber(orders[1]), 0);
    StoreClientRequestNumber(ctx, b, -1, true);
    StoreClientRequestNumber(ctx, a, 12, true);  // its own number again
    EXPECT_EQ(storedNumber(orders[1]), -1);
    StoreClientRequestNumber(ctx, b, orders[1], false);
    EXPECT_EQ(storedNumber(orders[1]), -1);
    EXPECT_EQ(NextClientRequestNumber(ctx, 1, year), 13);

    // The names of the files: the number, the shown number, the client's
    // own number in a mail.
    ClientRequestHead h = a;
    h.shownNumber = "А-5";
    h.cltNum = "К-1";
    EXPECT_EQ(ClientRequestFileNumber(h, 15, true, false), "15");
    EXPECT_EQ(ClientRequestFileNumber(h, -1, true, false), QString::number(h.orderId));
    EXPECT_EQ(ClientRequestFileNumber(h, 15, false, false), "А-5");
    EXPECT_EQ(ClientRequestFileNumber(h, 15, true, true), "К-1");
}

TEST_P(ClientRequests, BlankCandidates)
{
    ClientRequestHead h;
    h.client = "Альфа";
    h.firmId = 3;
    EXPECT_EQ(ClientRequestBlanks(h, "Заявка_Клт", true),
              (QStringList{"Клиенты/Альфа/Заявка_Клт_печать.doc", "Клиенты/Альфа/Заявка_Клт.doc", "3/Заявка_Клт_печать.doc",
                           "Заявка_Клт_печать.doc", "3/Заявка_Клт.doc", "Заявка_Клт.doc"}));
    EXPECT_EQ(ClientRequestBlanks(h, "Заявка_Клт", false),
              (QStringList{"Клиенты/Альфа/Заявка_Клт.doc", "3/Заявка_Клт.doc", "Заявка_Клт.doc"}));
    h.multimodal = true;
    EXPECT_EQ(ClientRequestBlanks(h, "Заявка_Клт", true),
              (QStringList{"Клиенты/Альфа/ММ_Заявка_Клт_печать.doc", "Клиенты/Альфа/ММ_Заявка_Клт.doc", "3/ММ_Заявка_Клт_печать.doc",
                           "3/ММ_Заявка_Клт.doc", "ММ_Заявка_Клт_печать.doc", "ММ_Заявка_Клт.doc"}));
    EXPECT_EQ(ClientRequestBlanks(h, "Договор", false), (QStringList{"Клиенты/Альфа/Договор.doc", "3/Договор.doc", "Договор.doc"}));
    h.client.clear();  // no short name: no client folder matches
    EXPECT_TRUE(ClientRequestBlanks(h, "Заявка_Клт", false).first().startsWith("Клиенты/-!-!-!-/"));

    // The blank the build makes, filled and read back.
    const ClientRequestHead real = ReadClientRequestHead(ctx, orders[0]);
    const kv::ClientRequest r = BuildClientRequest(ctx, real, 4, false);
    EXPECT_TRUE(r.blankFile.endsWith("Заявка_Клт.docx")) << r.blankFile.toStdString();
    const office::WordDocument back = office::WordDocument::fromData(r.document.toData());
    EXPECT_FALSE(back.text().contains(u'$')) << back.text().toStdString();
    EXPECT_TRUE(back.text().contains(crValue(ClientRequestPlaceholders(ctx, real, 4, false), "$КЛИЕНТ$")));
}

// The position of a code for the swap's new row: the one there is, else
// one added under its usual name.
TEST_P(ClientRequests, InfoPositionOfACode)
{
    exec(QStringLiteral("delete from ИнфоПозиции where ИнфоКод='$ГП_РЕКВИЗИТЫ$'"));
    const int before = int(scalar(QStringLiteral("select count(*) from ИнфоПозиции")));
    const OrderInfoRow first = InfoPositionRow(ctx.db(), QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    const OrderInfoRow again = InfoPositionRow(ctx.db(), QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    EXPECT_GT(first.positionId, 0);
    EXPECT_EQ(again.positionId, first.positionId);
    EXPECT_EQ(first.code, QStringLiteral("$ГП_РЕКВИЗИТЫ$"));
    EXPECT_EQ(int(scalar(QStringLiteral("select count(*) from ИнфоПозиции"))), before + 1);
    EXPECT_EQ(first.positionName, QStringLiteral("Реквизиты грузополучателя"));

    // A shipper without a consignee's position: swapped and saved, the
    // value is the consignee's in the database.
    OrderRecord r = sample(1);
    r.Expenses.clear();
    r.Files.clear();
    OrderInfoRow go = InfoPositionRow(ctx.db(), QStringLiteral("$ГО$"));
    go.value = QStringLiteral("ООО Альфа");
    r.Info = {go};
    SwapPartyInfo(r.Info, [this](const QString& code) { return std::optional<OrderInfoRow>(InfoPositionRow(ctx.db(), code)); });
    stored(r);
    db::Query q(ctx.db(), QStringLiteral("select ИнфоПозиции.ИнфоКод, Инфо.ПозИнфо from Инфо, ИнфоПозиции where Инфо.Заказ_ID=:ID "
                                         "and ИнфоПозиции.ID=Инфо.Позиция_ID and ИнфоПозиции.ИнфоКод='$ГП$'"));
    q.bind(QStringLiteral("ID"), r.ID).open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.str(QStringLiteral("ПозИнфо")), QStringLiteral("ООО Альфа"));
}

// The client's sum in a foreign currency is worded in it; without the
// currency's language file the request is refused, never worded in roubles.
TEST_P(ClientRequests, AForeignSumIsNotWordedInRoubles)
{
    const int id = orders[0];
    exec(QStringLiteral("update Оплата set ВалютаКлт=100.5, Валюта_ID=2 where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}});
    const ClientRequestHead h = ReadClientRequestHead(ctx, id);
    EXPECT_EQ(crValue(ClientRequestPlaceholders(ctx, h, id, false), QStringLiteral("$ПРОПИСЬЮ$")),
              QStringLiteral("Сто долларов США, 50 центов"));
    for (const char* file : {"Нет.lng", "", "../Dollar.lng"}) {
        exec(QStringLiteral("update Валюты set Язык=:L where ID=2"), {{QStringLiteral("L"), QString::fromUtf8(file)}});
        try {
            const QString words = crValue(ClientRequestPlaceholders(ctx, h, id, false), QStringLiteral("$ПРОПИСЬЮ$"));
            ADD_FAILURE() << file << ": worded as " << words.toStdString();
        } catch (const DocumentError& e) {
            EXPECT_TRUE(e.html().contains("файл суммы прописью")) << file << ": " << e.html().toStdString();
        }
    }
}

// The request between own firms: an inter-firm sum without words is told,
// never written as the words of zero.
TEST_P(ClientRequests, RequestBetweenFirmsRefusesASumWithoutWords)
{
    exec(QStringLiteral("update Заказы set ФирмаИсп_ID=1 where ID=:ID"), {{QStringLiteral("ID"), orders[0]}});
    exec(QStringLiteral("update Оплата set SubSum=:S where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(-100))}, {QStringLiteral("ID"), orders[0]}});
    EXPECT_THROW(SubFirmPlaceholders(ctx, orders[0]), DocumentError);
    exec(QStringLiteral("update Оплата set SubSum=:S where Заказ_ID=:ID"),
         {{QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(150000))}, {QStringLiteral("ID"), orders[0]}});
    EXPECT_TRUE(crValue(SubFirmPlaceholders(ctx, orders[0]), QStringLiteral("$СУММА$")).startsWith(QStringLiteral("1500 (")));
}

// "Заявка Клиента" over two chosen orders: numbered 1 and 2, shown, stored,
// logged; "Заявка Клт @": the PDF of each in the composer, addressed and
// titled; "Печатать" with the client's box.
TEST_P(ClientRequests, IssuedFromTheJournalToTheComposer)
{
    converter(true);
    ctx.options().system.EnableOrderNumberControl = true;
    ctx.options().system.AutoSaveOrderDoc = true;
    openJournalWithOrders(true);
    QStringList offered;
    QList<QStringList> composed;
    QStringList helpOpened;
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d)) {
            // F1 in the number dialog opens its help page (taken back out of
            // the opened files counted below).
            if (helpOpened.isEmpty()) {
                const QString host = std::exchange(ctx.env().Settings.serviceHost, QStringLiteral("help.example"));
                const qsizetype before = opener->opened.size();
                QTest::keyClick(c, Qt::Key_F1);
                helpOpened = opener->opened.mid(before);
                opener->opened.resize(before);
                ctx.env().Settings.serviceHost = host;
            }
            offered << c->OKBtn->text() + u' ' + (c->WithoutNumber->isChecked() ? QStringLiteral("-") : c->OrderNum->text());
            c->OKBtn->click();
        } else if (auto* p = qobject_cast<TPrintConfirmForm*>(d)) {
            // "Печать заявок": the client's box is offered.
            EXPECT_TRUE(p->CLT->isVisibleTo(p));
            p->CLT->setChecked(true);
            p->WRK->setChecked(false);
            p->OKBtn->click();
        } else if (auto* m = qobject_cast<TOrderToWordForm*>(d)) {
            EXPECT_EQ(m->AttachmentList->count(), 1);
            composed << (QStringList{m->Subj, m->SendInfo, QString::number(m->Order_ID), QString::number(m->SendType)} + m->FileList);
            m->CancelBtn->click();
        } else {
            d->reject();
        }
    });
    desk->Command(cmd::CLT_OrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_EQ(offered, (QStringList{"Сформировать 1", "Сформировать 2"}));
    EXPECT_EQ(helpOpened, QStringList{QStringLiteral("https://help.example/help/parametry_sistemy.html")});
    ASSERT_EQ(opener->opened.size(), 2) << dialogs.lastText().toStdString();
    // Two requests shown leave the windows as they lie.
    EXPECT_EQ(opener->activated, 0);
    const QList<qint64> chosen = journal->Grid->SelectedIDs();
    for (int i = 0; i < 2; ++i) {
        const office::WordDocument doc = office::WordDocument::open(opener->opened[i]);
        EXPECT_TRUE(doc.text().contains(QStringLiteral("№ %1").arg(i + 1))) << doc.text().toStdString();
        EXPECT_EQ(doc.tableCount(), 1);
        EXPECT_EQ(storedNumber(int(chosen[i])), i + 1);
        EXPECT_TRUE(QFile::exists(ctx.env().WorkDir + QStringLiteral("Архив Заявок Клт/Заявка %1.docx").arg(i + 1)));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие like :A"),
                         {{QStringLiteral("A"), QStringLiteral("Формирование заявки от клиента № %")}}),
                  2);
    }

    // One order chosen: its request, shown, comes to the front.
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    ASSERT_EQ(journal->Grid->SelectedIDs().size(), 1);
    offered.clear();
    desk->Command(cmd::CLT_OrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_EQ(offered, (QStringList{"Продолжить 1"}));
    ASSERT_EQ(opener->opened.size(), 3) << dialogs.lastText().toStdString();
    EXPECT_EQ(opener->activated, 1);
    journal->Grid->selectAll();
    ASSERT_EQ(journal->Grid->SelectedIDs(), chosen);

    // "Заявка Клт @": the composer with the PDF of each.
    offered.clear();
    desk->Command(cmd::CLT_SendOrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_EQ(offered, (QStringList{"Продолжить 1", "Продолжить 2"}));
    ASSERT_EQ(composed.size(), 2) << dialogs.lastText().toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(composed[i].value(0), QStringLiteral("Заявка № %1").arg(i + 1));
        EXPECT_EQ(composed[i].value(1), QStringLiteral("Заявка Клт № %1").arg(i + 1));
        EXPECT_EQ(composed[i].value(2), QString::number(chosen[i]));
        EXPECT_EQ(composed[i].value(3), "1");
        ASSERT_EQ(composed[i].size(), 5);
        EXPECT_EQ(QFileInfo(composed[i][4]).fileName(), QStringLiteral("Заявка %1.pdf").arg(i + 1));
        EXPECT_TRUE(QFileInfo(composed[i][4]).absolutePath().endsWith(QStringLiteral("/Заявки_Клт")));
        EXPECT_TRUE(QFile::exists(composed[i][4]));
    }

    // "Печатать" with the client's box: printed, the numbers kept.
    offered.clear();
    opener->opened.clear();
    desk->Command(cmd::OrderPrintBtn)->trigger();
    crSettle();
    EXPECT_EQ(offered, (QStringList{"Продолжить 1", "Продолжить 2"}));
    EXPECT_EQ(printer->jobs, (QStringList{"Заявка 1.pdf|1|Заявка 1", "Заявка 2.pdf|1|Заявка 2"}));
    EXPECT_TRUE(opener->opened.isEmpty());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(storedNumber(int(chosen[i])), i + 1);
}

// "Печатать" with both boxes prints the client's and the performer's
// requests of the orders it counted, though the journal's choice changes
// while the run goes on (a click on the journal between two requests).
TEST_P(ClientRequests, PrintingBothRequestsKeepsToTheOrdersCounted)
{
    converter(true);
    ctx.options().system.EnableOrderNumberControl = true;
    openJournalWithOrders();
    const QList<qint64> chosen = journal->Grid->SelectedIDs();
    ASSERT_EQ(chosen.size(), 2);
    QString counted;
    bool clicked = false;
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* p = qobject_cast<TPrintConfirmForm*>(d)) {
            counted = p->OrderCountLabel->text();
            p->CLT->setChecked(true);
            p->WRK->setChecked(true);
            p->OKBtn->click();
        } else if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d)) {
            if (!std::exchange(clicked, true)) {
                journal->Grid->clearSelection();
                journal->Grid->selectRow(1);
            }
            c->OKBtn->click();
        } else {
            d->reject();
        }
    });
    desk->Command(cmd::OrderPrintBtn)->trigger();
    crSettle();
    EXPECT_EQ(counted, QStringLiteral("Количество заказов:  2"));
    EXPECT_TRUE(clicked);
    ASSERT_EQ(printer->jobs.size(), 4) << printer->jobs.join(u'\n').toStdString() << dialogs.lastText().toStdString();
    for (const qint64 id : chosen) {
        EXPECT_GT(storedNumber(int(id)), 0) << id;
        EXPECT_GT(scalar(QStringLiteral("select НомерЗаявки_Исп from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 0) << id;
    }
}

// A converter that makes no PDF: the Word file of the same name goes to the
// composer and the user is told. A save that fails: told, no composer, no
// number stored.
TEST_P(ClientRequests, FailingConverterAndFailingSave)
{
    converter(false);
    ctx.options().system.EnableOrderNumberControl = true;
    openJournalWithOrders();
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    QList<RequestMail> mails;
    SetRequestMailer(desk->Host(), [&mails](const RequestMail& m) { mails << m; });
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d))
            c->OKBtn->click();
        else
            d->reject();
    });
    desk->Command(cmd::CLT_SendOrderPrintFormBtn)->trigger();
    crSettle();
    ASSERT_EQ(mails.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(QFileInfo(mails[0].file).fileName(), QStringLiteral("Заявка 1.docx"));
    EXPECT_TRUE(QFile::exists(mails[0].file));
    EXPECT_GT(mails[0].clientId, 0);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("не удалось сохранить в PDF")));
    const int id = int(journal->Grid->SelectedIDs().value(0));
    EXPECT_EQ(storedNumber(id), 1);

    // The folder for the mail cannot be made: told, nothing mailed, the
    // number of the other order not stored.
    exec(QStringLiteral("update Заказы set НомерЗаявки=0"));
    QDir(ctx.env().WorkDir + QStringLiteral("Заявки_Клт")).removeRecursively();
    QFile block(ctx.env().WorkDir + QStringLiteral("Заявки_Клт"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    mails.clear();
    desk->Command(cmd::CLT_SendOrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_TRUE(mails.isEmpty());
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    EXPECT_EQ(storedNumber(id), 0);

    // Refused: an unchecked driver under "Клт"; nothing chosen; no right.
    ctx.options().system.EnableCheckWorkers = true;
    ctx.options().system.CheckWorkerMode = 1;
    exec(QStringLiteral("update Исполнители set Verified=:Y"), {{QStringLiteral("Y"), yes()}});
    exec(QStringLiteral("update Водители set Verified=:N"), {{QStringLiteral("N"), no()}});
    desk->Command(cmd::CLT_OrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("водитель не проверен")));
    ctx.options().system.CheckWorkerMode = 2;  // the performer's only: the client's request goes on
    ctx.rights().ACCESS_ORDER_PRINT = false;
    CLT_OrderPrintFormBtnClick(*desk, RequestOutput::Show, false);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ограничение доступа"));
    ctx.rights().ACCESS_ORDER_PRINT = true;
    journal->Grid->clearSelection();
    journal->Grid->setCurrentIndex({});
    desk->Command(cmd::CLT_OrderPrintFormBtn)->trigger();
    crSettle();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Заявка от Клиента"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("указать заказ")));
}

// Two workstations give out one number at once: the other one stores it
// for another order of the firm while this one's request is being shown or
// printed. The number is this order's before its request is shown or
// printed, so the other is refused, and no request on the screen or on
// paper bears a number another order holds.
TEST_P(ClientRequests, TheNumberIsTheOrdersBeforeItsRequestIsShownOrPrinted)
{
    converter(true);
    ctx.options().system.EnableOrderNumberControl = true;
    auto hooked = std::make_shared<CrOpener>();
    ctx.setOpener(hooked);
    openJournalWithOrders();
    journal->Grid->clearSelection();
    journal->Grid->selectRow(0);
    const int mine = int(journal->Grid->SelectedIDs().value(0));
    ASSERT_GT(mine, 0);
    const int theirs = mine == orders[0] ? orders[1] : orders[0];
    const ClientRequestHead other = ReadClientRequestHead(ctx, theirs);
    QStringList refused;
    const auto otherTakesOne = [&] {
        test::Contender workstation(tdb(), [&](AppContext& c) { StoreClientRequestNumber(c, other, 1, true); });
        try {
            workstation.finish();
        } catch (const DocumentError& e) {
            refused << e.html();
        }
    };
    test::ModalAnswerer answerer([&](QDialog* d) {
        if (auto* c = qobject_cast<TPrintOrderConfirmForm*>(d))
            c->OKBtn->click();
        else
            d->reject();
    });

    hooked->onOpen = otherTakesOne;
    desk->Command(cmd::CLT_OrderPrintFormBtn)->trigger();
    crSettle();
    ASSERT_EQ(hooked->opened.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(storedNumber(mine), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(storedNumber(theirs), 0);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("уже выдан заказу %1").arg(mine))) << refused[0].toStdString();
    hooked->onOpen = nullptr;

    // Printed ("Печатать" with the client's box).
    exec(QStringLiteral("update Заказы set НомерЗаявки=0"));
    refused.clear();
    printer->onPrint = otherTakesOne;
    CLT_OrderPrintFormBtnClick(*desk, RequestOutput::Print, false, {mine});
    crSettle();
    ASSERT_EQ(printer->jobs.size(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(storedNumber(mine), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(storedNumber(theirs), 0);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("уже выдан заказу %1").arg(mine))) << refused[0].toStdString();
    printer->onPrint = nullptr;
}
