/*
 * Fills a combo box with the user's own firms, each name carrying its ID as item data, and then
 * selects one. The list comes from the shared caches and is loaded on first need.
 */
#include "shell/windows/FirmBox.h"

#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QComboBox>

namespace kv {

void AddOwnFirms(const OwnFirms& firms, QComboBox* box)
{
    for (const OwnFirms::Firm& f : firms.firms)
        box->addItem(f.name, f.id);
    SelectWorkingFirm(firms, box);
}

const OwnFirms& LoadedOwnFirms(AppContext& ctx)
{
    ReferenceCaches& caches = ctx.caches();
    if (!caches.Firms.loaded)
        LoadFirmList(ctx.db(), ctx.session(), false, caches);
    return caches.Firms;
}

void FillOwnFirms(AppContext& ctx, QComboBox* box)
{
    box->clear();
    AddOwnFirms(LoadedOwnFirms(ctx), box);
}

void SelectWorkingFirm(const OwnFirms& firms, QComboBox* box)
{
    int at = -1;
    // ID 0 means no working firm. Otherwise the ID is tried before the name.
    if (firms.CurrentFirmID != 0) {
        at = box->findData(firms.CurrentFirmID);
        if (at < 0)
            at = box->findText(firms.CurrentFirm);
    }
    if (at < 0)
        at = box->findText(firms.DefaultFirm);
    // findText gives -1 when the main firm is missing too, which becomes index 0.
    box->setCurrentIndex(at < 0 ? 0 : at);
}

}  // namespace kv
