// The main window's status bar: each panel as wide as its text needs in the
// bar's font (no text cut while the bar has room), the click zones with the
// panels where they are.
#include "shell/WindowProtocol.h"
#include "support/LayoutCheck.h"
#include "ui/StatusPanels.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(StatusPanels, EachPanelFitsItsTextAt9And12Points)
{
    const QStringList texts = {"Заказов:  1 000 000 из 1 000 000", "Выделено:  187 000",
                               "Результаты поиска:  187 000", "Константинопольский Александр Валерьевич",
                               "Заявка перевозчику (подробная)", "ООО «Транс-Сервис», ООО «Грузовичок»"};
    for (int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::AppFontSize size(points);
        ui::TStatusPanels bar;
        bar.resize(2400, bar.height());
        for (int i = 0; i < texts.size(); ++i)
            bar.setPanelText(i, texts[i]);
        bar.setPanelBold(2, true);
        const QList<int> widths = bar.panelWidths();
        ASSERT_EQ(widths.size(), kStatusPanelCount);
        for (int i = 0; i < kStatusPanelCount; ++i) {
            QFont f = bar.font();
            f.setBold(i == 2);
            // The text stands 8 pixels in and keeps 6 to the panel's edge.
            EXPECT_GE(widths[i] - 14, QFontMetrics(f).horizontalAdvance(texts[i])) << texts[i].toStdString();
            EXPECT_GE(widths[i], kStatusPanelWidths[i]);
        }
        EXPECT_GE(bar.height(), bar.fontMetrics().height() + 4);
        // A short text keeps the standard width.
        bar.setPanelText(0, "4");
        EXPECT_EQ(bar.panelWidths()[0], kStatusPanelWidths[0]);
    }
}

TEST(StatusPanels, ZonesFollowThePanels)
{
    // The order count grown by 100 pixels moves the filter's zone with it.
    QList<int> widths(std::begin(kStatusPanelWidths), std::end(kStatusPanelWidths));
    widths[0] += 100;
    EXPECT_EQ(StatusBarZone(300, widths), StatusZone::None);
    EXPECT_EQ(StatusBarZone(365, widths), StatusZone::Filter);
    EXPECT_EQ(StatusBarZone(595, widths), StatusZone::Filter);
    EXPECT_EQ(StatusBarZone(796, widths), StatusZone::PrintKind);
    EXPECT_EQ(StatusBarZone(946, widths), StatusZone::Firm);
    // With the standard widths, the zones of the standard bar.
    widths[0] -= 100;
    for (int x : {0, 264, 265, 495, 496, 695, 696, 845, 846, 3000, 3001})
        EXPECT_EQ(StatusBarZone(x, widths), StatusBarZone(x)) << x;
}
