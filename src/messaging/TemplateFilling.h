// Filling an e-mail template: the placeholders of the subject and the body
// replaced from the order, the orders of a list, the client, the performer
// and the own firm, every occurrence, with case, in one pass over the
// template (office::TemplateFiller): a value is never searched again.
#pragma once

#include "platform/db/Money.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

class TemplateFilling {
public:
    struct Input {
        int Order_ID = 0;
        QString ByOrders;  // "12,13": the orders the message lists
        int Client_ID = 0;
        int Worker_ID = 0;
        int Firm_ID = 0;
    };
    struct Filled {
        QString Subject;
        QString Body;
        // From the order when there is one, else as given.
        int Firm_ID = 0;
        int Client_ID = 0;
        int Worker_ID = 0;
        QString ByOrders;
    };

    explicit TemplateFilling(AppContext& ctx);

    // sendMode 0: the client and performer of the input (and the order);
    // 1: contractId is a client; 2: a performer.
    Filled Fill(const Input& in, const QString& subject, const QString& body, int sendMode, int contractId);

    // The body alone for one recipient of a mass mailing.
    QString Body(const Input& in, const QString& body, int sendMode, int contractId);

    // A Word blank is filled as well: every value is worked out, also
    // those the body does not name.
    bool WithBlank = false;
    // The placeholders the last Body() filled and their values, as a Word
    // blank takes them.
    const QList<QPair<QString, QString>>& BlankValues() const { return m_blankValues; }

private:
    QString orderNumber(int orderId, QString* invoice, int* firm, int* client, int* worker);
    QString invoiceText(int invoiceId);
    AppContext& m_ctx;
    QList<QPair<QString, QString>> m_blankValues;
};

// A working copy of the Word blank (.docx) with the values put in, saved
// as the target (.docx); the blank itself is not written. Throws
// office::OfficeError.
void FillMailBlank(const QString& blank, const QList<QPair<QString, QString>>& values, const QString& target);

// A driver's passport as one line: "<series and number>, выдан <by whom>,
// <date>", blanks reduced; fewer than three lines stay as stored.
QString PassportText(const QString& stored);

// An amount as a plain number for a text: "1234.5", "1200".
QString PlainAmountText(Money m);

}  // namespace kv
