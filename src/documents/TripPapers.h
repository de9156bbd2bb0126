// The papers of a business trip of an order's driver: the order sending him
// ("Приказ о направлении в командировку"), his trip certificate
// ("Командировочное удостоверение"), both Word blanks, and the service job
// ("Служебное задание в командировку"), a spreadsheet blank. Each paper
// has its own number sequence for the whole database (DocumentCounter);
// the blanks are filled as working copies and shown to the user.
#pragma once

#include "platform/office/Cells.h"

#include <QDateTime>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
class WordDocument;
}  // namespace office

enum class TripPaper { Order, Certificate, ServiceJob };

struct TripPaperKind {
    QString title;    // the captions of its dialogs
    QString key;      // its counter in Константы
    QString blank;    // under Бланки
    QString logText;  // the audit line, before the order's ID
};
const TripPaperKind& TripPaperOf(TripPaper paper);

// What the papers say of the order.
struct TripData {
    int orderId = 0;
    QDateTime start, end;
    QString unload;   // the destination
    QString driver;
    QString firm;     // the own firm's full name
    QString okpo;
    QString dirMark;  // its director as signed
};

// Throws DocumentError (title of the paper) for an order that is not
// there, or one without a driver or an own firm.
TripData ReadTripData(AppContext& ctx, TripPaper paper, int orderId);

// Whole 24-hour periods between the start and the end as the wall clock
// shows them (a change to summer time or back in between counts no hour);
// 1 at least.
int TripDays(const QDateTime& start, const QDateTime& end);

// The cells of the service job the program fills (sheet 1).
namespace servicejob {
inline constexpr office::Cell Firm{4, 1};        // A4
inline constexpr office::Cell Okpo{4, 149};      // ES4
inline constexpr office::Cell Number{8, 103};    // CY8
inline constexpr office::Cell Date{8, 122};      // DR8
inline constexpr office::Cell Worker{11, 1};     // A11
inline constexpr office::Cell Where{18, 47};     // AU18
inline constexpr office::Cell Start{18, 85};     // CG18
inline constexpr office::Cell End{18, 96};       // CR18
inline constexpr office::Cell Days{18, 107};     // DC18
inline constexpr office::Cell Head{30, 64};      // BL30
inline constexpr office::Cell Signer{35, 64};    // BL35
inline constexpr office::Cell Signer2{35, 148};  // ER35
}  // namespace servicejob

// The filled copy of the paper's blank; throws DocumentError when the
// blank cannot be opened.
office::WordDocument BuildTripDocument(AppContext& ctx, TripPaper paper, const TripData& data, int number);
office::Workbook BuildServiceJob(AppContext& ctx, const TripData& data, int number);

// Issues the paper of the order with the number the user confirmed (offered
// the one the dialog proposed): the number taken, the paper made and shown,
// the number stored, the audit line written. The number issued. Throws
// DocumentError; nothing is stored then.
int IssueTripPaper(AppContext& ctx, TripPaper paper, const TripData& data, int typed, int offered);

}  // namespace kv
