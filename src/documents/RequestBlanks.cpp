/*
 * Builds the Word blanks of the order requests in code, as paragraphs of fixed text mixed with
 * $KEY$ placeholders that are filled later. Three builders, for the subcontractor, the performer
 * and the client, each make a new document, so nothing is shared between blanks. RequestBlanks
 * ties each file name to a builder, through a lambda that runs only when the document is wanted,
 * and to a list of keys found in that text. The keys are a contract with the code that puts the
 * values: RequestOrderTexts.cpp spells many of them letter for letter, so a key has to be renamed
 * in both places.
 */
#include "documents/RequestBlanks.h"

#include "documents/BlankDrawing.h"
#include "platform/office/WordDocument.h"

namespace kv {

namespace {

using office::Run;
using office::WordDocument;

using blank::times;

// The subcontractor's request, where our firm is the customer ("Заказчик"). It keeps place, date
// and time of loading in one paragraph, while the other two builders give the address a paragraph
// of its own.
WordDocument subRequest(bool stamped)
{
    WordDocument doc = WordDocument::create();
    // Appends one paragraph of one or more runs with 4 pt after it; without an alignment the
    // optional stays empty and none is set. In the calls the outer braces make the list of runs
    // and the inner ones a single run, its text and its font. It holds doc by reference, so it
    // must not outlive this function.
    auto para = [&doc](std::initializer_list<Run> runs, std::optional<office::HAlign> align = {}) {
        doc.appendParagraph(QList<Run>(runs), {.align = align, .spaceAfterPt = 4});
    };
    // No "№" is written before the number, since PutRequestNumber puts the sign into the value.
    // The title is a key too, because PutRequestContract chooses between "ЗАЯВКА" and
    // "ДОГОВОР-ЗАЯВКА".
    para({{QStringLiteral("$ЗАГОЛОВОК$ $НОМЕР$"), times(14, true)}}, office::HAlign::Center);
    para({{QStringLiteral("на перевозку груза от $ДАТА$"), times(11)}}, office::HAlign::Center);
    // "в лице" and "на основании" touch their keys on purpose: PutRequestFirm starts both values
    // with a space. A space added here would show up double.
    para({{QStringLiteral("Заказчик: $ФИРМА$, в лице$ФИРМА_ВЛИЦЕ$, действующего на основании$ФИРМА_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Исполнитель: $ИСПОЛНИТЕЛЬ$, в лице$ИСП_ВЛИЦЕ$, действующего на основании$ИСП_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Клиент: $КЛИЕНТ$. Менеджер: $МЕНЕДЖЕР$"), times(11)}});
    para({{QStringLiteral("Погрузка: $ДАТА_ПОГРУЗКИ$ $ВРЕМЯ_ПОГРУЗКИ$, $ПОГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Грузоотправитель: $ГО$, $ГО_АДРЕС$; контакт: $ПОГРУЗКА_ЛИЦО$, $ПОГРУЗКА_ТЕЛ$"), times(11)}});
    para({{QStringLiteral("Разгрузка: $ДАТА_РАЗГРУЗКИ$ $ВРЕМЯ_РАЗГРУЗКИ$, $РАЗГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Грузополучатель: $ГП$, $ГП_АДРЕС$; контакт: $РАЗГРУЗКА_ЛИЦО$, $РАЗГРУЗКА_ТЕЛ$"), times(11)}});
    para({{QStringLiteral("Груз: $ГРУЗ$; мест: $МЕСТ$; вес: $ВЕС$; объем: $КУБ$; упаковка: $КОМПЛЕКТ$"), times(11)}});
    para({{QStringLiteral("Условия: $УСЛОВИЯ$; загрузка: $ТИП_ЗАГРУЗКИ$; выгрузка: $ТИП_ВЫГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("Транспорт: $ТРАНСПОРТ$"), times(11)}});
    para({{QStringLiteral("Водитель: $ВОДИТЕЛЬ$; паспорт: $ПАСПОРТ$; ВУ: $ВУ$"), times(11)}});
    para({{QStringLiteral("Стоимость перевозки: $СУММА$"), times(11, true)}});
    para({{QStringLiteral("Порядок расчета: $РАСЧЕТ$"), times(11)}});
    para({{QStringLiteral("Комментарий: $КОММЕНТАРИЙ$"), times(11)}});
    para({{QStringLiteral("Реквизиты сторон"), times(12, true)}}, office::HAlign::Center);
    para({{QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("$ТК_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("Заказчик _________________ / $ФИРМА_ПОДПИСЬ$ /          Исполнитель _________________ / $ИСП_ПОДПИСЬ$ /"),
           times(11)}});
    // The two variants differ in this last paragraph alone, so a change to the text above reaches
    // both files.
    if (stamped)
        para({{QStringLiteral("М.П."), times(11)}});
    return doc;
}

// The performer's request of an order (also the request between own firms);
// the multimodal one lists the drivers of every vehicle.
WordDocument workerRequest(bool multimodal = false)
{
    // Our firm is the customer here as well. The multimodal variant is the same text with five
    // numbered lines put in after the driver, so the two files cannot drift apart.
    WordDocument doc = WordDocument::create();
    auto para = [&doc](std::initializer_list<Run> runs, std::optional<office::HAlign> align = {}) {
        doc.appendParagraph(QList<Run>(runs), {.align = align, .spaceAfterPt = 4});
    };
    // The title is fixed text here, unlike in the other two requests, so the choice made by
    // PutRequestContract does not show in this blank.
    para({{QStringLiteral("ЗАЯВКА $НОМЕР$ от $ДАТА$"), times(14, true)}}, office::HAlign::Center);
    para({{QStringLiteral("Заказчик: $ФИРМА$, в лице$ФИРМА_ВЛИЦЕ$, действующего на основании$ФИРМА_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Исполнитель: $ИСПОЛНИТЕЛЬ$, в лице$ИСП_ВЛИЦЕ$, действующего на основании$ИСП_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Клиент: $КЛИЕНТ$"), times(11)}});
    para({{QStringLiteral("Маршрут: $_ОТКУДА_$ — $_КУДА_$"), times(11, true)}});
    para({{QStringLiteral("$МАРШРУТ$"), times(10)}});
    para({{QStringLiteral("Погрузка: $ДАТА_ПОГРУЗКИ$ $ВРЕМЯ_ПОГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("$ПОГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Контакт: $ПОГРУЗКА_ЛИЦО$, $ПОГРУЗКА_ТЕЛ$"), times(11)}});
    para({{QStringLiteral("Разгрузка: $ДАТА_РАЗГРУЗКИ$ $ВРЕМЯ_РАЗГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("$РАЗГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Контакт: $РАЗГРУЗКА_ЛИЦО$, $РАЗГРУЗКА_ТЕЛ$"), times(11)}});
    para({{QStringLiteral("Груз: $ГРУЗ$; мест: $МЕСТ$; вес: $ВЕС$; объем: $КУБ$; упаковка: $КОМПЛЕКТ$"), times(11)}});
    para({{QStringLiteral("Условия: $УСЛОВИЯ$; загрузка: $ТИП_ЗАГРУЗКИ$; выгрузка: $ТИП_ВЫГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("Тип ТС: $ТИП$; габариты: $ГАБАРИТЫ$; пробег: $КМ$"), times(11)}});
    // $НОМЕР_ТС$ carries the trailer after the vehicle when there is one; $ТРАНСПОРТ$, used in the
    // subcontractor's request, is the vehicle alone.
    para({{QStringLiteral("Транспорт: $НОМЕР_ТС$"), times(11)}});
    para({{QStringLiteral("Водитель: $ВОДИТЕЛЬ$; паспорт: $ПАСПОРТ$; ВУ: $ВУ$ $ВУ_КАТ$"), times(11)}});
    if (multimodal) {
        // arg replaces every %1 of the text at once, so n = 2 gives "2. $ВОДИТЕЛЬ_2$, тел.
        // $ТЕЛ_2$" and so on. Five lines match PutRequestSlots, which pads its list to five, so an
        // unused line still finds its (empty) values. Raise both numbers together, or the added
        // lines keep their raw keys.
        for (int n = 1; n <= 5; ++n)
            para({{QStringLiteral("%1. $ВОДИТЕЛЬ_%1$, тел. $ТЕЛ_%1$; $МАРКА_%1$ $НОМЕР_%1$; паспорт: $ПАСПОРТ_%1$; участок: $МАРШРУТ_%1$")
                       .arg(n),
                   times(10)}});
    }
    para({{QStringLiteral("Тариф: $ИСП_ТАРИФ$; время: $ВРЕМЯ$"), times(11)}});
    para({{QStringLiteral("Стоимость: $СУММА$"), times(11, true)}});
    para({{QStringLiteral("Порядок расчета: $РАСЧЕТ$ $УСЛ_ОПЛ$"), times(11)}});
    para({{QStringLiteral("Комментарий: $КОММЕНТАРИЙ$"), times(11)}});
    para({{QStringLiteral("Менеджер: $МЕНЕДЖЕР$, $КОНТАКТЫ$, $МЕНЕДЖЕР_EMAIL$"), times(11)}});
    para({{QStringLiteral("Реквизиты сторон"), times(12, true)}}, office::HAlign::Center);
    para({{QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("$ТК_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("Заказчик _________________ / $ФИРМА_ПОДПИСЬ$ /          Исполнитель _________________ / $ТК_ПОДПИСЬ$ /"),
           times(11)}});
    return doc;
}

// The client's request of an order; the multimodal one lists the drivers of
// every vehicle. The number and the date stand in the page header too.
WordDocument clientRequest(bool multimodal = false)
{
    // The sides are swapped against the other two requests: our firm is the performer
    // ("Исполнитель") and the client is the customer. The signature line at the end follows the
    // same order and has to be turned together with these headings.
    WordDocument doc = WordDocument::create();
    auto para = [&doc](std::initializer_list<Run> runs, std::optional<office::HAlign> align = {}) {
        doc.appendParagraph(QList<Run>(runs), {.align = align, .spaceAfterPt = 4});
    };
    // Title and number come from keys as in the subcontractor's request. The date has its own
    // paragraph because its value may hold a line break and the contract after it.
    para({{QStringLiteral("$ЗАГОЛОВОК$ $НОМЕР$"), times(14, true)}}, office::HAlign::Center);
    para({{QStringLiteral("от $ДАТА$"), times(11)}}, office::HAlign::Center);
    para({{QStringLiteral("Исполнитель: $ФИРМА$, в лице$ФИРМА_ВЛИЦЕ$, действующего на основании$ФИРМА_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Заказчик: $КЛИЕНТ$, в лице$КЛТ_ВЛИЦЕ$, действующего на основании$КЛТ_ОСНОВ$"), times(11)}});
    para({{QStringLiteral("Маршрут: $_ОТКУДА_$ — $_КУДА_$"), times(11, true)}});
    para({{QStringLiteral("$МАРШРУТ$"), times(10)}});
    para({{QStringLiteral("Погрузка: $ДАТА_ПОГРУЗКИ$ $ВРЕМЯ_ПОГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("$ПОГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Разгрузка: $ДАТА_РАЗГРУЗКИ$ $ВРЕМЯ_РАЗГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("$РАЗГРУЗКА$"), times(11)}});
    para({{QStringLiteral("Контактное лицо: $ЗАКАЗЧИК$, $ЗАКАЗЧИК_ТЕЛ$"), times(11)}});
    para({{QStringLiteral("Груз: $ГРУЗ$; мест: $МЕСТ$; вес: $ВЕС$; объем: $КУБ$; упаковка: $КОМПЛЕКТ$"), times(11)}});
    para({{QStringLiteral("Условия: $УСЛОВИЯ$; загрузка: $ТИП_ЗАГРУЗКИ$; выгрузка: $ТИП_ВЫГРУЗКИ$"), times(11)}});
    para({{QStringLiteral("Тип ТС: $ТИП$; габариты: $ГАБАРИТЫ$"), times(11)}});
    para({{QStringLiteral("Транспорт: $НОМЕР_ТС$"), times(11)}});
    para({{QStringLiteral("Водитель: $ВОДИТЕЛЬ$; паспорт: $ПАСПОРТ$"), times(11)}});
    if (multimodal) {
        // The same five numbered lines as in the performer's request, with the same keys, so one
        // call of PutRequestSlots serves both blanks.
        for (int n = 1; n <= 5; ++n)
            para({{QStringLiteral("%1. $ВОДИТЕЛЬ_%1$, тел. $ТЕЛ_%1$; $МАРКА_%1$ $НОМЕР_%1$; паспорт: $ПАСПОРТ_%1$; участок: $МАРШРУТ_%1$")
                       .arg(n),
                   times(10)}});
    }
    para({{QStringLiteral("Тариф: $КЛТ_ТАРИФ$; время: $ВРЕМЯ$"), times(11)}});
    para({{QStringLiteral("Стоимость перевозки: $СУММА$"), times(11, true)}});
    para({{QStringLiteral("Порядок расчета: $РАСЧЕТ$"), times(11)}});
    para({{QStringLiteral("Особые условия:$КЛТ_ОСОБ$"), times(11)}});
    para({{QStringLiteral("Менеджер: $МЕНЕДЖЕР$, $КОНТАКТЫ$, $МЕНЕДЖЕР_EMAIL$"), times(11)}});
    para({{QStringLiteral("Реквизиты сторон"), times(12, true)}}, office::HAlign::Center);
    para({{QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("$КЛИЕНТ_РЕКВИЗИТЫ$"), times(10)}});
    para({{QStringLiteral("Исполнитель _________________ / $ФИРМА_ПОДПИСЬ$ /          Заказчик _________________ / $КЛТ_ПОДПИСЬ$ /"),
           times(11)}});
    return doc;
}

}  // namespace

QList<office::BlankSource> RequestBlanks()
{
    // Keys of the subcontractor's request. These lists are a selection, not the full set, but each
    // key named does stand in the text of its builder; when a key is taken out of a text, take it
    // out of the list too.
    const QStringList placeholders = {QStringLiteral("$НОМЕР$"),        QStringLiteral("$ДАТА$"),         QStringLiteral("$ФИРМА$"),
                                      QStringLiteral("$ИСПОЛНИТЕЛЬ$"), QStringLiteral("$ДАТА_ПОГРУЗКИ$"), QStringLiteral("$СУММА$"),
                                      QStringLiteral("$РАСЧЕТ$"),       QStringLiteral("$ТРАНСПОРТ$"),   QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"),
                                      QStringLiteral("$ТК_РЕКВИЗИТЫ$")};
    // The performer's keys serve the plain and the multimodal blank alike, so the numbered driver
    // keys, which only the multimodal one has, are not named.
    const QStringList worker = {QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$"), QStringLiteral("$ФИРМА$"), QStringLiteral("$ПОГРУЗКА$"),
                                QStringLiteral("$СУММА$"), QStringLiteral("$НОМЕР_ТС$"), QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"),
                                QStringLiteral("$ТК_РЕКВИЗИТЫ$")};
    const QStringList client = {QStringLiteral("$НОМЕР$"), QStringLiteral("$ДАТА$"), QStringLiteral("$КЛИЕНТ$"), QStringLiteral("$ПОГРУЗКА$"),
                                QStringLiteral("$СУММА$"), QStringLiteral("$НОМЕР_ТС$"), QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"),
                                QStringLiteral("$КЛИЕНТ_РЕКВИЗИТЫ$")};
    // The lambdas are needed because a default argument is not part of a function's type:
    // clientRequest itself could not stand where a call without arguments is expected. They
    // capture nothing, so they stay valid after this function returns.
    return {
        {.path = QStringLiteral("Заявка_Клт.docx"), .document = [] { return clientRequest(); }, .placeholders = client},
        {.path = QStringLiteral("ММ_Заявка_Клт.docx"), .document = [] { return clientRequest(true); }, .placeholders = client},
        {.path = QStringLiteral("Заявка_Исп.docx"), .document = [] { return workerRequest(); }, .placeholders = worker},
        {.path = QStringLiteral("ММ_Заявка_Исп.docx"), .document = [] { return workerRequest(true); }, .placeholders = worker},
        {.path = QStringLiteral("Заявка_Суб.docx"), .document = [] { return subRequest(false); }, .placeholders = placeholders},
        {.path = QStringLiteral("Заявка_Суб_печать.docx"), .document = [] { return subRequest(true); }, .placeholders = placeholders},
    };
}

}  // namespace kv
