// The page "Комментарии" of the order window: the feed of the users'
// comments on the order, newest first, a box for a new one ("Отправить"
// stores it at once; a new order is stored first), "Обновить" and "Удалить".
// A window that is not a stored order (a new order, a duplicate) shows no
// comments.
#pragma once

#include <QObject>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kv {

class TOrderForm;
namespace ui {
class TLinkLabel;
}

class OrderCommentsPage : public QObject {
    Q_OBJECT

public:
    explicit OrderCommentsPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    void LoadComments();
    void SaveCommentBtnClick();
    void DeleteCommentBtnClick();

    QTableWidget* Comments = nullptr;
    QPlainTextEdit* NewComment = nullptr;
    QPushButton* SaveCommentBtn = nullptr;
    ui::TLinkLabel* RefreshCommentsBtn = nullptr;
    ui::TLinkLabel* DeleteCommentBtn = nullptr;

private:
    int orderId() const;

    TOrderForm& m_w;
    QWidget* m_page = nullptr;
};

}  // namespace kv
