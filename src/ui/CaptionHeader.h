// The column header of a grid whose short captions keep their room: a
// section sized to its contents is never narrower than its caption and the
// margins on both sides (the style alone may leave a short caption, or one
// in bold, touching its borders or cut).
#pragma once

#include <QHeaderView>

class QTableView;

namespace kv::ui {

class TCaptionHeader : public QHeaderView {
public:
    // Clickable and highlighting, as a table's own header.
    explicit TCaptionHeader(QWidget* parent = nullptr);

    // Gives the table a header of this kind (before its captions are set).
    static TCaptionHeader* Install(QTableView* table);

    // The room of the shown sections' captions, side by side.
    int CaptionsWidth() const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace kv::ui
