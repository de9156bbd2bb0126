// The import templates: the list of a mode's templates (opened from the
// import window), the template editor (from the list) and the column picker
// (from the editor). Each keeps the window that opened it and calls it back:
// a saved template is chosen in the import window's template list.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QList>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kv {

class TImportToolForm;
class TImportTemplateEditForm;
class TAddTemplateFieldForm;

class TImportTemplateManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TImportTemplateManagerForm(AppContext& ctx);

    int Mode = 0;
    QPointer<TImportToolForm> OwnerForm;

    QTreeWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    // Rebuilds the import window's template list and chooses s there.
    void UpdateList(const QString& s);
    // The selected template's ID; 0 when none.
    int SelectedID() const;

    // Opens an editor of the template (0: a new one).
    TImportTemplateEditForm* OpenEditor(int id);

    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TImportTemplateEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TImportTemplateEditForm(AppContext& ctx);

    int Mode = 0;
    QPointer<TImportTemplateManagerForm> OwnerForm;
    int Template_ID = 0;  // 0 for a new template

    QLineEdit* ReportName = nullptr;
    QTreeWidget* Grid = nullptr;  // the title and "Удалить" of each column
    QPushButton* NewBtn = nullptr;     // "Добавить поле"
    QPushButton* DeleteBtn = nullptr;  // "Удалить поле"
    QPushButton* OKBtn = nullptr;      // "Создать" / "Сохранить"
    QPushButton* CancelBtn = nullptr;

    void LoadTemplate(int id);
    // Appends a column (a code already there is added again).
    void AddField(int code);
    // The codes in the list's order.
    QList<int> Codes() const;

    // Opens a column picker for this editor.
    TAddTemplateFieldForm* OpenPicker();

    void NewBtnClick();
    void DeleteBtnClick();
    void OKBtnClick();
};

class TAddTemplateFieldForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAddTemplateFieldForm(AppContext& ctx);

    int Mode = 0;
    QPointer<TImportTemplateEditForm> OwnerForm;

    QTreeWidget* Grid = nullptr;  // "Выберите поле:"
    QPushButton* OKBtn = nullptr;    // "Добавить"
    QPushButton* MoreBtn = nullptr;  // "Добавить еще..."
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Adds the selected code to the editor; false when none is selected.
    bool AddSelected();
};

TImportTemplateManagerForm* OpenImportTemplateManager(TImportToolForm& owner, int mode);

}  // namespace kv
