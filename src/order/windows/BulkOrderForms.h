// The windows that change the journal's selected orders at once:
// "Присвоение статуса" (a status, the archive mark or the edit lock) and
// "Установить признаки" (payments, payment terms, documents, paper copies
// of the payment documents, performer and own firms). Both are filled with
// the orders by the commands that open them; "Присвоить" / "Установить"
// apply the change in one go and close the window, or show why not and stay.
#pragma once

#include "order/BulkOrders.h"
#include "shell/windows/ChildForm.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv {

class TDesktopForm;

namespace ui {
class TLinkLabel;
}

class TSetStatusForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSetStatusForm(AppContext& ctx);

    // The pages the settings and the user's rights offer; the first shown
    // is the current one.
    void Setup(bool useOrderState);
    void SetOrders(const QList<int>& ids);

    QList<int> IDList;
    QTabWidget* Pager = nullptr;
    QWidget* StateSheet = nullptr;
    QWidget* ArchiveSheet = nullptr;
    QWidget* CloseOrderSheet = nullptr;
    QComboBox* OrderState = nullptr;
    ui::TLinkLabel* NoStatusBtn = nullptr;
    QRadioButton* Status1 = nullptr;
    QRadioButton* Status2 = nullptr;
    QRadioButton* CloseOrder = nullptr;
    QRadioButton* OpenOrder = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // What was sent on the last apply (for the notifications).
    std::function<void(const QList<BulkMailEvent>&)> SendEvents;

    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TMultiSetForm : public TChildForm {
    Q_OBJECT

public:
    explicit TMultiSetForm(AppContext& ctx);

    // The groups the user's rights and the settings offer, the lists of
    // active performers and own firms.
    void Setup(bool enableSecondFirm, const QStringList& firms);
    void SetOrders(const QList<int>& ids);
    void LoadData();

    QList<int> IDList;
    QString Cond;
    QTabWidget* Pager = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* WorkerNext = nullptr;

    // The group ticks, choice lists, date and text fields by their names
    // ("CLT", "ClientPayment", "ClientPayDate", "ClientPaymentOrder",
    // "ClientClearPrepay", "ChangeWorker", "Worker"...).
    template <class T>
    T* Field(const QString& name) const
    {
        return qobject_cast<T*>(m_fields.value(name));
    }

    // What the ticked groups ask for.
    BulkMarks Marks() const;
    std::function<void(const QList<BulkMailEvent>&)> SendEvents;

    // The progress of a run, shown in place of the order count.
    QProgressBar* Progress = nullptr;

    void OKBtnClick();
    bool FormCloseQuery() override;
    void WorkerSearchChange(const QString& text);
    void WorkerNextClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Group {
        QCheckBox* tick = nullptr;
        QComboBox* choice = nullptr;
        QList<QWidget*> shownWhenOn;   // date and text fields
        QCheckBox* clearPrepay = nullptr;
    };
    void addGroup(QWidget* page, const QString& tick, const QString& tickCaption, const QString& choice,
                  const QStringList& items, const QString& date, const QString& text = {}, int textLimit = 0,
                  const QString& textCaption = {}, const QString& clear = {});
    void groupChanged(const QString& tick);
    void endRun();
    bool m_running = false;
    bool m_stop = false;
    QMap<QString, QWidget*> m_fields;
    QMap<QString, Group> m_groups;
    QMap<QString, QWidget*> m_pages;
};

// Opens the windows for the journal's selected orders (none selected: the
// message, and no window).
void OpenSetStatus(TDesktopForm& desktop);
void OpenMultiSet(TDesktopForm& desktop);

}  // namespace kv
