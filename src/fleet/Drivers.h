// Drivers (Водители): the persons who drive the company's and the
// performers' vehicles on orders, with their phones, passport, licence,
// medical book and dangerous-goods certificate, and their terms (percent,
// rates, black list, verification). A driver is never removed, only made
// inactive, and other windows find drivers by name among the active rows, so
// the name is unique among them. The row with ID 1 stands for "no driver" on
// orders and is never offered.
//
// The store holds what the driver card, the driver list, the terms window and
// the vehicle card do to the table. Every value is bound; the rights are
// checked here, where the change is made.
#pragma once

#include "clients/Clients.h"
#include "fleet/FleetValues.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// What the editors of the driver card and the terms window take: the
// columns of Водители on both databases. Both phones go into Телефон
// (text(255)) with a line feed between them.
namespace driver_limits {
inline constexpr int Name = 60;           // Водитель
inline constexpr int Phone = 25;
inline constexpr int AddPhone = 25;
inline constexpr int INN = 14;            // ИНН
inline constexpr int SNILS = 14;          // СНИЛС
inline constexpr int PassportSeries = 10;
inline constexpr int PassportNumber = 20;
inline constexpr int PassportIssued = 10; // dd.mm.yyyy as typed
inline constexpr int PassportOffice = 255;
inline constexpr int PassportCode = 20;
inline constexpr int DriverDoc = 50;
inline constexpr int DriveCat = 30;
inline constexpr int DriveCatInfo = 40;
inline constexpr int Address = 255;       // Прописка, ПМЖ
inline constexpr int MedDoc = 30;
inline constexpr int DOPOG = 30;
inline constexpr int BlockReason = 60;
inline constexpr int VerifiedComment = 60;
}  // namespace driver_limits

struct Driver {
    int ID = 0;
    QString Name;           // Водитель
    QString Phone;          // the main phone
    QString AddPhone;       // after the line feed of Телефон
    QString INN;
    QString SNILS;
    Passport PassportData;  // series and number, issue date, office, code
    QString DriverDoc;      // licence series and number
    QString DriveCat;       // licence categories
    QString DriveCatInfo;   // licence period "dd.mm.yyyy—dd.mm.yyyy"
    TickedDate Birth;       // ДР
    QString Registration;   // Прописка
    QString Residence;      // ПМЖ
    QString MedDoc;
    TickedDate Med;         // medical book valid until
    QString DOPOG;
    TickedDate DOPOGDate;   // dangerous-goods certificate valid until
    int AutoID = -1;        // the main vehicle, -1 none (set on creation only)
};

// The driver's terms and standing (the terms window).
struct DriverTerms {
    int Percent = 0;
    Money Hour, Km, Tonne, Cube;
    bool Block = false;
    QString BlockReason;
    bool Verified = false;
    QString VerifiedComment;
};

// The reputation filter of the driver list and the driver picker.
enum class DriverReputation { All = 0, White = 1, Black = 2 };

// A driver as the lists show it.
struct DriverRow {
    int ID = 0;
    QString Name;
    QString Phones;  // Телефон with its line feeds as ", "
};

// The passport column: line 1 series and number joined by two blanks (empty
// when both are), line 2 the date of issue, line 3 the office, line 4 the
// code; lines end with CR LF. A series alone stays the series when read back.
QString DriverPassportText(const Passport& p);
// The passport as the export writes it: "4510 123456, выдан <office>,
// <date>, код подразделения <code>"; "" when the first line is empty.
QString PassportExportText(const QString& stored);

// The typing aids of the card: the licence period becomes "dd.mm.yyyy—" after
// its first date and gets its dots as it is typed; the date of issue gets its
// dots after the day and the month.
QString DriveCatInfoTyped(const QString& text);
QString IssueDateTyped(const QString& text);

// The phones of Телефон as one line: every line feed ", ".
QString PhonesOnOneLine(const QString& stored);

class DriverStore {
public:
    explicit DriverStore(AppContext& ctx) : m_ctx(ctx) {}

    // The stored driver (also an inactive one); nullopt when there is none.
    std::optional<Driver> Load(int id);
    // The verification lock: with "Предпроверка перевозчиков" on, a verified
    // driver is changed only by users with ACCESS_VERIFIED_EDIT.
    bool LockedByVerification(int id);
    // Whether the user may change the stored driver (0: create one).
    bool Editable(int id);
    // Whether another active driver than exceptId has the name (cleaned).
    bool NameTaken(const QString& name, int exceptId = 0);

    // The card's save: the checks in the card's order (required fields, the
    // ticked dates, the name held by another active driver), then the row is
    // written with a log row. The name is cleaned as cards clean names; a
    // new driver gets its key in d.ID and d.AutoID as its main vehicle.
    Refusal Save(Driver& d);

    // The active drivers of the reputation, by name; the placeholder row is
    // never listed.
    QList<DriverRow> List(DriverReputation reputation = DriverReputation::All);
    // The active drivers of a vehicle: those whose main vehicle it is and
    // those bound to it further, by name.
    QList<DriverRow> VehicleDrivers(int vehicleId);
    // Makes the driver inactive; his bindings, busy days and orders stay.
    // Needs ACCESS_EDITOR_DRV_DEL.
    Refusal Delete(int id);

    DriverTerms Terms(int id);
    // The terms window's save: the percent from 0 to 100; the verification
    // changes only with "Предпроверка перевозчиков" on and ACCESS_WORKER_CHECK
    // (else the stored values stay); changes of the block and of the
    // verification are logged. Needs the right to edit the driver.
    Refusal SaveTerms(int id, DriverTerms terms);

private:
    AppContext& m_ctx;
};

// Texts of the driver windows' messages.
namespace driver_texts {
inline const QString NameExists = QStringLiteral("Водитель с данным именем <b>уже существует</b> в системе.");
inline const QString NoBirthDate = QStringLiteral("Не заполнена <b>дата рождения</b>.");
inline const QString NoMedDate = QStringLiteral("Не указан <b>срок действия медкнижки</b>.");
inline const QString NoDopogDate = QStringLiteral("Не указан <b>срок действия ДОПОГ</b>.");
inline const QString Gone = QStringLiteral("Водитель <b>удален</b> другим пользователем.");
inline const QString PercentRange = QStringLiteral("Процент от суммы заказа указывается <b>от 0 до 100</b>.");
}  // namespace driver_texts

}  // namespace kv
