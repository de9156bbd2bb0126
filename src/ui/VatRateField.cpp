/*
 * Gives a rate field a completer on the first call; later calls keep that completer and only
 * replace the strings in its model, so a changed day never stacks up completers.
 */
#include "ui/VatRateField.h"

#include "shell/VatRates.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

namespace kv::ui {

void OfferVatRates(QLineEdit* field, const QDate& day)
{
    if (!field)
        return;
    QCompleter* rates = field->completer();
    if (!rates) {
        rates = new QCompleter(new QStringListModel(field), field);
        // Unfiltered, so the popup lists all the day's rates whatever digits are already typed.
        rates->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        field->setCompleter(rates);
    }
    if (auto* model = qobject_cast<QStringListModel*>(rates->model()))
        model->setStringList(VatRatesInForce(day));
}

}  // namespace kv::ui
