// What every way list form shares: the orders of the list, the driver,
// the vehicle, the firm and the value rules; and how a form is declared.
//
// A form is one source file with its cell map: a function giving its
// editions (the blank's file name, the blank as the build draws it, the
// cells the map fills, and the fill itself), named once in the registry
// of WayListForms.cpp beside its code and caption.
#pragma once

#include "documents/WayList.h"
#include "platform/office/BlankSet.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Requisites.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

namespace waylist {

// One order of the list, as the forms read it (the contact person empty
// when the order has none).
struct Order {
    int id = 0;
    QString orderNum;
    QDateTime begin;
    QDateTime end;
    QString load;
    QString unload;
    QString cargo;
    QString weight;
    int trailerId = 0;
    int dispatcherId = 0;
    int totalMinutes = 0;
    bool forwarding = false;
    QString clientFullName;  // Клиенты.ПолноеНаим
    QString clientName;      // Клиенты.Организация
    QString clientAddress;
    QString clientPhone;
    int contactId = 0;       // Заказчик_ID
    QString contactName;     // Заказчики.ФИО
};

struct Driver {
    QString name;      // Водитель
    QString licence;   // DriverDoc
    QString category;  // DriveCat
    QString categoryInfo;  // DriveCatInfo
    QString snils;
};

struct Vehicle {
    QString make;      // Марка
    QString number;    // Номер
    QString typeName;  // the vehicle type's Наименование
};

struct Trailer {
    QString make;
    QString number;
};

class Frame {
public:
    Frame(AppContext& ctx, const Input& in, office::Workbook& book);

    AppContext& ctx;
    const Input& in;
    QString number;          // the way list's number
    Requisites firm;         // the own firm's requisites
    Driver driver;
    Vehicle vehicle;
    QList<Order> orders;     // by start, then ID
    office::Workbook& book;

    // The sheet of the blank; DocumentError when the blank has none.
    office::Sheet& sheet(int index);

    // The trailer of an order; none for the IDs 0 and 1 and for a trailer
    // that is gone.
    std::optional<Trailer> trailer(const Order& o) const;
    // The dispatcher's full name; empty without one.
    QString dispatcher(const Order& o) const;
    // The signed-in user's short name.
    QString issuer() const;

    // "Срок действия: с dd.mm.yyyy по dd.mm.yyyy".
    QString periodLine() const;
    // The licence and the end of its categories' validity.
    QString licenceText() const;
    // FirmFullName, Address and Phone joined by ", ".
    QString firmLine() const;
};

// The month in the genitive ("января"); empty outside 1 to 12.
QString MonthGenitive(int month);
// A moment in the forms' notation: dd the day, mm the month, yyyy and yy
// the year, hh the hour, nn the minute, any other character as it is;
// empty for an invalid moment.
QString FormatMoment(const QDateTime& t, const QString& pattern);
// A font change of the size alone.
office::Font FontSize(double pt);
// The route: Загрузка, "—", Разгрузка.
QString RouteText(const Order& o);

struct Edition {
    QDate from;         // the first document date of the edition (null: any)
    QString blank;      // the file under Бланки/
    std::function<office::Workbook()> draw;  // the blank as the build makes it
    QList<office::BlankCell> cells;          // what the map fills
    std::function<void(Frame&)> fill;
};

struct FormEntry {
    int code = 0;
    QString caption;
    // The editions of the form; null while the form builds no sheet.
    QList<Edition> (*editions)() = nullptr;
};

// Every form in code order.
const QList<FormEntry>& FormRegistry();
// The edition of the form for the document date; null when the form has
// none here.
std::optional<Edition> EditionFor(int form, const QDate& docDate);
// The blanks of every edition, for the build.
QList<office::BlankSource> WayListBlankSources();

// ---- Drawing the blanks -----------------------------------------------------
// A box the map fills: merged from `at` to lastCol (lastCol < at.col: the
// cell alone), a line under it; a label to its left from labelCol.
struct BlankField {
    int sheet = 1;
    office::Cell at;
    int lastCol = 0;
    QString label = {};
    int labelCol = 0;
    bool wrap = false;
};
// A text printed on the blank.
struct BlankText {
    int sheet = 1;
    office::Cell at;
    QString text;
    int lastCol = 0;
    double size = 7;
    bool bold = false;
};
struct BlankLayout {
    QStringList sheets;         // the sheet names
    int columns = 60;           // columns of every sheet
    double columnWidth = 2.0;
    bool landscape = false;     // each sheet is printed on one page
    QList<BlankText> texts;
    QList<BlankField> fields;
};
office::Workbook DrawBlank(const BlankLayout& layout);
// The cells of the fields, empty, for the build's check.
QList<office::BlankCell> FieldCells(const BlankLayout& layout);

// The working time of "4-П": the order's minutes, an hour more with
// forwarding, as "h:mm".
QString WorkingTimeText(int minutes, bool forwarding);

// The forms of this build.
QList<Edition> Form4SEditions();
QList<Edition> Form4PEditions();
QList<Edition> FormESM2Editions();

}  // namespace waylist
}  // namespace kv
