// The money of every payment document, client's, own firm's and
// performer's, of each kind (invoice, VAT invoice, act, transfer
// document): the VAT of each amount, the lines that show the amounts, and
// the totals. The totals are the sums of the lines, so that the lines add
// up to the totals row on every form and the kinds of one package agree
// to the kopeck.
//
//   PaymentDocument doc;
//   doc.lines << line;                                // the line's texts
//   AddDocumentAmount(doc, amount, true, 0);          // shown by line 0
//   FinishDocumentMoney(doc, terms);
#pragma once

#include "documents/PDUnit.h"

namespace kv {

// The VAT of a document: its rate, the rule (NdsInside, NdsApart,
// NdsOnTop), no VAT, and the VAT of the total counted once.
struct VatTerms {
    int rate = 20;
    int rule = NdsInside;
    bool withoutVat = false;
    bool recount = false;
};

// An amount of the document, shown by the line of that index (-1 none).
void AddDocumentAmount(PaymentDocument& doc, Money amount, bool vatBearing, int line);

// Each amount's VAT (inside the amount; on top of it under the rule "on
// top"; none when it bears none), to the kopeck; the line that shows it
// gets the amount with the VAT (gross), the VAT and the price and sum the
// invoice and the act show (net of the VAT under the rules "apart" and "on
// top"). The document: Total the sum of the gross amounts, Vat the sum of
// the VAT, VatBase the amounts that bear VAT, TotalRow the invoice's first
// total (net of the VAT but under the rule "inside"), NoVat, VatLabel.
// With recount the VAT is that of the amounts bearing it taken together,
// and the difference from the sum of the lines' VAT (a few kopecks) goes
// to the line of the largest such amount, so the lines still add up.
void FinishDocumentMoney(PaymentDocument& doc, const VatTerms& terms);

}  // namespace kv
