// "Оригиналы документов": the delivery marks of the documents chosen in a
// journal or a chooser set at once, and "Смена банка": our account that
// chosen performer documents are paid from.
#pragma once

#include "finance/PDMarks.h"
#include "finance/windows/FinanceCard.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace kv {

class TChildWindowHost;

class TSetOrigForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TSetOrigForm(AppContext& ctx);

    // Mode 1 the client journal, 2 the client invoice chooser, 3 the
    // performer journal, 4 the performer invoice chooser; the marks preset
    // from the first document (the choosers preset sent and received only).
    // Nothing without the right to mark documents of that side or without
    // documents.
    static TSetOrigForm* Open(TChildWindowHost& host, int mode, const QList<int>& ids, QWidget* owner);

    int Mode = 1;
    QList<int> Ids;
    QPointer<QWidget> OwnerForm;

    QLabel* TitleLabel = nullptr;
    QCheckBox* Sent = nullptr;
    QDateEdit* SentDate = nullptr;
    QCheckBox* Orig = nullptr;
    QDateEdit* OrigDate = nullptr;
    QCheckBox* Scan = nullptr;
    QDateEdit* ScanDate = nullptr;
    QLabel* PDCountLabel = nullptr;

    void Preset(const PDMarksState& s, bool scanToo);
    // The marks as "Присвоить" writes them: a mark not touched keeps each
    // document's own.
    PDMarkSet Marks() const;

protected:
    Booking Store() override;

private:
    struct Mark {
        QCheckBox* box;
        QDateEdit* date;
        bool touched = false;
    };
    Mark m_marks[3];
};

class TPDBankChangeForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TPDBankChangeForm(AppContext& ctx);

    // Performer documents ("PDBankChangeForm"); nothing without the right
    // to edit them or without documents.
    static TPDBankChangeForm* Open(TChildWindowHost& host, const QList<int>& ids, QWidget* owner);

    QList<int> Ids;
    QPointer<QWidget> OwnerForm;
    QComboBox* Bank = nullptr;
    QLabel* PDCountLabel = nullptr;

    void LoadData();

protected:
    Booking Store() override;
};

}  // namespace kv
