// A VAT rate typed as digits, with the rates in force for a day offered
// under it as the user types (the standard rate of the day first).
#pragma once

#include <QDate>

class QLineEdit;

namespace kv::ui {

// Offers the rates in force on day under the field (again after the day
// changed).
void OfferVatRates(QLineEdit* field, const QDate& day);

}  // namespace kv::ui
