// Filling an e-mail template: the placeholders of the subject and the body
// replaced from the order, the orders of a list, the client, the performer
// and the own firm. Every replacement replaces all occurrences, with case.
#pragma once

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

private:
    QString orderNumber(int orderId, QString* invoice, int* firm, int* client, int* worker);
    QString invoiceText(int invoiceId);
    AppContext& m_ctx;
};

// A driver's passport as one line: "<series and number>, выдан <by whom>,
// <date>", blanks reduced; fewer than three lines stay as stored.
QString PassportText(const QString& stored);

}  // namespace kv
