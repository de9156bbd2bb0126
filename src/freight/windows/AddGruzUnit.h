// "Размещение груза на АТИ": an order's cargo as a load offer on the freight
// exchange — prefilled from the order, corrected by the user, checked against
// the exchange's rules and dictionaries and sent. Each dictionary field has a
// link "Изменить" to its dictionary picker (TAtiBaseForm).
#pragma once

#include "freight/CargoPosting.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
}  // namespace ui

class TAddGruzForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAddGruzForm(AppContext& ctx);

    // The posting window of a stored order (base name "AddOrderGruzForm"
    // from the journal, "AddGruzForm" + the order window's number from it).
    static TAddGruzForm* OpenForOrder(TChildWindowHost& host, qint64 orderId, const QString& baseName);
    // The posting window filled with a posting.
    static TAddGruzForm* Open(TChildWindowHost& host, const freight::CargoPosting& posting, const QString& baseName);

    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QLineEdit* Load = nullptr;
    QLineEdit* Unload = nullptr;
    QLineEdit* Gruz = nullptr;
    QLineEdit* GruzMass = nullptr;
    QLineEdit* GruzVol = nullptr;
    QLineEdit* GruzComplect = nullptr;
    QLineEdit* GruzLoad = nullptr;
    QLineEdit* GruzUnload = nullptr;
    QLineEdit* CarType = nullptr;
    ui::TMoneyEdit* WorkerSumm = nullptr;
    QComboBox* PayType = nullptr;
    QList<ui::TLinkLabel*> ChangeLinks;  // "Изменить" by kind 1..7
    QPushButton* OKBtn = nullptr;        // "Разместить"
    QPushButton* CancelBtn = nullptr;
    QPushButton* MyLoadsBtn = nullptr;   // " Ваши грузы на АТИ"

    // The field of a dictionary kind (1..7).
    QLineEdit* FieldOf(int kind) const;
    void Fill(const freight::CargoPosting& p);
    freight::CargoPosting Posting() const;
    // The city of an address the dictionary knows (the address when none).
    QString GetCity(const QString& s) const;

    void OKBtnClick();
    void ChangeClick(int kind);
    void MyLoadsClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fail(const QString& message);
    void applyColors();
};

class TAtiBaseForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAtiBaseForm(AppContext& ctx);

    static TAtiBaseForm* Open(TChildWindowHost& host, TAddGruzForm* owner, int kind);

    QPointer<TAddGruzForm> OwnerForm;
    int RouteType = 0;
    QLineEdit* Find = nullptr;
    ui::TLinkLabel* NextBtn = nullptr;  // "далее"
    QTableWidget* Route = nullptr;
    QPushButton* SelectBtn = nullptr;   // "Выбрать"
    QPushButton* CancelBtn = nullptr;

    static QString CaptionOf(int kind);
    void LoadData();
    void FindChange();
    void FindNext();
    void SelectBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool cityKind() const;
    void selectFrom(int row);
};

}  // namespace kv
