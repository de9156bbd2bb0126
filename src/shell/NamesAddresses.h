// Names, addresses and phone numbers of companies and people as the
// documents and exchange formats write them: the short form of a name for
// signatures, legal forms written out or abbreviated, the signatory's post,
// a name and an address split into their parts, the region code of an
// address, phone numbers in the stored form.
#pragma once

#include <QPair>
#include <QString>

namespace kv {

// "Фамилия Имя Отчество" → "Фамилия И.О." (a leading "ИП " kept); a name
// that already holds a "." comes back unchanged without the "ИП ".
QString GetShortName(const QString& FullName);

// A leading "ООО ", "ПАО ", "АО ", "ИП " written out, or the written-out form
// abbreviated; every occurrence of the leading form is swapped.
QString GetCutBack(const QString& CurName);

// The post of the signatory of a firm (its title and its director text) and
// of a counterparty: "Индивидуальный предприниматель" (for a counterparty
// "Предприниматель"), "Генеральный директор", "Директор", "Управляющий ИП"
// or "Руководитель".
QString GetBossPost(const QString& FirmTitle, const QString& ClientDirector);
QString GetClientBossPost(const QString& ClientTitle, const QString& DirName);

struct SeparateName {
    QString CurSurname;
    QString CurName;
    QString CurLastName;
};
// Blanks and full stops separate the parts; each part begins with a capital.
SeparateName GetSeparateName(const QString& s);

// Each field holds a whole trimmed segment of the address with its marker
// word ("ул. Ленина").
struct SeparateAddress {
    QString CurArea;
    QString CurCity;
    QString CurLocality;
    QString CurStreet;
    QString CurHouse;
    QString CurBuilding;
    QString CurRoom;
};
SeparateAddress GerSeparateAddress(const QString& s);

// The two-digit code of the region an address names, or "".
QString GetRegionCode(const QString& AddressValue);

// The choice "Формат номера телефона": 0 keep as typed, 1 offer the
// standard form, 2 use it without asking.
enum class PhoneFormat { Keep = 0, Offer = 1, Auto = 2 };
PhoneFormat PhoneFormatOf(const QString& setting);

// The standard form of the phone numbers of a text: each number as its
// digits with a leading 8 made 7; several numbers (separated by ",", ";"
// or line breaks) stay separate, joined by ", ".
QString StandardPhoneNumber(const QString& s);

// The caption of the taxpayer-number kind: 1 "УНП", 2 "БИН", else "ИНН".
QString GetCodeType(int Code);

// The text with its line breaks deleted, so that a paste gives one line.
QString JoinLines(const QString& text);

// A stored "ИНН/КПП" split at its first "/": the INN before it, the KPP
// (at most 255 characters) after it; without "/" the whole text is the INN.
QPair<QString, QString> SplitInnKpp(const QString& stored);

}  // namespace kv
