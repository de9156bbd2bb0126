// "Статусы полномочий": the rights profiles by name. "Создать" asks for a
// name and opens the new profile's editor, "Редактировать" opens the editor,
// "Переименовать" asks for a new name, "Удалить" deletes a profile no active
// user holds, after a question. One list at a time, from the ribbon or from
// the user card.
#pragma once

#include "admin/RightsProfiles.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;
class TStatusEditForm;

class TStatusManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TStatusManagerForm(AppContext& ctx);

    static TStatusManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QPushButton* RenameBtn = nullptr;
    void RenameBtnClick(int id);
    // The editor of the profile.
    TStatusEditForm* OpenEditor(int id);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override { OpenEditor(id); }
    void DeleteBtnClick(int id) override;

private:
    RightsProfileStore m_store;
};

}  // namespace kv
