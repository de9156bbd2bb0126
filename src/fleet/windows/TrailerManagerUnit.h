// The trailer list "Прицепы": the active trailers by make and number, found
// by hiding the rows that do not match. One at a time, opened from the
// ribbon (and, for an order window, with that window's row and slot 40, which
// then hears of new trailers). It creates, edits and deletes trailers and
// attaches them to vehicles.
#pragma once

#include "shell/windows/CatalogueForms.h"

class QAction;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TTrailerManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TTrailerManagerForm(AppContext& ctx);

    static TTrailerManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

    QPushButton* JoinBtn = nullptr;  // "Привязать"
    void JoinBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
