// "Партнерство Kalvaro": the partnership offer in two pages of text, then
// the clients (of the user's scope) and the performers that have an e-mail,
// to be ticked; "Сформировать" saves the ticked ones as a spreadsheet in the
// user's data folder and opens the composer with it for the program's
// maker; "Отправить @" opens a plain mail to the maker instead.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TDesktopForm;
struct PartnerRow;

class TPartnerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPartnerForm(AppContext& ctx);

    static TPartnerForm* Open(TDesktopForm& desk, QAction* command = nullptr);

    QTabWidget* PageControl = nullptr;
    QWidget* InfoPage = nullptr;
    QWidget* WorkPage = nullptr;
    QWidget* CLT_UNLOAD = nullptr;
    QWidget* WRK_UNLOAD = nullptr;
    QLabel* Message = nullptr;
    QLabel* WorkMessage = nullptr;
    // The offer's pictures: the program's sign and the bonus beside the
    // offer, the gain beside the steps.
    QLabel* Logo = nullptr;
    QLabel* Bonus = nullptr;
    QLabel* Profit = nullptr;
    QTableWidget* CLT_UNLOAD_Grid = nullptr;
    QTableWidget* WRK_UNLOAD_Grid = nullptr;
    QCheckBox* UNLOAD_SelectAll = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPointer<TDesktopForm> Desk;

    // The maker's address of the partnership (config.ini [Service] PartnerMail).
    QString PartnerAddress() const;

    void NextBtnClick();
    void StartBtnClick();
    void LoadData();
    void UNLOAD_SelectAllClick();
    // The spreadsheet of the ticked rows and the composer; the file's path
    // ("" when nothing was saved).
    QString ReportBtnClick();
    void SendBtnClick();
    // The ticked rows: the clients, then the performers.
    QList<PartnerRow> Ticked() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTableWidget* makeGrid(QWidget* page, const QString& caption, const QString& nameHeader, const QString& name);
    void fill(QTableWidget* grid, const QList<PartnerRow>& rows);
};

}  // namespace kv
