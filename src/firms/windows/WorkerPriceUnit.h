// "Условия исполнителя": the performer's terms and own prices, opened from
// the performer card. Besides the shared terms: the mark of the security
// check with its comment.
#pragma once

#include "firms/windows/TermsFormBase.h"

class QListWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;

class TWorkerPriceForm : public TTermsFormBase {
    Q_OBJECT

public:
    explicit TWorkerPriceForm(AppContext& ctx);

    static TWorkerPriceForm* Open(TChildWindowHost& host, int workerId, const QString& name);

    QGroupBox* CheckPanel = nullptr;
    QCheckBox* Verified = nullptr;
    QLabel* VerifiedCommentLabel = nullptr;
    QLineEdit* VerifiedComment = nullptr;

    // The page "Метки": the performer's tags and the other ones.
    QListWidget* TagGrid = nullptr;
    QListWidget* BaseGrid = nullptr;
    QLineEdit* TagSearch = nullptr;
    QToolButton* NextSearch = nullptr;   // "далее", shown while the field has the focus
    QToolButton* NoSearchBtn = nullptr;  // "Отменить поиск", shown while searching
    QPushButton* TagNewBtn = nullptr;
    QPushButton* TagRenameBtn = nullptr;
    QPushButton* TagDeleteBtn = nullptr;
    QPushButton* TagAddBtn = nullptr;
    QPushButton* TagRemoveBtn = nullptr;

    void LoadTags(const QList<int>& own);
    QList<int> OwnTags() const;
    void TagNewBtnClick();
    void TagRenameBtnClick();
    void TagDeleteBtnClick();
    void TagAddBtnClick();
    void TagRemoveBtnClick();
    // The next matching tag below the selected one.
    void NextSearchClick();

protected:
    void loadOwn(const CounterpartyTerms& t) override;
    void collectOwn(CounterpartyTerms& t) const override;

private:
    void applySearch();
    bool m_loading = false;
};

}  // namespace kv
