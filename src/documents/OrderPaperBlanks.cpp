/*
 * Draws the blank forms for an order's small papers in code and lists them for the build. Four are
 * Word texts typed paragraph by paragraph through one helper, and the fifth is an Excel sheet
 * drawn as a grid of merged boxes. The Word forms carry $…$ marks where values belong, while the
 * sheet leaves boxes empty at fixed cells. OrderPaperBlanks ties each file name to the function
 * that draws it and to the marks or cells it declares, so a change to a form's marks or box
 * positions has to be matched in that list.
 */
#include "documents/OrderPaperBlanks.h"

#include "documents/BlankDrawing.h"
#include "documents/TripPapers.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"

namespace kv {

namespace {

using office::HAlign;
using office::Run;
using office::WordDocument;

using blank::times;

// Holds one new document and adds paragraphs to its end, so the order of the para calls in a form
// is the order of lines on paper. Each form makes its own Typist and gives the finished document
// away at the end.
struct Typist {
    WordDocument doc = WordDocument::create();
    // Called with text alone it gives an ordinary line: 11 pt, not bold, with no alignment set.
    // Titles and captions pass their own size, weight and side.
    void para(const QString& text, double pt = 11, bool bold = false, std::optional<HAlign> align = {})
    {
        // The whole text goes in as a single run, so a $…$ mark stays in one piece and in one
        // font. The 4 pt after each paragraph is the only spacing the forms set; they add no empty
        // paragraphs.
        doc.appendParagraph(QList<Run>{{text, times(pt, bold)}}, {.align = align, .spaceAfterPt = 4});
    }
};

// The order sending an employee on a business trip (form T-9).
WordDocument tripOrder()
{
    Typist t;
    t.para(QStringLiteral("Унифицированная форма № Т-9"), 8, false, HAlign::Right);
    t.para(QStringLiteral("Код по ОКПО $ОКПО$"), 9, false, HAlign::Right);
    t.para(QStringLiteral("$ФИРМА$"), 11, true, HAlign::Center);
    t.para(QStringLiteral("наименование организации"), 7, false, HAlign::Center);
    t.para(QStringLiteral("ПРИКАЗ (распоряжение) № $НОМЕР$ от $ДАТА$"), 13, true, HAlign::Center);
    t.para(QStringLiteral("о направлении работника в командировку"), 11, true, HAlign::Center);
    t.para(QStringLiteral("Направить в командировку: $РАБОТНИК$"));
    t.para(QStringLiteral("Место назначения: $КУДА$"));
    // The length and both dates are separate marks; nothing here derives the day count from the
    // dates, so the three values have to agree when they are put in.
    t.para(QStringLiteral("Сроком на $ДН$ календарных дней, с $НАЧАЛО$ по $ОКОНЧАНИЕ$"));
    t.para(QStringLiteral("Цель: доставка груза по заказу"));
    t.para(QStringLiteral("Командировка за счет средств организации"));
    t.para(QStringLiteral("Руководитель организации _______________ /_______________/"));
    // Underscores and "20__" are plain text to be completed by hand on paper; only the $…$ names
    // are marks.
    t.para(QStringLiteral("С приказом (распоряжением) работник ознакомлен _______________ «___» __________ 20__ г."));
    // The document is a member of t, not a local variable itself, so the language would not move
    // it out by itself; the explicit move avoids asking for a copy.
    return std::move(t.doc);
}

// The employee's trip certificate (form T-10).
WordDocument tripCertificate()
{
    Typist t;
    // The certificate uses the same nine marks as the trip order above, which lets both share one
    // list in OrderPaperBlanks.
    t.para(QStringLiteral("Унифицированная форма № Т-10"), 8, false, HAlign::Right);
    t.para(QStringLiteral("Код по ОКПО $ОКПО$"), 9, false, HAlign::Right);
    t.para(QStringLiteral("$ФИРМА$"), 11, true, HAlign::Center);
    t.para(QStringLiteral("наименование организации"), 7, false, HAlign::Center);
    t.para(QStringLiteral("КОМАНДИРОВОЧНОЕ УДОСТОВЕРЕНИЕ № $НОМЕР$ от $ДАТА$"), 13, true, HAlign::Center);
    t.para(QStringLiteral("Работник: $РАБОТНИК$"));
    t.para(QStringLiteral("направляется в: $КУДА$"));
    t.para(QStringLiteral("Срок командировки $ДН$ календарных дней, с $НАЧАЛО$ по $ОКОНЧАНИЕ$"));
    t.para(QStringLiteral("Цель: доставка груза по заказу"));
    t.para(QStringLiteral("Руководитель организации _______________ /_______________/"));
    t.para(QStringLiteral("М.П."));
    t.para(QStringLiteral("Отметки о выбытии и прибытии"), 11, true, HAlign::Center);
    // The departure and arrival lines hold no marks, as they are completed by hand during the
    // trip; the same line is typed twice to give room for two entries.
    t.para(QStringLiteral("Выбыл из ________________  «___» __________ 20__ г.  Прибыл в ________________  «___» __________ 20__ г."));
    t.para(QStringLiteral("Выбыл из ________________  «___» __________ 20__ г.  Прибыл в ________________  «___» __________ 20__ г."));
    return std::move(t.doc);
}

// The client's instruction to the forwarder.
WordDocument forwardingInstruction()
{
    Typist t;
    // Number and date are marks in the title itself, so they take its 13 pt bold.
    t.para(QStringLiteral("ПОРУЧЕНИЕ ЭКСПЕДИТОРУ № $НОМЕР$ от $ДАТА$"), 13, true, HAlign::Center);
    t.para(QStringLiteral("Клиент: $КЛИЕНТ$, $КЛИЕНТ_АДРЕС$"));
    t.para(QStringLiteral("Экспедитор: $ЭКСПЕДИТОР$, $ЭКСПЕДИТОР_АДРЕС$"));
    t.para(QStringLiteral("Грузоотправитель: $ГО$, $ГО_АДРЕС$"));
    t.para(QStringLiteral("Грузополучатель: $ГП$, $ГП_АДРЕС$"));
    t.para(QStringLiteral("Место погрузки: $ПОГРУЗКА$; дата погрузки: $ДАТА_ПОГРУЗКИ$; способ загрузки: $ТИП_ЗАГРУЗКИ$"));
    t.para(QStringLiteral("Место выгрузки: $РАЗГРУЗКА$; дата выгрузки: $ДАТА_РАЗГРУЗКИ$; способ выгрузки: $ТИП_ВЫГРУЗКИ$"));
    t.para(QStringLiteral("Груз: $ГРУЗ$; мест: $МЕСТ$; вес: $ВЕС$; объем: $ОБМ$; размеры: $РАЗМЕР$"));
    t.para(QStringLiteral("Объявленная стоимость груза: $СУММА$"));
    t.para(QStringLiteral("Особые условия: $УСЛОВИЯ$"));
    t.para(QStringLiteral("Примечания: $ЗАМЕТКИ$"));
    t.para(QStringLiteral("Тип транспортного средства: $ТИП$; транспортное средство: $НОМЕР_ТС$"));
    t.para(QStringLiteral("Водитель: $ВОДИТЕЛЬ$, тел. $ВОДИТЕЛЬ_ТЕЛ$; паспорт: $ПАСПОРТ$"));
    // The client's name is left to be written by hand, while the forwarder's signatory comes from
    // a mark.
    t.para(QStringLiteral("Клиент _______________ /_______________/          Экспедитор _______________ / $ПОДПИСАНТ$ /"));
    return std::move(t.doc);
}

// The forwarder's receipt by form.
WordDocument forwardingReceipt()
{
    Typist t;
    t.para(QStringLiteral("ЭКСПЕДИТОРСКАЯ РАСПИСКА № $НОМЕР$ от $ДАТА$"), 13, true, HAlign::Center);
    t.para(QStringLiteral("Экспедитор: $ЭКСПЕДИТОР$, $ЭКСПЕДИТОР_АДРЕС$"));
    t.para(QStringLiteral("Клиент: $КЛИЕНТ$, $КЛИЕНТ_АДРЕС$"));
    t.para(QStringLiteral("Грузоотправитель: $ГО$, $ГО_АДРЕС$"));
    // The cargo marks are spelled as in the instruction, so one set of values suits both papers.
    t.para(QStringLiteral("Экспедитор принял к перевозке груз: мест: $МЕСТ$; вес: $ВЕС$; объем: $ОБМ$; размеры: $РАЗМЕР$"));
    t.para(QStringLiteral("Объявленная стоимость груза: $СУММА$"));
    t.para(QStringLiteral("Особые условия: $УСЛОВИЯ$"));
    t.para(QStringLiteral("Примечания: $ЗАМЕТКИ$"));
    t.para(QStringLiteral("Груз принял: Экспедитор _______________ / $ПОДПИСАНТ$ /"));
    t.para(QStringLiteral("Груз сдал: Клиент _______________ /_______________/"));
    return std::move(t.doc);
}

// The service job (form T-10а): a grid of narrow columns as the form is
// drawn, the cells the program fills merged into boxes.
office::Workbook serviceJob()
{
    using blank::area;
    using blank::arial;
    using blank::box;
    namespace c = servicejob;
    // Boxes are given as first row, first column, last row, last column. For example, area(8, 103,
    // 8, 121) is row 8 over 19 narrow columns, or 19 × 0.9 = 17.1 width units.
    office::Workbook wb = office::Workbook::create(QStringLiteral("Задание"), arial(8));
    office::Sheet& s = wb.sheet(1);
    // 160 is the last column that a box below reaches; a box drawn further right would need this
    // limit raised, or its columns would keep the default width.
    for (int col = 1; col <= 160; ++col)
        s.setColumnWidth(col, 0.9);
    box(s, area(1, 120, 1, 160), QStringLiteral("Унифицированная форма № Т-10а"), arial(7), HAlign::Right);
    // Boxes with {} for text are the ones to be filled. There are twelve in this sheet, as many as
    // the servicejob cells listed in OrderPaperBlanks, so moving one means checking its constant
    // there.
    box(s, area(4, 1, 4, 130), {}, arial(9, true), HAlign::Center);
    box(s, area(5, 1, 5, 130), QStringLiteral("наименование организации"), arial(6), HAlign::Center);
    box(s, area(3, 149, 3, 160), QStringLiteral("Код по ОКПО"), arial(7), HAlign::Center);
    box(s, area(4, 149, 4, 160), {}, arial(8), HAlign::Center);
    box(s, area(7, 103, 7, 121), QStringLiteral("Номер документа"), arial(7), HAlign::Center);
    box(s, area(7, 122, 7, 140), QStringLiteral("Дата составления"), arial(7), HAlign::Center);
    box(s, area(8, 20, 8, 100), QStringLiteral("СЛУЖЕБНОЕ ЗАДАНИЕ для направления в командировку и отчет о его выполнении"),
        arial(10, true), HAlign::Right);
    box(s, area(8, 103, 8, 121), {}, arial(9, true), HAlign::Center);
    box(s, area(8, 122, 8, 140), {}, arial(9, true), HAlign::Center);
    box(s, area(11, 1, 11, 100), {}, arial(9, true), HAlign::Left);
    box(s, area(12, 1, 12, 100), QStringLiteral("фамилия, имя, отчество"), arial(6), HAlign::Center);
    // The small table has its headings in rows 16 and 17 and its values in row 18. "Дата" covers
    // columns 85 to 106 in row 16 only, leaving row 17 to be split into the start (85–95) and the
    // end (96–106); the other headings take both rows.
    box(s, area(16, 47, 17, 84), QStringLiteral("Место назначения"), arial(7), HAlign::Center, office::VAlign::Center, true);
    box(s, area(16, 85, 16, 106), QStringLiteral("Дата"), arial(7), HAlign::Center);
    box(s, area(17, 85, 17, 95), QStringLiteral("начала"), arial(7), HAlign::Center);
    box(s, area(17, 96, 17, 106), QStringLiteral("окончания"), arial(7), HAlign::Center);
    box(s, area(16, 107, 17, 118), QStringLiteral("Срок, календарных дней"), arial(7), HAlign::Center, office::VAlign::Center, true);
    box(s, area(18, 47, 18, 84), {}, arial(8), HAlign::Left, office::VAlign::Center, true);
    box(s, area(18, 85, 18, 95), {}, arial(8), HAlign::Center);
    box(s, area(18, 96, 18, 106), {}, arial(8), HAlign::Center);
    box(s, area(18, 107, 18, 118), {}, arial(8), HAlign::Center);
    // One call frames headings and values together, so its range has to follow the outer edges of
    // the boxes above: rows 16 to 18, columns 47 to 118.
    s.range(area(16, 47, 18, 118)).setBorders(office::AllEdges);
    s.setRowHeight(18, 36);
    box(s, area(30, 1, 30, 62), QStringLiteral("Руководитель структурного подразделения"), arial(7));
    box(s, area(30, 64, 30, 110), {}, arial(8), HAlign::Center);
    box(s, area(35, 1, 35, 62), QStringLiteral("Руководитель организации"), arial(7));
    box(s, area(35, 64, 35, 110), {}, arial(8), HAlign::Center);
    box(s, area(35, 120, 35, 147), QStringLiteral("Заключение о выполнении:"), arial(7));
    box(s, area(35, 148, 35, 160), {}, arial(8), HAlign::Center);
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 0);
    s.setPageSetup(page);
    return wb;
}

}  // namespace

QList<office::BlankSource> OrderPaperBlanks()
{
    // Shared by the trip order and the certificate; a mark added to only one of those forms would
    // need a list of its own.
    const QStringList trip = {QStringLiteral("$ФИРМА$"), QStringLiteral("$ОКПО$"),   QStringLiteral("$ДАТА$"),   QStringLiteral("$НОМЕР$"),
                              QStringLiteral("$РАБОТНИК$"), QStringLiteral("$КУДА$"), QStringLiteral("$ДН$"), QStringLiteral("$НАЧАЛО$"),
                              QStringLiteral("$ОКОНЧАНИЕ$")};
    // Not every mark of the receipt is listed: $ВЕС$ and $УСЛОВИЯ$, for instance, stand in its
    // text but not here.
    const QStringList receipt = {QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$"), QStringLiteral("$ГО$"),  QStringLiteral("$ГО_АДРЕС$"),
                                 QStringLiteral("$КЛИЕНТ$"), QStringLiteral("$ЭКСПЕДИТОР$"), QStringLiteral("$ПОДПИСАНТ$"),
                                 QStringLiteral("$МЕСТ$"), QStringLiteral("$СУММА$"), QStringLiteral("$ЗАМЕТКИ$")};
    // Starts from the receipt's ten marks and adds seven of its own. A mark added to the receipt's
    // list therefore lands in the instruction's as well and has to exist in both texts.
    QStringList instruction = receipt;
    instruction << QStringLiteral("$ГП$") << QStringLiteral("$ГП_АДРЕС$") << QStringLiteral("$ПОГРУЗКА$") << QStringLiteral("$ТИП$")
                << QStringLiteral("$НОМЕР_ТС$") << QStringLiteral("$ВОДИТЕЛЬ$") << QStringLiteral("$ПАСПОРТ$");
    office::BlankSource job;
    job.path = QStringLiteral("СлужебноеЗаданиеКУ.xlsx");
    // The function itself is stored, not its result, so listing the blanks draws nothing; the Word
    // forms below are handed over the same way.
    job.workbook = serviceJob;
    namespace c = servicejob;
    // The sheet has no $…$ marks, so its fillable places are declared by position instead, all on
    // sheet 1, the only one serviceJob draws on.
    for (const office::Cell cell : {c::Firm, c::Okpo, c::Number, c::Date, c::Worker, c::Where, c::Start, c::End, c::Days, c::Head,
                                    c::Signer, c::Signer2})
        job.cells << office::BlankCell{1, cell, QString()};
    return {
        {.path = QStringLiteral("ПриказКУ.docx"), .document = tripOrder, .placeholders = trip},
        {.path = QStringLiteral("БланкКУ.docx"), .document = tripCertificate, .placeholders = trip},
        job,
        {.path = QStringLiteral("Поручение.docx"), .document = forwardingInstruction, .placeholders = instruction},
        {.path = QStringLiteral("Расписка.docx"), .document = forwardingReceipt, .placeholders = receipt},
    };
}

}  // namespace kv
