// The delivery marks of payment documents set for many at once ("Оригиналы
// документов": sent, paper original received, scan received, each with its
// date), and our bank account of performer documents ("Смена банка").
#pragma once

#include "finance/PaymentBooking.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

// What "Присвоить" does to one mark of every chosen document: a mark the
// user left as it was preset keeps each document's own value and date; a
// mark ticked (or its date changed) gives every document the date shown; a
// mark unticked takes it off every document.
struct PDMark {
    enum class Change { Keep, Set, Clear };
    Change change = Change::Keep;
    QDate date;
};

struct PDMarkSet {
    PDMark sent, orig, scan;
};

// A document's own marks, the preset of the window.
struct PDMarksState {
    bool sent = false, orig = false, scan = false;
    QDate sentDate, origDate, scanDate;  // invalid when none is stored
};

// The accounts of our firm a performer document may be paid from.
struct DocumentBankChoice {
    int firmId = 0;
    QStringList titles;  // "Основной" (or the firm's bank), then the accounts
    QList<int> ids;      // 0 for the first
    int current = -1;    // the document's account; -1 when it is no longer active
};

class PDMarks {
public:
    // Client (Платежи) or Worker (ИспПлатежи) documents.
    PDMarks(AppContext& ctx, BookSide side);

    PDMarksState Read(int id);
    // One statement for every chosen document (the client's within the
    // user's clients) and one audit row; the number of documents changed
    // (0 when no mark changed: nothing is written).
    int Apply(const QList<int>& ids, const PDMarkSet& marks);

    // Performer documents: the accounts of the first document's firm.
    DocumentBankChoice Banks(int firstId);
    // Our account (0 the firm's own bank columns) into every chosen
    // performer document, one audit row each. Documents of several firms
    // are refused (an account belongs to one firm), as is an account of
    // another firm.
    void SaveBank(const QList<int>& ids, int bankId);

private:
    QString table() const;
    QList<int> scoped(const QList<int>& ids);

    AppContext& m_ctx;
    BookSide m_side;
};

}  // namespace kv
