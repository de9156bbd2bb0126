// The page "Этапы" of the order window: the subcontractors engaged on the
// order next to its performer, with their route, invoice and sum (red while
// unpaid), and their total. "Удалить" takes a stage out of the order; it is
// deleted with the order's save. A window that is not a stored order (a new
// order, a duplicate) lists none.
#pragma once

#include "order/OrderPages.h"

#include <QObject>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kv {

class TOrderForm;

class OrderStagesPage : public QObject {
    Q_OBJECT

public:
    explicit OrderStagesPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    void LoadWorkerList();
    void DelSubWorkerBtnClick();
    // The total of the stages listed.
    Money CurSubWorkerSumm() const { return m_total; }

    QTableWidget* SubWorkerList = nullptr;
    QLabel* SubWorkerSumm = nullptr;
    QPushButton* DelSubWorkerBtn = nullptr;
    // "ПД от Исп": the performer's documents of the current stage.
    QPushButton* PDWorkerOrderBtn = nullptr;
    void PDWorkerOrderBtnClick();
    // The stage's request: "Заявка Исп" shown, "Уже подписанная" shown on
    // the blank with the stamp, "Отправить @" saved and mailed.
    QPushButton* PrintWorkerOrderBtn = nullptr;
    QPushButton* SignWorkerOrderBtn = nullptr;
    QPushButton* SendWorkerOrderBtn = nullptr;
    void PrintWorkerOrderBtnClick() { WorkerOrder(false, false); }
    void SignWorkerOrderBtnClick() { WorkerOrder(true, false); }
    void SendWorkerOrderBtnClick() { WorkerOrder(true, true); }
    // "Журнал ПД от Исп": the performer's documents issued for the stage.
    QPushButton* PDWorkerOrderLogBtn = nullptr;
    void PDWorkerOrderLogBtnClick();

private:
    // Привлечены.ID of the current row; 0 without one.
    int CurrentStage() const;
    // The stored order whose stages these are; 0 for a new order and for a
    // preorder (its number is no order's).
    int orderId() const;
    void WorkerOrder(bool signedBlank, bool toSend);
    TOrderForm& m_w;
    QWidget* m_page = nullptr;
    Money m_total;
};

}  // namespace kv
