/*
 * Turns a document's reference to a party into the matching editor window: the kind picks the form
 * and the id picks the record.
 */
#include "documents/windows/RequisitesCard.h"

#include "clients/windows/ClientEditUnit.h"
#include "firms/windows/PersonalDataUnit.h"
#include "performers/windows/WorkerEditUnit.h"

namespace kv {

void OpenRequisitesCard(TChildWindowHost& host, const DocumentCard& card)
{
    // An id of zero or less names no record, so nothing opens whatever the kind.
    if (card.id <= 0)
        return;
    switch (card.kind) {
    case DocumentCard::Firm:
        TPersonalDataForm::Open(host, card.id);
        break;
    case DocumentCard::Client: {
        TClientEditForm::OpenRequest r;
        r.id = card.id;
        TClientEditForm::Open(host, r);
        break;
    }
    case DocumentCard::Performer:
        TWorkerEditForm::Open(host, card.id);
        break;
    case DocumentCard::None:
        break;
    }
}

}  // namespace kv
