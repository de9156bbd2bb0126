// The SMS texts of one order: a template's client text and driver text
// with their placeholders filled from the order, its vehicle, trailer,
// driver, client, contact person, route points and information positions;
// and the people of the order an SMS can go to.
#pragma once

#include <QString>

namespace kv {

class AppContext;
namespace office {
class TemplateFiller;
}

// The people of an order whom its SMS dialog offers, their numbers in the
// eleven-digit mobile form ("" when a number is no mobile one).
struct SmsOrderPeople {
    bool found = false;  // the order with its contact person and performer contact
    QString title;       // "По заказу № " and the number (the ID when it has none)
    QString clientName, clientPhone;
    QString agentName, agentPhone;
    QString driverName, driverPhone;
};

SmsOrderPeople LoadSmsOrderPeople(AppContext& ctx, int orderId);

// One composed text and its recipient.
struct SmsOrderText {
    bool composed = false;  // false: the order lacks a row the text needs
    QString text;
    QString phone;          // the recipient in display form ("+7…"), "" when no mobile number
};

class SmsOrderTexts {
public:
    explicit SmsOrderTexts(AppContext& ctx) : m_ctx(ctx) {}

    // The client's text of a template for the order, to the contact person.
    SmsOrderText ClientText(int orderId, const QString& tmpl);
    // The driver's text; not composed when the order has no driver (or lacks
    // its client or contact person).
    SmsOrderText DriverText(int orderId, const QString& tmpl);
    // The loading and unloading points as one line.
    QString RouteText(int orderId);

private:
    QString finish(int orderId, const QString& tmpl, office::TemplateFiller& filler);
    AppContext& m_ctx;
};

}  // namespace kv
