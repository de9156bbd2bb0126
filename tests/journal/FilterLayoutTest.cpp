// How the filter window and the searches are laid out: their texts fit, at
// the program's font and a larger one, in their frames of the main window;
// the tints of "Цветовые акценты полей".
#include "FilterWindows.h"
#include "journal/FilterPresets.h"
#include "journal/windows/FilterUnit.h"
#include "journal/windows/FlowSearch.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/SearchByDocUnit.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"
#include "ui/Theme.h"

#include <QAbstractSpinBox>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

// The texts of the three windows fit at the program's font and a larger one,
// on every page of the filter window.
TEST_P(FilterWindows, TextsFit)
{
    if (server())
        GTEST_SKIP() << "the same windows as on the file database";
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TFilterForm filter(ctx);
        filter.LoadData();
        test::ShowLaidOut(&filter);
        for (int page = 0; page < filter.Pages->count(); ++page) {
            filter.Pages->setCurrentIndex(page);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(&filter), QStringList()) << points << " " << page;
        }
        TSearchByDocForm doc(ctx);
        test::ShowLaidOut(&doc);
        EXPECT_EQ(test::TextFaults(&doc), QStringList()) << points;
        TSearchByKeywordForm keyword(ctx);
        test::ShowLaidOut(&keyword);
        EXPECT_EQ(test::TextFaults(&keyword), QStringList()) << points;
    }
}

// The filter window opened from the ribbon, at the program's font and a
// larger one, with long names in its lists: every page, visited forth and
// back, fits its frame (nothing cut, every tab shown, the rows from the top
// of the page), and the dates of "Документы:" show with their labels only for
// "Получены".
TEST_P(FilterWindows, PagesFitTheirFrame)
{
    if (server())
        GTEST_SKIP() << "the same window as on the file database";
    ctx.db().exec(QStringLiteral("insert into Источники (Наименование, Active) values "
                                 "('Рекомендация постоянного клиента из соседнего района', 1)"));
    ctx.db().exec(QStringLiteral("insert into Фирмы (Firm, Active) values "
                                 "('ООО «Северо-Западная транспортная компания»', 1)"));
    for (const int points : {9, 12}) {
        // The program started at that font.
        const test::AppFontSize font(points);
        RemakeDesk();
        desk->Command(cmd::FilterBtn)->trigger();
        settleFilter();
        TFilterForm* f = active<TFilterForm>();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->font().pointSize(), points);
        QWidget* frame = f->SubWindow();
        ASSERT_NE(frame, nullptr);
        QList<int> visits;
        for (int page = 0; page < f->Pages->count(); ++page)
            visits << page;
        for (int page = f->Pages->count() - 2; page >= 0; --page)
            visits << page;
        for (const int page : visits) {
            f->Pages->setCurrentIndex(page);
            test::SettleLayouts();
            const QString where = QStringLiteral("%1 pt, page %2").arg(points).arg(f->Pages->tabText(page));
            EXPECT_EQ(test::TextFaults(f), QStringList()) << where.toStdString();
            EXPECT_EQ(CutWidgets(f, frame), QStringList()) << where.toStdString();
            QTabBar* tabs = f->Pages->tabBar();
            EXPECT_GE(tabs->tabRect(0).left(), 0) << where.toStdString();
            EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << where.toStdString();
            // The first row at the top of its page.
            const QCheckBox* first = nullptr;
            for (QCheckBox* box : f->Pages->currentWidget()->findChildren<QCheckBox*>()) {
                if (box->isVisible() && (!first || box->y() < first->y()))
                    first = box;
            }
            ASSERT_NE(first, nullptr) << where.toStdString();
            EXPECT_LT(first->y(), 2 * first->height()) << where.toStdString();
        }
        // "Документы:" with its dates and their labels only for "Получены".
        for (const FilterField field : {FilterField::ClientDocuments, FilterField::WorkerDocuments}) {
            const auto& docs = f->Row(field);
            f->Pages->setCurrentWidget(docs.box->parentWidget());
            test::SettleLayouts();
            for (const int entry : {-1, 0, 1, 0, -1}) {
                docs.list->setCurrentIndex(entry);
                for (QWidget* w : {static_cast<QWidget*>(docs.from), static_cast<QWidget*>(docs.to),
                                   static_cast<QWidget*>(docs.fromLabel), static_cast<QWidget*>(docs.toLabel)}) {
                    ASSERT_NE(w, nullptr);
                    EXPECT_EQ(w->isVisible(), entry == 0) << int(field) << " " << entry;
                }
            }
            test::SettleLayouts();
            EXPECT_EQ(CutWidgets(f, frame), QStringList()) << points;
        }
        // The grids of the searches open under their condition, over no other.
        for (const auto& [field, next] : {std::pair{FilterField::Client, FilterField::Customer},
                                          std::pair{FilterField::Worker, FilterField::Driver}}) {
            const auto& row = f->Row(field);
            f->Pages->setCurrentWidget(row.box->parentWidget());
            row.search->setText(QStringLiteral("а"));
            Q_EMIT row.search->textEdited(row.search->text());
            test::SettleLayouts();
            ASSERT_TRUE(row.grid->isVisible()) << int(field);
            EXPECT_GT(row.grid->geometry().top(), row.box->geometry().bottom()) << int(field);
            EXPECT_FALSE(row.grid->geometry().intersects(f->Row(next).list->geometry())) << int(field);
            EXPECT_EQ(CutWidgets(f, frame), QStringList()) << points;
            row.search->clear();
            row.grid->hide();
        }
        f->CancelBtn->click();
        settleFilter();
        ASSERT_EQ(active<TFilterForm>(), nullptr);
        desk.reset();
        settleFilter();
    }
}

// The two search windows opened from the ribbon at the program's font and a
// larger one are not cut by their frames, the values offered under the word
// included (their texts at their own size: TextsFit);
// the search bar's magnifier is a picture, and its suggestions show whole.
TEST_P(FilterWindows, SearchWindowsFitTheirFrame)
{
    if (server())
        GTEST_SKIP() << "the same windows as on the file database";
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        RemakeDesk();

        desk->Command(cmd::SearchDocumentBtn)->trigger();
        settleFilter();
        TSearchByDocForm* doc = active<TSearchByDocForm>();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(CutWidgets(doc, doc->SubWindow()), QStringList()) << points;
        doc->CancelBtn->click();
        settleFilter();

        desk->Command(cmd::FindBtn)->trigger();
        settleFilter();
        TSearchByKeywordForm* keyword = active<TSearchByKeywordForm>();
        ASSERT_NE(keyword, nullptr);
        keyword->ChooseColumn(QStringLiteral("Водитель"));
        keyword->SearchWord->setFocus();
        keyword->SearchWord->setText(QStringLiteral("ов"));
        Q_EMIT keyword->SearchWord->textEdited(keyword->SearchWord->text());
        ASSERT_FALSE(keyword->FindList->isVisible());  // two characters offer nothing
        keyword->SearchWord->setText(QStringLiteral("ров"));
        Q_EMIT keyword->SearchWord->textEdited(keyword->SearchWord->text());
        test::SettleLayouts();
        ASSERT_TRUE(keyword->FindList->isVisible()) << points;
        EXPECT_EQ(keyword->FindList->count(), 1);
        EXPECT_GE(keyword->FindList->geometry().top(), keyword->SearchWord->geometry().bottom());
        const QRect lastValue = keyword->FindList->visualItemRect(keyword->FindList->item(keyword->FindList->count() - 1));
        EXPECT_TRUE(keyword->FindList->viewport()->rect().contains(lastValue)) << points;
        EXPECT_EQ(CutWidgets(keyword, keyword->SubWindow()), QStringList()) << points;
        keyword->FindList->hide();
        keyword->CancelBtn->click();
        settleFilter();

        // The search bar: a picture for a magnifier, every suggestion whole.
        desk->Command(cmd::SelectionToolBtn)->trigger();
        TFlowSearchBar* bar = journal->SelectionToolPanel;
        ASSERT_TRUE(bar->isVisible());
        ASSERT_NE(bar->SearchImage, nullptr);
        EXPECT_TRUE(bar->SearchImage->text().isEmpty());
        EXPECT_FALSE(bar->SearchImage->pixmap().isNull());
        bar->KeywordChanged(QStringLiteral("ов"));
        test::SettleLayouts();
        ASSERT_GT(bar->SearchResult->count(), 1);
        const QRect last = bar->SearchResult->visualItemRect(bar->SearchResult->item(bar->SearchResult->count() - 1));
        EXPECT_TRUE(bar->SearchResult->viewport()->rect().contains(last)) << points;
        EXPECT_EQ(bar->SearchResult->font().pointSize(), points);
        // The bar is as tall as its rows: the keyword at its top.
        EXPECT_LT(bar->Keyword->y(), 2 * bar->Keyword->height());
        bar->CloseFlowSearch();
        desk.reset();
        settleFilter();
    }
}

// "Цветовые акценты полей": the editors tinted by group when the window is
// made with the setting on; left alone with it off.
TEST_P(FilterWindows, FieldTints)
{
    if (server())
        GTEST_SKIP() << "the same window as on the file database";
    using R = TFilterForm::ConditionRow;
    struct Tint {
        FilterField field;
        QWidget* (*editor)(const R&);
        TColor colour;
    };
    const Tint tints[] = {
        {FilterField::Load, [](const R& r) -> QWidget* { return r.list; }, 15138815},
        {FilterField::OrderStart, [](const R& r) -> QWidget* { return r.from; }, 15138815},
        {FilterField::Unload, [](const R& r) -> QWidget* { return r.list; }, 12582911},
        {FilterField::OrderEnd, [](const R& r) -> QWidget* { return r.to; }, 12582911},
        {FilterField::Client, [](const R& r) -> QWidget* { return r.grid; }, 15134719},
        {FilterField::Summ, [](const R& r) -> QWidget* { return r.sumTo; }, 15134719},
        {FilterField::WorkerPaymentDate, [](const R& r) -> QWidget* { return r.from; }, 15794160},
        {FilterField::DispSumm, [](const R& r) -> QWidget* { return r.sumFrom; }, 16775408},
        {FilterField::BonusPayment, [](const R& r) -> QWidget* { return r.list; }, 16379635},
        {FilterField::Profit, [](const R& r) -> QWidget* { return r.sumTo; }, 15400959},
        {FilterField::OrderNumber, [](const R& r) -> QWidget* { return r.numFrom; }, 15921906},
        {FilterField::PD, [](const R& r) -> QWidget* { return r.text3; }, 15921906},
    };
    // The ground a field shows under the window's style sheet (which paints
    // fields white over any palette): its top edge inside the border.
    const auto ground = [](QWidget* w) {
        const QImage shot = w->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 4);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    };
    for (const bool on : {true, false}) {
        ctx.options().personal.ColorFields = on;
        TFilterForm f(ctx);
        f.setStyleSheet(ui::WindowStyleSheet(CurrentColors{}));
        f.show();
        int drawn = 0;
        for (const Tint& t : tints) {
            QWidget* w = t.editor(f.Row(t.field));
            ASSERT_NE(w, nullptr) << int(t.field);
            EXPECT_EQ(w->property("kvTinted").toBool(), on) << int(t.field);
            // The fields of the page on show, as drawn.
            const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
            if (field && w->isVisible() && w->width() > 8 && w->height() > 8 && ++drawn) {
                EXPECT_EQ(near(ground(w), ui::ToQColor(t.colour)), on)
                    << int(t.field) << " " << on << " " << ground(w).name().toStdString();
            }
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(f.Pages->widget(0)->palette().color(QPalette::Window) == ui::ToQColor(16316664), on);
    }
}
