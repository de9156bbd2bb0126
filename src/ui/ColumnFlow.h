// A page of columns that stand side by side while the page is wide enough
// and go on below the others when it is not (a larger font, a narrow
// window), so that a settings page never needs a horizontal scroll bar.
// Each column is a widget of its own; a row is as high as its highest
// column, and columns sit at the top of their row.
#pragma once

#include <QLayout>
#include <QList>

namespace kv::ui {

class TColumnFlow : public QLayout {
public:
    explicit TColumnFlow(QWidget* parent, int columnSpacing, int rowSpacing);
    ~TColumnFlow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the columns in rect (or only measures); the height used.
    int place(const QRect& rect, bool measureOnly) const;

    QList<QLayoutItem*> m_items;
    int m_columnSpacing;
    int m_rowSpacing;
};

}  // namespace kv::ui
