#include "shell/windows/FirmBox.h"

#include "shell/ReferenceCaches.h"

#include <QComboBox>

namespace kv {

void AddOwnFirms(const OwnFirms& firms, QComboBox* box)
{
    for (const OwnFirms::Firm& f : firms.firms)
        box->addItem(f.name, f.id);
    SelectWorkingFirm(firms, box);
}

void SelectWorkingFirm(const OwnFirms& firms, QComboBox* box)
{
    int at = -1;
    if (firms.CurrentFirmID != 0) {
        at = box->findData(firms.CurrentFirmID);
        if (at < 0)
            at = box->findText(firms.CurrentFirm);
    }
    if (at < 0)
        at = box->findText(firms.DefaultFirm);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

}  // namespace kv
