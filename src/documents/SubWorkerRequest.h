// The request ("заявка") the company gives to a subcontractor engaged on one
// stage of an order (a row of Привлечены): numbered per firm and year when
// the numbering is under control, filled from the blank "Заявка_Суб" (the
// performer's folder, the firm's, the common one; the "_печать" variants
// first for a signed or sent request), then shown, or saved as a PDF to be
// mailed.
#pragma once

#include "documents/RequestTexts.h"
#include "platform/db/Money.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

struct SubRequest {
    int orderId = 0;
    int stageId = 0;      // Привлечены.ID
    int rowNum = 0;       // the stage's place in the order's list, from 0
    bool signedBlank = false;
    bool toSend = false;
    // Set by the numbering: the request number (-1 "Без номера"; the order's
    // ID when the numbering is not under control).
    int number = 0;
};

// What the order and the stage tell the numbering and the blank.
struct SubRequestHeads {
    QString orderNum;      // Заказы.OrderNum
    int firmId = 0;        // ФирмаИсп_ID, the firm that contracts the performer
    int workerId = 0;
    QString workerName;    // short name ("" when none)
    int storedNumber = 0;  // НомерЗаявки_Исп
    int numberYear = 0;    // the year of the order's number sequence
};
// Throws DocumentError when the order or the stage is gone.
SubRequestHeads ReadSubRequestHeads(AppContext& ctx, int orderId, int stageId);

// The next request number of the firm in the year (over the orders the
// firm deals with the performers of that start in it), from 1: one
// sequence with the performers' requests.
int NextSubRequestNumber(AppContext& ctx, int firmId, int year);
// Stored once the request is made; throws DocumentError when another order
// of the firm and year holds the number.
void StoreSubRequestNumber(AppContext& ctx, int orderId, int number, bool numberControl);

// The number the file, the log and the mail name the request by.
QString SubRequestFileNumber(const SubRequest& r, const SubRequestHeads& h, bool numberControl);

// The placeholders and their values in the order they are replaced: one
// placeholder may come more than once, a later value filling only what the
// earlier ones did not find.
QList<QPair<QString, QString>> SubRequestPlaceholders(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h,
                                                      bool numberControl);

// The blank's path for the request.
QString SubRequestBlankPath(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h);

// The filled request. Throws office::OfficeError when the blank cannot be
// opened.
office::WordDocument FilledSubRequest(AppContext& ctx, const SubRequest& r, const SubRequestHeads& h, bool numberControl);

// Saves the request as "Заявки_Исп/Заявка <number>.pdf" under the data
// folder, an older file of that name replaced; when no PDF can be made, the
// document itself as "Заявка <number>.docx". The file. Throws
// office::OfficeError when neither is written; a file not made whole is
// removed.
QString SaveSubRequestPdf(AppContext& ctx, const office::WordDocument& doc, const QString& fileNumber);

}  // namespace kv
