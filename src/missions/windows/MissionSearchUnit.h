// "Поиск поручения": missions that concern the user by a phrase, creator,
// addressee, status and the days of their moments; "Найти" shows them in the
// journal that opened the search and closes it, "Показать" leaves it open.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;
class TMissionForm;

class TMissionSearchForm : public TChildForm {
    Q_OBJECT

public:
    explicit TMissionSearchForm(AppContext& ctx);
    static TMissionSearchForm* Open(TChildWindowHost& host, TMissionForm* owner);

    QPointer<TMissionForm> OwnerForm;

    QLineEdit* FindText = nullptr;
    QTabWidget* SearchType = nullptr;
    QCheckBox* UseCreator = nullptr;
    QLineEdit* Creator = nullptr;
    int CreatorTag = 0;
    QPushButton* SelectCreatorBtn = nullptr;
    QCheckBox* UseWorker = nullptr;
    QLineEdit* Worker = nullptr;
    int WorkerTag = 0;
    QPushButton* SelectWorkerBtn = nullptr;
    QCheckBox* UseStatus = nullptr;
    QComboBox* Status = nullptr;
    QCheckBox* UseCreateDate = nullptr;
    QDateEdit* CreateDate = nullptr;
    QCheckBox* UseFinishNeedDate = nullptr;
    QDateEdit* FinishNeedDate = nullptr;
    QCheckBox* UseAcceptDate = nullptr;
    QDateEdit* AcceptDate = nullptr;
    QCheckBox* UseDiscardDate = nullptr;
    QDateEdit* DiscardDate = nullptr;
    QCheckBox* UseFinishDate = nullptr;
    QDateEdit* FinishDate = nullptr;
    QCheckBox* UseShelveDate = nullptr;
    QDateEdit* ShelveDate = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ShowBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // "Найти" (close) or "Показать" (stay open).
    void OKBtnClick(bool close);
};

}  // namespace kv
