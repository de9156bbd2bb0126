#include "documents/DocumentMoney.h"

namespace kv {

void AddDocumentAmount(PaymentDocument& doc, Money amount, bool vatBearing, int line)
{
    doc.Amounts.append({amount, vatBearing, line});
}

namespace {

// The VAT of an amount under the terms.
Money vatOf(Money amount, bool bearing, const VatTerms& t)
{
    if (!bearing)
        return {};
    return t.rule == NdsOnTop ? VatOnTop(amount, t.rate) : VatInside(amount, t.rate);
}

// The line's cells from its gross amount and VAT.
void show(DocumentLine& l, Money gross, Money vat, bool bearing, const VatTerms& t)
{
    l.gross = gross;
    l.vat = vat;
    l.vatFree = !bearing;
    const Money net = gross - vat;
    l.sum = t.rule == NdsInside ? gross : net;
    // A line of one unit (or counted as a whole) costs its sum; a tariff or
    // a service keeps the price per unit the caller gave it.
    if (!l.quantity)
        l.price = l.sum;
}

}  // namespace

void FinishDocumentMoney(PaymentDocument& doc, const VatTerms& t)
{
    doc.Total = doc.Vat = doc.VatBase = Money();
    Money bearingAmounts;
    int largest = -1;
    for (int i = 0; i < doc.Amounts.size(); ++i) {
        const DocumentAmount& a = doc.Amounts[i];
        const Money vat = vatOf(a.amount, a.vatBearing, t);
        const Money gross = t.rule == NdsOnTop ? a.amount + vat : a.amount;
        doc.Total += gross;
        doc.Vat += vat;
        if (a.vatBearing) {
            bearingAmounts += a.amount;
            doc.VatBase += a.amount;
            if (a.line >= 0 && (largest < 0 || a.amount > doc.Amounts[largest].amount))
                largest = i;
        }
        if (a.line >= 0 && a.line < doc.lines.size())
            show(doc.lines[a.line], gross, vat, a.vatBearing, t);
    }
    if (t.recount && !t.withoutVat && doc.Amounts.size() > 1) {
        // The VAT of the total: the amounts bearing it taken together.
        const Money once = vatOf(bearingAmounts, true, t);
        const Money diff = once - doc.Vat;
        if (diff != Money()) {
            // The largest line shown takes the difference; amounts shown by
            // lines of their own (tariffs) leave it to the totals alone.
            if (largest >= 0) {
                const DocumentAmount& a = doc.Amounts[largest];
                DocumentLine& l = doc.lines[a.line];
                const Money vat = l.vat + diff;
                show(l, t.rule == NdsOnTop ? a.amount + vat : l.gross, vat, true, t);
            }
            doc.Vat = once;
            if (t.rule == NdsOnTop)
                doc.Total += diff;
        }
    }
    doc.TotalRow = t.rule == NdsInside ? doc.Total : doc.Total - doc.Vat;
    doc.NoVat = t.withoutVat && doc.Vat == Money();
    if (doc.NoVat)
        doc.VatLabel = QStringLiteral("Без налога (НДС)");
    else if (t.rule == NdsApart || t.rule == NdsOnTop)
        doc.VatLabel = QStringLiteral("НДС (%1%):").arg(t.rate);
    else
        doc.VatLabel = QStringLiteral("В том числе НДС (%1%):").arg(t.rate);
}

}  // namespace kv
