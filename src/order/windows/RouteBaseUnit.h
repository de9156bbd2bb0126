// The pick list: one column of values to choose from, handed to the window
// that opened it. Past loading points, unloading points and cargo names of
// orders come with a search, the client filter, the finished orders on
// demand and the values hidden from the list ("Скрыть", "Вернуть"); the
// fixed lists come as they are.
#pragma once

#include "order/PickLists.h"
#include "shell/windows/ChildForm.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TRouteBaseForm : public TChildForm {
    Q_OBJECT

public:
    explicit TRouteBaseForm(AppContext& ctx);

    struct Opening {
        QString baseName;   // "RouteItemBaseForm", "RouteBaseForm" with a number…
        QString caption;    // "Поиск пункта загрузки"
        std::optional<PastList> past;  // past values; else the fixed list below
        QStringList fixed;
        int clientId = 0;
        bool canHide = false;
        bool boldFirst = false;  // the first row in bold (the main contract kind)
        std::function<void(const QString&)> deliver;
        // Instead of deliver: the chosen row's number (from 0) and value.
        std::function<void(int, const QString&)> deliverRow;
        // A button that takes the value away instead ("Нет услуги"); shown
        // when set.
        QString noneCaption;
        std::function<void()> none;
    };
    static TRouteBaseForm* Open(TChildWindowHost& host, Opening opening);

    QLineEdit* RouteSearch = nullptr;
    QWidget* NextSearch = nullptr;  // "далее": the next row holding the text
    QListWidget* Route = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QCheckBox* OnlyClientBase = nullptr;
    QCheckBox* UseArchive = nullptr;
    QCheckBox* UseStop = nullptr;
    QPushButton* HideBtn = nullptr;
    QPushButton* RestoreBtn = nullptr;
    QPushButton* NoneBtn = nullptr;

    void LoadData();
    void Search(bool next);
    void SelectBtnClick();
    void HideBtnClick();
    void RestoreBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString current() const;
    Opening m_opening;
};

}  // namespace kv
