/*
 * Builds the two standard contract blanks, one for clients and one for performers, from a single
 * template function. The side prefix, CLIENT or WORKER, is spliced into the placeholder names, so
 * both blanks share their wording and differ in title, prefix and the performer's transport
 * clause. The placeholder names have to match those that ContractPlaceholders supplies when a
 * contract is filled.
 */
#include "firms/ContractBlanks.h"

#include "platform/office/WordDocument.h"

namespace kv {

namespace {

using office::Font;
using office::Run;
using office::WordDocument;

Font font(double pt, bool bold = false)
{
    Font f;
    f.name = QStringLiteral("Times New Roman");
    f.size = pt;
    if (bold)
        f.bold = true;
    return f;
}

// A contract of services between the own firm and the counterparty
// (prefix CLIENT or WORKER).
WordDocument contract(const QString& side, const QString& title)
{
    WordDocument doc = WordDocument::create();
    // With no align given the paragraph's alignment is left unset; the 6 pt gap after it applies
    // either way.
    auto para = [&doc](std::initializer_list<Run> runs, std::optional<office::HAlign> align = {}) {
        doc.appendParagraph(QList<Run>(runs), {.align = align, .spaceAfterPt = 6});
    };
    para({{QStringLiteral("ДОГОВОР № $NUMBER$"), font(14, true)}}, office::HAlign::Center);
    para({{title, font(12, true)}}, office::HAlign::Center);
    para({{QStringLiteral("г. $CITY$, $DATE$"), font(11)}});
    // There is no space before the _BOSS$ and _BASIS$ placeholders because their values arrive
    // with a leading one: "в лице$FIRM_BOSS$" filled with " X" reads "в лице X". A space added
    // here would come out double.
    para({{QStringLiteral("$FIRM$, в лице$FIRM_BOSS$, действующего на основании$FIRM_BASIS$, с одной стороны, и $") + side +
               QStringLiteral("$, в лице$") + side + QStringLiteral("_BOSS$, действующего на основании$") + side +
               QStringLiteral("_BASIS$, с другой стороны, заключили настоящий договор о нижеследующем."),
           font(11)}},
         office::HAlign::Justify);
    para({{QStringLiteral("1. Срок оплаты: $") + side + QStringLiteral("_PAY_LIMIT$ рабочих дней. Предельная сумма задолженности: $") + side +
               QStringLiteral("_MAX_CREDIT$."),
           font(11)}});
    para({{QStringLiteral("2. Договор действует до $EXPIRATION$."), font(11)}});
    // The fill supplies $WRK$ and $ТРАНСПОРТ$ for performers only, so in a client blank this
    // clause would keep its raw placeholders.
    if (side == u"WORKER")
        para({{QStringLiteral("3. Транспорт исполнителя ($WRK$):"), font(11)}, {QStringLiteral("\n$ТРАНСПОРТ$"), font(11)}});
    para({{QStringLiteral("Менеджер: $МЕНЕДЖЕР$, $КОНТАКТЫ$"), font(11)}});
    para({{QStringLiteral("Реквизиты сторон"), font(12, true)}}, office::HAlign::Center);
    para({{QStringLiteral("$FIRM$"), font(11, true)}});
    para({{QStringLiteral("$FIRM_INFO$"), font(10)}});
    para({{QStringLiteral("Тел.: $FIRM_TEL$, факс: $FIRM_FAX$, e-mail: $FIRM_EMAIL$"), font(10)}});
    para({{QStringLiteral("$") + side + QStringLiteral("$"), font(11, true)}});
    para({{QStringLiteral("$") + side + QStringLiteral("_INFO$"), font(10)}});
    para({{QStringLiteral("Тел.:$") + side + QStringLiteral("_TEL$, факс:$") + side + QStringLiteral("_FAX$, e-mail: $") + side +
               QStringLiteral("_EMAIL$"),
           font(10)}});
    para({{QStringLiteral("_________________ / $FIRM_BOSS_MARK$ /          _________________ / $") + side +
               QStringLiteral("_BOSS_MARK$ /"),
           font(11)}});
    return doc;
}

// A chosen subset of the names used in contract(), not all of them: $EXPIRATION$, for one, is not
// listed. With side WORKER, "$%1_INFO$" becomes "$WORKER_INFO$". A name changed in the template
// has to be changed here too.
QStringList placeholders(const QString& side)
{
    QStringList p = {QStringLiteral("$NUMBER$"),   QStringLiteral("$DATE$"),      QStringLiteral("$CITY$"),
                     QStringLiteral("$FIRM$"),     QStringLiteral("$FIRM_INFO$"), QStringLiteral("$FIRM_BOSS_MARK$"),
                     QStringLiteral("$МЕНЕДЖЕР$")};
    for (const char* s : {"$%1$", "$%1_INFO$", "$%1_BOSS$", "$%1_PAY_LIMIT$", "$%1_BOSS_MARK$"})
        p << QString::fromUtf8(s).arg(side);
    return p;
}

}  // namespace

// The document is a callback, so its text is built when that is called, while the placeholder
// lists are made at once. The paths match the default names ContractBlankPath falls back to.
QList<office::BlankSource> ContractBlanks()
{
    return {
        {.path = QStringLiteral("Договор_Клт.docx"),
         .document = [] { return contract(QStringLiteral("CLIENT"), QStringLiteral("на оказание транспортно-экспедиционных услуг")); },
         .placeholders = placeholders(QStringLiteral("CLIENT"))},
        {.path = QStringLiteral("Договор_Исп.docx"),
         .document = [] { return contract(QStringLiteral("WORKER"), QStringLiteral("на оказание услуг по перевозке грузов")); },
         .placeholders = placeholders(QStringLiteral("WORKER"))},
    };
}

}  // namespace kv
