#include "ui/CaptionHeader.h"

#include <QApplication>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv;

// A short caption in a column sized to its contents keeps its margins, in
// the header's font and in bold; a line break makes the widest line count.
TEST(CaptionHeader, ShortCaptionsKeepTheirMargins)
{
    for (const bool bold : {false, true}) {
        QTableWidget table(0, 3);
        ui::TCaptionHeader* header = ui::TCaptionHeader::Install(&table);
        EXPECT_EQ(table.horizontalHeader(), header);
        EXPECT_TRUE(header->sectionsClickable());
        table.setHorizontalHeaderLabels({QStringLiteral("Вкл."), QStringLiteral("Есть"), QStringLiteral("1 час /\nкм")});
        if (bold) {
            QFont f = header->font();
            f.setBold(true);
            header->setFont(f);
        }
        for (int c = 0; c < 3; ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        table.resize(400, 200);
        table.show();
        QApplication::processEvents();
        const QFontMetrics fm = header->fontMetrics();
        EXPECT_GE(header->sectionSize(0), fm.horizontalAdvance(QStringLiteral("Вкл.")) + 8) << bold;
        EXPECT_GE(header->sectionSize(1), fm.horizontalAdvance(QStringLiteral("Есть")) + 8) << bold;
        EXPECT_GE(header->sectionSize(2), fm.horizontalAdvance(QStringLiteral("1 час /")) + 8) << bold;
        EXPECT_GE(header->CaptionsWidth(), header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2));
    }
}
