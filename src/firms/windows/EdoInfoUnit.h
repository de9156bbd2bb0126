// "Данные ЭДО": a firm's participant identifier in electronic document flow
// and the data of its EDO operator.
#pragma once

#include "firms/EdoData.h"
#include "shell/windows/ChildForm.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TEdoInfoForm : public TChildForm {
    Q_OBJECT

public:
    explicit TEdoInfoForm(AppContext& ctx);

    // Captioned "Данные ЭДО — <firm name>".
    static TEdoInfoForm* Open(TChildWindowHost& host, int firmId, const QString& firmName);

    int Firm_ID = 0;
    QLineEdit* edSenderID = nullptr;
    QLineEdit* EDOName = nullptr;
    QLineEdit* EDOINN = nullptr;
    QLineEdit* edSenderEDO = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void SaveBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The values as read, which an export stores as well: the save writes
    // only those changed here.
    EdoData m_read;
};

}  // namespace kv
