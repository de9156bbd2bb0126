// "Метки транспорта": the tags of one vehicle beside the other vehicle tags.
// Tags move between the two lists and reach the vehicle with "Сохранить";
// creating, renaming and deleting a tag takes effect at once. Opened from
// the vehicle card.
#pragma once

#include "shell/windows/ChildForm.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kv {

class TAutoCondForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAutoCondForm(AppContext& ctx);

    static TAutoCondForm* Open(TChildWindowHost& host, int vehicleId, const QString& name);

    int T_ID = 0;
    QString CurName;

    QListWidget* TagGrid = nullptr;   // "Метки транспорта:"
    QListWidget* BaseGrid = nullptr;  // "Доступные метки:"
    QLineEdit* TagSearch = nullptr;
    QToolButton* NextSearch = nullptr;
    QToolButton* NoSearchBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* RenameBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Fills both lists from the stored tags, the vehicle's being `own`.
    void LoadTags(const QList<int>& own);
    QList<int> OwnTags() const;
    void AddBtnClick();
    void RemoveBtnClick();
    void NewBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void NextSearchClick();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applySearch();
};

}  // namespace kv
