// The card of a party whose requisites a document lacks, opened after the
// refusal was shown so that the user fills them.
#pragma once

#include "documents/PDUnit.h"

namespace kv {

class TChildWindowHost;

// Opens the firm's, the client's or the performer's card; nothing for
// DocumentCard::None.
void OpenRequisitesCard(TChildWindowHost& host, const DocumentCard& card);

}  // namespace kv
