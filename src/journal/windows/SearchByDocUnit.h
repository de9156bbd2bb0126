// The search by a document's number TSearchByDocForm ("Поиск документа"):
// the number, one of seven areas; the orders found become the journal's
// search result and the window closes. The area of the last search that
// found something is remembered (properties.ini, SearchByDoc/DocType).
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv {

class TDesktopForm;
class TOrdersListForm;

class TSearchByDocForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSearchByDocForm(AppContext& ctx);

    std::function<TOrdersListForm*()> Journal;

    QLineEdit* DocNum = nullptr;
    QCheckBox* DocType[7] = {};  // areas 1..7
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The area ticked now (1..7).
    int Area() const;
    void SetArea(int area);
    void ApplyBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

TSearchByDocForm* OpenSearchByDoc(TDesktopForm& desktop);

}  // namespace kv
