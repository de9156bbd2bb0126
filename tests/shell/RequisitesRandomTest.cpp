// Seeded random requisites texts laid out the ways people paste them: every
// field parsed back must be the value it was written from.
// KV_REQ_SEED, KV_REQ_STEPS override the seed and the number of texts.
#include "shell/Requisites.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// The single source of chance for the whole run, so the same seed in the same build gives the same
// texts. One more draw anywhere shifts all later texts, and a seed noted earlier then no longer
// leads to the same case.
struct Gen {
    QRandomGenerator rng;
    explicit Gen(quint32 seed) : rng(seed) {}
    // Gives 0 to n - 1. pick relies on that range and needs a list that is not empty.
    int below(int n) { return int(rng.bounded(n)); }
    // chance(30) is true for the draws 0 to 29, thus in about 30 of 100 cases.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const QList<T>& l) { return l[below(int(l.size()))]; }
    // Fills start up with random digits to a length of n: digits(13, "1") is a 1 and twelve random
    // digits. No control digit is worked out, so the numbers are right in length and opening
    // digits only.
    QString digits(int n, const QString& start = {})
    {
        QString s = start;
        while (s.size() < n)
            s += QChar(u'0' + below(10));
        return s;
    }
};

// The values a text is written from and later compared with. form, formFull and name only help to
// write the text; the fields from Firm on are what the parser must return. KPP and formFull stay
// empty for a sole trader.
struct Truth {
    QString form, formFull, name;  // ООО, Ромашка / ИП, Фамилия Имя Отчество
    QString Firm, FullName, INN, KPP, OGRN, OKPO, OKATO, Address, FaktAddress, PostAddress, Phone, Fax, EMail,
        BankAccount, CorAccount, Bank, BIK, Boss, Buh;
};

const QStringList kNames = {"Ромашка", "Вектор-М", "Ёлочка", "СтройТрансЛогистик", "Три Кита", "Альфа и Омега",
                            "ТК Северо-Запад", "Грузовичкоф", "Перевозчик 24", "Лес и Дом"};
const QStringList kSurnames = {"Иванов", "Петрова", "Ёжиков", "Сидоренко", "Кузнецов-Лебедев", "Ли", "Орлов"};
const QStringList kFirstNames = {"Иван", "Анна", "Пётр", "Семён", "Ольга", "Алексей", "Инна"};
const QStringList kPatronymics = {"Иванович", "Петровна", "Семёнович", "Алексеевич", "Сергеевна"};
const QStringList kBanks = {"ПАО Сбербанк", "АО «Альфа-Банк»", "ПАО ВТБ", "АО «Тинькофф Банк»",
                            "АО «Райффайзенбанк»", "ПАО «Промсвязьбанк»", "Филиал «Центральный» ПАО «Совкомбанк»",
                            "ООО «Банк Точка»", "АО «ОТП Банк»", "ПАО «Московский Кредитный Банк»"};
const QStringList kCities = {"г. Москва", "г. Санкт-Петербург", "г. Химки", "г. Тверь", "г. Нижний Новгород"};
const QStringList kStreets = {"ул. Ленина", "пр-т Мира", "ул. Садовая-Кудринская", "Ленинградское ш.", "пер. Лесной"};

// Writes a label in lower case, in capitals or with just its first letter large, so "ИНН/КПП" may
// turn into "Инн/кпп". Values never pass through here, as they must come back letter for letter.
QString cased(Gen& g, const QString& label)
{
    switch (g.below(3)) {
    case 0:
        return label.toLower();
    case 1:
        return label.toUpper();
    default:
        return label.left(1).toUpper() + label.mid(1).toLower();
    }
}

// What stands between a label and its value. It may be a plain blank, a tab or a non-breaking
// blank without any colon, so the colon cannot be relied on to find where a label ends.
QString sep(Gen& g)
{
    static const QStringList seps = {": ", " ", ":", ":\t", "\t", QStringLiteral(": ") + QChar(0x00A0),
                                     QString(QChar(0x00A0)), " : "};
    return g.pick(seps);
}

// A number split into groups by blanks or non-breaking blanks, or whole.
QString grouped(Gen& g, const QString& n)
{
    if (!g.chance(30))
        return n;
    const QString blank = g.chance(50) ? QStringLiteral(" ") : QString(QChar(0x00A0));
    // Groups of 3 to 5 digits: with a step of 4, 1234567890 becomes "1234 5678 90". The last group
    // may be shorter, and the parser has to join them all again.
    const int step = 3 + g.below(3);
    QString out;
    for (int i = 0; i < n.size(); i += step)
        out += (i ? blank : QString()) + n.mid(i, step);
    return out;
}

QString person(Gen& g)
{
    return g.pick(kSurnames) + u' ' + g.pick(kFirstNames) + u' ' + g.pick(kPatronymics);
}

Truth makeTruth(Gen& g)
{
    Truth t;
    const bool soleTrader = g.chance(30);
    // The two kinds of owner differ in the lengths: a sole trader gets an INN of 12 digits and an
    // OGRN of 15, a company 10 and 13. KPP is set for companies only, and the writers below test
    // it for being empty.
    if (soleTrader) {
        t.form = QStringLiteral("ИП");
        t.name = person(g);
        t.Firm = QStringLiteral("ИП ") + t.name;
        t.FullName = QStringLiteral("Индивидуальный предприниматель ") + t.name;
        t.INN = g.digits(12);
        t.OGRN = g.digits(15, QStringLiteral("3"));
    } else {
        static const QList<QPair<QString, QString>> forms = {
            {"ООО", "Общество с ограниченной ответственностью"},
            {"АО", "Акционерное общество"},
            {"ПАО", "Публичное акционерное общество"}};
        const auto& f = g.pick(forms);
        t.form = f.first;
        t.formFull = f.second;
        t.name = g.pick(kNames);
        // The expected names always have straight quotes, whichever quotes the text is written
        // with, so the parser must bring them to one form.
        t.Firm = f.first + QStringLiteral(" \"") + t.name + u'"';
        t.FullName = f.second + QStringLiteral(" \"") + t.name + u'"';
        t.INN = g.digits(10);
        t.KPP = g.digits(9);
        t.OGRN = g.digits(13, QStringLiteral("1"));
    }
    t.OKPO = g.digits(g.chance(50) ? 8 : 10);
    t.OKATO = g.digits(11);
    // Called three times for three addresses, which nearly always differ; a parser that mixes up
    // the legal, actual and postal address is therefore caught. The house number runs from 1 to
    // 120.
    const auto address = [&]() -> QString {
        return g.digits(6, QStringLiteral("1")) + QStringLiteral(", ") + g.pick(kCities) + QStringLiteral(", ")
               + g.pick(kStreets) + QStringLiteral(", д. ") + QString::number(1 + g.below(120));
    };
    t.Address = address();
    t.FaktAddress = address();
    t.PostAddress = address();
    // The expected phone has no plus, though the text may show one. The fax begins with 8 and must
    // come back with that 8.
    t.Phone = QStringLiteral("7 (%1) %2-%3-%4").arg(g.digits(3, "9")).arg(g.digits(3)).arg(g.digits(2)).arg(g.digits(2));
    t.Fax = QStringLiteral("8 (%1) %2-%3-%4").arg(g.digits(3, "4")).arg(g.digits(3)).arg(g.digits(2)).arg(g.digits(2));
    t.EMail = QStringLiteral("info%1@firm-%2.ru").arg(g.below(100)).arg(g.below(100));
    t.BankAccount = g.digits(20, soleTrader ? QStringLiteral("40802810") : QStringLiteral("40702810"));
    t.CorAccount = g.digits(20, QStringLiteral("30101810"));
    t.BIK = g.digits(9, QStringLiteral("04"));
    t.Bank = g.pick(kBanks);
    t.Boss = person(g);
    t.Buh = person(g);
    return t;
}

// The name with its quotes as people write them.
QString quotedName(Gen& g, const QString& name)
{
    // The sign “ opens one pair and closes another („Ромашка“), so a quote's side cannot be told
    // from the sign alone. "&quot;" is what remains of text copied from the source of a web page.
    static const QList<QPair<QString, QString>> quotes = {
        {"«", "»"}, {"\"", "\""}, {"“", "”"}, {"„", "“"}, {"&quot;", "&quot;"}};
    const auto& q = g.pick(quotes);
    return q.first + name + q.second;
}

// A text ready to be joined, with a short word on its kind that appears in the failure message.
struct Layout {
    QStringList lines;
    QString desc;
};

// Writes a card with a field or two to a line. The name is put down at once, while the other
// fields are collected as functions and run in shuffled order.
Layout multiLine(Gen& g, const Truth& t)
{
    QStringList lines;
    // Writes one line: a label picked from its synonyms, a separator and the value.
    const auto add = [&](const QStringList& labels, const QString& value) {
        lines << cased(g, g.pick(labels)) + sep(g) + value;
    };
    // The name first, as every card starts.
    if (t.form == u"ИП") {
        if (g.chance(50))
            lines << QStringLiteral("ИП ") + t.name;
        else
            lines << cased(g, QStringLiteral("Индивидуальный предприниматель")) + u' ' + t.name;
    } else {
        const QString q = quotedName(g, t.name);
        // A card may carry only the short name, only the full one, or both. Firm and FullName are
        // compared in each case, so the parser has to derive one from the other: ООО «Ромашка»
        // must also give the name with the form written out.
        switch (g.below(3)) {
        case 0:
            lines << t.form + u' ' + q;
            break;
        case 1:
            lines << QStringLiteral("Полное наименование") + sep(g) + t.formFull + u' ' + q;
            break;
        default:
            // "&quot;" is no quote of the short name's label.
            lines << QStringLiteral("Сокращенное наименование") + sep(g) + t.form + u' ' + QString(q).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            lines << QStringLiteral("Полное наименование") + sep(g) + t.formFull + u' ' + quotedName(g, t.name);
            break;
        }
    }
    // Functions rather than finished lines, since a field may write two lines that belong
    // together, and shuffling must not part them. They refer to this function's locals, so they
    // may run only before it returns.
    QList<std::function<void()>> fields;
    fields << [&] {
        // INN and KPP share a line, either as "ИНН/КПП: a/b" or as two labels in a row. The return
        // keeps the separate lines below from being written as well.
        if (!t.KPP.isEmpty() && g.chance(40)) {
            if (g.chance(50))
                lines << cased(g, QStringLiteral("ИНН/КПП")) + sep(g) + t.INN + u'/' + t.KPP;
            else
                lines << cased(g, QStringLiteral("ИНН")) + sep(g) + t.INN + u' ' + cased(g, QStringLiteral("КПП"))
                             + sep(g) + t.KPP;
            return;
        }
        add({"ИНН", "Идентификационный номер налогоплательщика"}, grouped(g, t.INN));
        if (!t.KPP.isEmpty())
            add({"КПП", "Код причины постановки на учет", "Код причины постановки на учёт"}, t.KPP);
    };
    fields << [&] {
        const QStringList ogrn = t.form == u"ИП" ? QStringList{"ОГРНИП", "ОГРН"} : QStringList{"ОГРН", "Основной государственный регистрационный номер"};
        // Something follows the number here: a date, whose digits must not be drawn into the OGRN,
        // or the OKPO. In the latter case OKPO appears twice in the card, with the same value both
        // times.
        if (g.chance(30)) {
            // The registration number and the date of its record, or the
            // enterprise code after it.
            lines << cased(g, g.pick(ogrn)) + sep(g) + t.OGRN
                         + g.pick(QStringList{QStringLiteral(" от 12.03.2002"), QStringLiteral(", ОКПО ") + t.OKPO,
                                              QStringLiteral("; ОКПО: ") + t.OKPO, QStringLiteral(" выдан 01.02.2003 г.")});
            return;
        }
        add(ogrn, t.OGRN);
    };
    fields << [&] { add({"ОКПО"}, t.OKPO); };
    fields << [&] { add({"ОКАТО"}, t.OKATO); };
    fields << [&] { add({"Юридический адрес", "Юр. адрес", "Юр.адрес", "Юрид. адрес"}, t.Address); };
    fields << [&] { add({"Фактический адрес", "Факт. адрес", "Фактич. адрес"}, t.FaktAddress); };
    fields << [&] { add({"Почтовый адрес", "Почт. адрес"}, t.PostAddress); };
    // A plus is added in half of the cases only, and Phone is expected without it either way.
    fields << [&] { add({"Телефон", "Тел.", "Тел:", "Телефоны"}, (g.chance(50) ? QStringLiteral("+") : QString()) + t.Phone); };
    fields << [&] { add({"Факс", "Факсы"}, t.Fax); };
    fields << [&] { add({"E-mail", "Email", "Электронная почта"}, t.EMail); };
    // The account may have "№ " before it and the bank's name after it. That bank is the one from
    // t, so it agrees with the bank's own line wherever the two land.
    fields << [&] {
        add({"Расчетный счет", "Расчётный счёт", "Р/с", "Р/сч", "р/счет", "Рас/счет"},
            (g.chance(20) ? QStringLiteral("№ ") : QString()) + grouped(g, t.BankAccount)
                + (g.chance(30) ? QStringLiteral(" в ") + t.Bank : QString()));
    };
    fields << [&] {
        // The tail names a different bank from t.Bank. It has to be left out both of CorAccount
        // and of Bank.
        if (g.chance(30)) {
            lines << cased(g, g.pick(QStringList{"К/с", "Кор/счет", "Корр/счет", "К/сч"})) + sep(g) + grouped(g, t.CorAccount)
                         + g.pick(QStringList{", ", " ", "; "}) + g.pick(QStringList{"в ГУ Банка России по ЦФО", "в Отделении Москва"});
            return;
        }
        add({"Корреспондентский счет", "Корреспондентский счёт", "К/с", "Кор/счет", "Корр/счет", "К/счет", "К/сч", "К/счёт"},
            grouped(g, t.CorAccount));
    };
    fields << [&] {
        // The bank and its code come in either order or on one line. In the shared line the bank's
        // name must end before "БИК", although just a blank may part them.
        switch (g.below(3)) {
        case 0:
            add({"Банк", "В банке"}, t.Bank);
            add({"БИК", "Банковский идентификационный код"}, grouped(g, t.BIK));
            break;
        case 1:
            // The bank and its code on one line.
            lines << cased(g, g.pick(QStringList{"Банк", "В банке"})) + sep(g) + t.Bank + g.pick(QStringList{", ", " "})
                         + QStringLiteral("БИК") + sep(g) + grouped(g, t.BIK);
            break;
        default:
            add({"БИК", "Банковский идентификационный код"}, grouped(g, t.BIK));
            add({"Банк", "В банке"}, t.Bank);
            break;
        }
    };
    // Whichever label is used, the person's name alone is expected back, without the post.
    fields << [&] { add({"Генеральный директор", "Директор", "Ген. директор"}, t.Boss); };
    fields << [&] { add({"Главный бухгалтер", "Бухгалтер", "Глав. бухгалтер"}, t.Buh); };
    // Shuffled.
    for (qsizetype i = fields.size() - 1; i > 0; --i)
        fields.swapItemsAt(i, g.below(int(i + 1)));
    // The name lines were written earlier and are not among the shuffled fields, so they stay at
    // the top.
    for (const auto& f : fields) {
        f();
        // One time in ten a heading or an empty line follows a field. It must be taken neither for
        // a value nor for the continuation of the one before.
        if (g.chance(10))
            lines << g.pick(QStringList{"", "Реквизиты для договора:", "Контактные данные", "  ", "Карточка предприятия"});
    }
    return {lines, QStringLiteral("lines")};
}

// All the numbers on one line, as a signature of a letter gives them.
Layout oneLine(Gen& g, const Truth& t)
{
    // Holds numbers only: no names, addresses or contacts. The test therefore compares just six
    // fields for this layout.
    QStringList parts;
    if (!t.KPP.isEmpty() && g.chance(30))
        parts << cased(g, QStringLiteral("ИНН/КПП")) + sep(g) + t.INN + g.pick(QStringList{"/", " / ", "/ "}) + t.KPP;
    else {
        // Grouped numbers are harder here, because the blank inside a number may be the same sign
        // that parts it from the next label.
        parts << cased(g, QStringLiteral("ИНН")) + sep(g) + grouped(g, t.INN);
        if (!t.KPP.isEmpty())
            parts << cased(g, QStringLiteral("КПП")) + sep(g) + t.KPP;
    }
    parts << cased(g, t.form == u"ИП" ? QStringLiteral("ОГРНИП") : QStringLiteral("ОГРН")) + sep(g) + t.OGRN;
    parts << cased(g, g.pick(QStringList{"р/с", "р/сч", "р/счет", "Расчетный счет", "Расчетный счет №"})) + sep(g) + grouped(g, t.BankAccount);
    parts << cased(g, g.pick(QStringList{"к/с", "к/сч", "кор/счет", "корр/счет", "Корреспондентский счет"})) + sep(g) + grouped(g, t.CorAccount);
    parts << cased(g, QStringLiteral("БИК")) + sep(g) + grouped(g, t.BIK);
    for (qsizetype i = parts.size() - 1; i > 0; --i)
        parts.swapItemsAt(i, g.below(int(i + 1)));
    // A blank or a tab may join the parts as well as stand inside them, so the labels alone mark
    // where one field ends and the next begins.
    const QString joint = g.pick(QStringList{", ", " ", "; ", "\t"});
    return {{parts.join(joint), QStringLiteral("x")}, QStringLiteral("one line")};
}

}  // namespace

TEST(RequisitesRandom, FieldsComeBackAsWritten)
{
    // A variable that is set but holds no number reads as 0. For KV_REQ_STEPS that means no text
    // is tried at all.
    const quint32 seed = qEnvironmentVariableIsSet("KV_REQ_SEED") ? qEnvironmentVariableIntValue("KV_REQ_SEED") : 20261218;
    const int steps = qEnvironmentVariableIsSet("KV_REQ_STEPS") ? qEnvironmentVariableIntValue("KV_REQ_STEPS") : 2000;
    Gen g(seed);
    int failures = 0;
    // The run ends early after 40 failing texts. All steps draw from one generator, so step N is
    // reached only by going through those before it: keep the seed and set KV_REQ_STEPS to at
    // least N + 1.
    for (int step = 0; step < steps && failures < 40; ++step) {
        const Truth t = makeTruth(g);
        const bool one = g.chance(25);
        const Layout l = one ? oneLine(g, t) : multiLine(g, t);
        // The text goes through SplitLines as a pasted one would, with either kind of line end.
        // l.lines is left untouched for the failure message.
        QStringList lines = SplitLines(l.lines.join(g.chance(50) ? QStringLiteral("\r\n") : QStringLiteral("\n")));
        Requisites r;
        ExtractRequisites(lines, r);
        QStringList wrong;
        // Mismatches are collected instead of reported one by one, so a text counts as one failure
        // and its message shows all the wrong fields together.
        const auto check = [&](const char* name, const QString& got, const QString& want) {
            if (got != want)
                wrong << QStringLiteral("%1: got [%2] want [%3]").arg(name, got, want);
        };
        check("INN", r.INN, t.INN);
        // For a sole trader the expected KPP is empty, so this also catches a KPP made up from
        // other digits.
        check("KPP", r.KPP, t.KPP);
        check("OGRN", r.OGRN, t.OGRN);
        check("BankAccount", r.BankAccount, t.BankAccount);
        check("CorAccount", r.CorAccount, t.CorAccount);
        check("BIK", r.BIK, t.BIK);
        // The one-line layout does not write these fields, so there is nothing to compare them
        // with.
        if (!one) {
            check("Firm", r.Firm, t.Firm);
            check("FullName", r.FullName, t.FullName);
            check("OKPO", r.OKPO, t.OKPO);
            check("OKATO", r.OKATO, t.OKATO);
            check("Address", r.Address, t.Address);
            check("FaktAddress", r.FaktAddress, t.FaktAddress);
            check("PostAddress", r.PostAddress, t.PostAddress);
            check("Phone", r.Phone, t.Phone);
            check("Fax", r.Fax, t.Fax);
            check("EMail", r.EMail, t.EMail);
            check("Bank", r.Bank, t.Bank);
            check("Boss", r.Boss, t.Boss);
            check("Buh", r.Buh, t.Buh);
        }
        if (!wrong.isEmpty()) {
            ++failures;
            // Non-breaking blanks and tabs look like plain blanks in the output, so they are shown
            // as <nb> and <tab>; they are often what sets a failing text apart.
            ADD_FAILURE() << "seed " << seed << " step " << step << " (" << qPrintable(l.desc) << ")\n"
                          << qPrintable(l.lines.join(u'\n').replace(QChar(0x00A0), QStringLiteral("<nb>")).replace(u'\t', QStringLiteral("<tab>")))
                          << "\n  " << qPrintable(wrong.join(QStringLiteral("\n  ")));
        }
    }
}

