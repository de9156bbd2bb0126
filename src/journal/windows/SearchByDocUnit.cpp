/*
 * Finds orders by the number of a document in one chosen area and makes them the contents of the
 * orders journal. The constructor ticks the area kept in the properties file; a press of "Найти"
 * passes the area and the typed number to SearchOrdersByDocument. Found order ids are handed to
 * the journal as its filter, the journal is loaded, the area is stored and the window closes. An
 * empty number or an empty result ends the search earlier, with the window still open.
 */
#include "journal/windows/SearchByDocUnit.h"

#include "journal/JournalSearches.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

struct DocArea {
    const char* caption;
    const char* hint;
};
// Entry i describes area i + 1: index 2, "№ заказа", is area 3, the one used by default. The same
// number goes to DocumentArea and into the properties file, so reordering the entries would make a
// stored number tick a different box.
const DocArea kDocAreas[7] = {
    {"Документооборот", ""},
    {"ПД ", "Платежные документы клиенту: счет, сч-ф, акт, УПД"},
    {"№ заказа", ""},
    {"Клт №", ""},
    {"п/п", "Платежное поручение клиента"},
    {"ПД от Исп", "Платежные документы от исполнителя: счет, сч-ф, акт, УПД"},
    {"п/п от Исп ", "Платежное поручение исполнителю"},
};

QString searchIniPath(const AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

TSearchByDocForm::TSearchByDocForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск документа"));
    auto* column = new QVBoxLayout(this);
    auto* numberRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("<b>№ документа:</b>"), this);
    label->setObjectName(QStringLiteral("DocNumLabel"));
    DocNum = new QLineEdit(this);
    DocNum->setObjectName(QStringLiteral("DocNum"));
    numberRow->addWidget(label);
    numberRow->addWidget(DocNum, 1);
    column->addLayout(numberRow);
    column->addWidget(new QLabel(QStringLiteral("Область поиска:"), this));
    auto* grid = new QGridLayout;
    // The boxes fill the grid downwards, four to a column: i = 3 lands in row 3 of column 0, i = 4
    // in row 0 of column 1.
    for (int i = 0; i < 7; ++i) {
        DocType[i] = new QCheckBox(QString::fromUtf8(kDocAreas[i].caption), this);
        DocType[i]->setObjectName(QStringLiteral("DocType%1").arg(i + 1));
        DocType[i]->setToolTip(QString::fromUtf8(kDocAreas[i].hint));
        grid->addWidget(DocType[i], i % 4, i / 4);
        // The seven boxes act as one choice.
        connect(DocType[i], &QCheckBox::clicked, this, ui::Guard([this, i] { SetArea(i + 1); }));
    }
    column->addLayout(grid);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ApplyBtn = new QPushButton(QStringLiteral("Найти"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    ApplyBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(); }));
    // "Найти" is the window's default: Enter in the number field searches.
    connect(DocNum, &QLineEdit::returnPressed, ApplyBtn, &QPushButton::click);
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (QWidget* frame = SubWindow())
            frame->close();
        else
            close();
    }));
    // Area 3 holds when the key is absent, when reading throws IniError, and when the stored
    // number lies outside 1..7: a stored 9 would otherwise leave every box unticked.
    int stored = 3;
    try {
        stored = IniFile(searchIniPath(ctx)).readInteger(QStringLiteral("SearchByDoc"), QStringLiteral("DocType"), 3);
    } catch (const IniError&) {
    }
    SetArea(stored >= 1 && stored <= 7 ? stored : 3);
    ui::SetDesignedSize(this, {420, 200});
    ui::KeepFrameAround(this);
}

// SetArea with a number outside 1..7 unticks all the boxes; the answer is then 3, so callers get a
// valid area in that case too.
int TSearchByDocForm::Area() const
{
    for (int i = 0; i < 7; ++i) {
        if (DocType[i]->isChecked())
            return i + 1;
    }
    return 3;
}

// Ticks one box and unticks the rest. setChecked does not emit clicked, so the handler that calls
// this is not entered again, and a click on the box already ticked just ticks it back.
void TSearchByDocForm::SetArea(int area)
{
    for (int i = 0; i < 7; ++i)
        DocType[i]->setChecked(i + 1 == area);
}

void TSearchByDocForm::ApplyBtnClick()
{
    ctx().CheckConnection();
    const QString text = DocNum->text();
    if (text.isEmpty()) {
        DocNum->setFocus();
        return;
    }
    const int area = Area();
    const QList<qint64> found = SearchOrdersByDocument(ctx().db(), DocumentArea(area), text);
    // Returning here keeps the window open with the number still in its field, and leaves the
    // remembered area as it was.
    if (found.isEmpty()) {
        ShowInformation(QStringLiteral("Результат поиска"), QStringLiteral("<b>Не найдено</b> соответствий."));
        return;
    }
    // Journal may be unset, and calling an empty std::function would throw; it may also return
    // null. In both cases the result is not shown, but the area is still stored and the window
    // closes.
    if (TOrdersListForm* journal = Journal ? Journal() : nullptr) {
        QList<qlonglong> ids(found.begin(), found.end());
        // The type and the condition have to be in place before LoadData, which builds the list
        // from them.
        journal->Journal().FilterType = SearchResult;
        journal->Journal().FilterData = SqlCondition::in(QStringLiteral("Заказы.ID"), QStringLiteral("Заказ"), ids);
        journal->LoadData();
    }
    try {
        IniFile(searchIniPath(ctx())).writeInteger(QStringLiteral("SearchByDoc"), QStringLiteral("DocType"), area);
    } catch (const IniError&) {
        // The choice is only a convenience.
    }
    CancelBtn->click();
}

void TSearchByDocForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("poisk_dokumenta_1.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TSearchByDocForm* OpenSearchByDoc(TDesktopForm& desktop)
{
    // The window gets a lookup instead of a pointer, so each search asks for the journal that is
    // open at that moment. The lookup holds desktop by reference, so desktop must outlive the
    // window.
    return OpenChildWindow<TSearchByDocForm>(
        desktop, {.name = QStringLiteral("SearchByDocForm"), .command = desktop.Command(cmd::SearchDocumentBtn)},
        {.prepare = [&desktop](TSearchByDocForm& w) { w.Journal = [&desktop] { return OrdersJournalOf(desktop); }; },
         .load = [](TSearchByDocForm& w) { w.DocNum->setFocus(); }});
}

}  // namespace kv
