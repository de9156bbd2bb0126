/*
 * Runs a window with two sides: one reads an exchange file and imports the rows checked, the other
 * lists clients, documents, performers and receipts and writes the checked ones to a file. The
 * constructor fills in the settings before it connects the handlers of tab, firm and date changes;
 * Open then clears m_opening and loads the data. LoadData passes each list to fillUnloadGrid,
 * which keeps the rows in m_rows, and selection, search and export match grid rows to them by
 * number. The open tab picks the grid, the stored path and the controls shown, and m_busy keeps
 * reads and loads from overlapping.
 */
#include "exchange1c/windows/Exchange1CUnit.h"
#include "exchange1c/windows/Exchange1CGrid.h"

#include "clients/windows/ClientFilterUnit.h"
#include "performers/windows/WorkerFilterUnit.h"

#include "shell/AppContext.h"
#include "shell/ColorScheme.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

using namespace exchange1c;
using namespace exchange1c_grid;

TExchange1CForm::TExchange1CForm(AppContext& ctx) : TChildForm(ctx), m_exchange(std::make_unique<Exchange1C>(ctx))
{
    setObjectName(QStringLiteral("TExchange1CForm"));
    setWindowTitle(kCaption);
    // The names match those FilterBtnClick gives the two filter windows, so a change there has to
    // be made here too.
    DependentWindows = {QStringLiteral("ExchangeClientFilterForm"), QStringLiteral("ExchangeWorkerFilterForm")};
    // A replaceable function that asks for a file: chooseFile calls it with the field's text and
    // takes an empty string as cancelled. The dialog starts in the current file's folder with its
    // name filled in.
    AskFile = [this](const QString& current) {
        QFileDialog dialog(this, QStringLiteral("Указать файл"), QFileInfo(current).absolutePath());
        dialog.setNameFilter(QStringLiteral("Документ XML (*.xml)"));
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.selectFile(QFileInfo(current).fileName());
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* load = new QWidget;
    load->setObjectName(QStringLiteral("LOAD_SHEET"));
    auto* unload = new QWidget;
    unload->setObjectName(QStringLiteral("UNLOAD_SHEET"));
    // The load page must be index 0: applyPageRules, OKBtnClick and the UpdateBtn handler tell the
    // two sides apart by it.
    PageControl->addTab(load, QStringLiteral("Загрузка"));
    PageControl->addTab(unload, QStringLiteral("Выгрузка"));
    buildLoadPage(load);
    buildUnloadPage(unload);

    UpdateBtn = new QPushButton(QStringLiteral("Обновить данные"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    ContragentUnload = new QCheckBox(QStringLiteral("Включая контрагентов"), this);
    ContragentUnload->setObjectName(QStringLiteral("ContragentUnload"));
    // Stands in the bottom bar, outside both pages, so it does not vanish with a tab;
    // applyPageRules shows it only for documents and receipts.
    ContragentUnload->hide();
    OKBtn = new QPushButton(QStringLiteral("Загрузить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Exchange1CFilesBtn = new TLinkLabel(QStringLiteral("1С-обработки"), this);
    Exchange1CFilesBtn->setObjectName(QStringLiteral("Exchange1CFilesBtn"));
    Exchange1CFilesBtn->setToolTip(QStringLiteral("Получить актуальные обработки для 1С"));

    // The link stands on a panel in the dark colour of the chosen accent.
    auto* filesPanel = new QWidget(this);
    filesPanel->setObjectName(QStringLiteral("Exchange1CFilesPanel"));
    filesPanel->setAutoFillBackground(true);
    QPalette dark = filesPanel->palette();
    dark.setColor(QPalette::Window, ui::ToQColor(AccentColors(ctx.options().personal.Accent).Dark));
    dark.setColor(QPalette::WindowText, Qt::white);
    filesPanel->setPalette(dark);
    Exchange1CFilesBtn->setParent(filesPanel);
    auto* filesLayout = new QHBoxLayout(filesPanel);
    filesLayout->setContentsMargins(8, 4, 8, 4);
    filesLayout->addWidget(Exchange1CFilesBtn);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(filesPanel);
    bottom->addWidget(UpdateBtn);
    bottom->addStretch(1);
    bottom->addWidget(ContragentUnload);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);
    resize(1000, 560);

    // The settings and the firms.
    m_settings = m_exchange->LoadSettings();
    ServiceDescription->setChecked(m_settings.description);
    AutoOrderCreate->setChecked(m_settings.createOrders);
    AddOwnFirms(ctx.caches().Firms, LoadFirmCombo);
    AddOwnFirms(ctx.caches().Firms, UnLoadFirmCombo);
    NumberPrefix->setText(m_exchange->Prefix(UnLoadFirmCombo->currentText()));
    const QDate today = ctx.clock().today();
    BeginDate->setDate(today.addDays(-7));
    EndDate->setDate(today);

    // This and the handlers below are connected only now, so filling the combos and dates above
    // starts no load.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { applyPageRules(); });
    // On a change of load tab the new tab's file is read at once if it exists. ReadExchangeFile
    // sets m_opening around its own tab changes, so the handler does not read then.
    connect(LoadPageControl, &QTabWidget::currentChanged, this, [this] {
        applyPageRules();
        LoadFilename->setText(storedLoadPath());
        if (!m_opening && QFileInfo::exists(storedLoadPath()))
            ui::RunGuarded([this] { ReadExchangeFile(); });
    });
    connect(UnLoadPageControl, &QTabWidget::currentChanged, this, [this] {
        applyPageRules();
        UnLoadFilename->setText(storedUnloadPath());
    });
    connect(UnLoadFirmCombo, &QComboBox::currentIndexChanged, this, ui::Guard([this] { firmChanged(); }));
    // The zero timer moves the focus after the combo has finished with the current event; with
    // OKBtn as its context, nothing runs if the button is gone by then.
    connect(LoadFirmCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_opening)
            QTimer::singleShot(0, OKBtn, ui::Guard([b = OKBtn] { b->setFocus(); }));
    });
    // The dates bear only on documents and receipts, so only the open one of these two lists is
    // reloaded; on the other tabs a new date loads nothing.
    const auto dateChanged = ui::Guard([this] {
        if (m_opening)
            return;
        if (UnLoadPageControl->currentWidget()->objectName() == u"DOC_UNLOAD")
            LoadData(false, true, false, false);
        else if (UnLoadPageControl->currentWidget()->objectName() == u"BUY_UNLOAD")
            LoadData(false, false, false, true);
    });
    connect(BeginDate, &QDateEdit::dateChanged, this, dateChanged);
    connect(EndDate, &QDateEdit::dateChanged, this, dateChanged);
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (PageControl->currentIndex() == 0)
            ReadExchangeFile();
        else
            LoadData(true, true, true, true);
    }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Exchange1CFilesBtn, &TLinkLabel::clicked, this, ui::Guard([this] {
        const QString url = this->ctx().env().Settings.serviceUrl(QStringLiteral("/cloud/KV-1C.zip"));
        if (!url.isEmpty())
            this->ctx().opener().open(url);
    }));
    // No tab-change signal has reached the handlers above yet, so the texts, paths and visible
    // controls of the first tab are set here by hand.
    applyPageRules();
}

TExchange1CForm::~TExchange1CForm() = default;

TExchange1CForm* TExchange1CForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TExchange1CForm>(host, {.name = QStringLiteral("Exchange1CForm"), .command = command},
                                            {.load = [](TExchange1CForm& w) {
                                                // Cleared first, so that from here on changes of
                                                // firm, date or tab load data. LoadData and
                                                // ReadExchangeFile then run one after the other,
                                                // because each returns at once if it finds m_busy
                                                // set.
                                                w.m_opening = false;
                                                w.LoadData(true, true, true, true);
                                                // The load page's file, when it is there.
                                                if (QFileInfo::exists(w.LoadFilename->text()))
                                                    w.ReadExchangeFile();
                                                w.OKBtn->setFocus();
                                            }});
}

// Makes the widgets, menus and handlers of the export side. The handlers ask unloadGrid for the
// open tab's grid when they run, so one search field and one select-all box serve all four lists.
void TExchange1CForm::buildUnloadPage(QWidget* page)
{
    UnLoadFilename = new QLineEdit(page);
    UnLoadFilename->setObjectName(QStringLiteral("UnLoadFilename"));
    ui::LimitToFormat(UnLoadFilename, 1024);
    UnLoadOpenFileBtn = new TLinkLabel(QStringLiteral("Указать"), page);
    UnLoadOpenFileBtn->setObjectName(QStringLiteral("UnLoadOpenFileBtn"));
    UnLoadFirmCombo = new QComboBox(page);
    UnLoadFirmCombo->setObjectName(QStringLiteral("UnLoadFirmCombo"));
    FilterBtn = new TLinkLabel(QStringLiteral("Фильтр"), page);
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    FilterBtn->setToolTip(QStringLiteral("Отобрать определенных контрагентов"));
    connect(FilterBtn, &TLinkLabel::clicked, this, ui::Guard([this] { FilterBtnClick(); }));
    PrefixLabel = new QLabel(QStringLiteral("Префикс №:"), page);
    PrefixLabel->setObjectName(QStringLiteral("PrefixLabel"));
    NumberPrefix = new QLineEdit(page);
    NumberPrefix->setObjectName(QStringLiteral("NumberPrefix"));
    ui::LimitToFormat(NumberPrefix, 60);
    ServiceDescription = new QCheckBox(QStringLiteral("Подробные ПД"), page);
    ServiceDescription->setObjectName(QStringLiteral("ServiceDescription"));
    ServiceDescription->setToolTip(QStringLiteral("Подробное описание услуг"));
    SelectOptionMenuBtn = new TLinkLabel(QStringLiteral("Опции"), page);
    SelectOptionMenuBtn->setObjectName(QStringLiteral("SelectOptionMenuBtn"));
    DocUnloadModeMenuBtn = new TLinkLabel(QStringLiteral("Режим"), page);
    DocUnloadModeMenuBtn->setObjectName(QStringLiteral("DocUnloadModeMenuBtn"));

    DocFilter = new QWidget(page);
    DocFilter->setObjectName(QStringLiteral("DocFilter"));
    SelectPeriodBtn = new TLinkLabel(QStringLiteral("Выбрать"), DocFilter);
    SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
    BeginDate = new QDateEdit(DocFilter);
    BeginDate->setObjectName(QStringLiteral("BeginDate"));
    EndDate = new QDateEdit(DocFilter);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit* d : {BeginDate, EndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto* period = new QHBoxLayout(DocFilter);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel(QStringLiteral("Период:"), DocFilter));
    period->addWidget(SelectPeriodBtn);
    period->addWidget(new QLabel(QStringLiteral("с"), DocFilter));
    period->addWidget(BeginDate);
    period->addWidget(new QLabel(QStringLiteral("по"), DocFilter));
    period->addWidget(EndDate);

    UNLOAD_SelectAll = new QCheckBox(QStringLiteral("Отметить все"), page);
    UNLOAD_SelectAll->setObjectName(QStringLiteral("UNLOAD_SelectAll"));
    ContragentSearch = new QLineEdit(page);
    ContragentSearch->setObjectName(QStringLiteral("ContragentSearch"));
    ContragentSearch->setPlaceholderText(QStringLiteral(" Найти"));
    ui::LimitToFormat(ContragentSearch, 60);
    SearchPanel = new QWidget(page);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    NoSearchBtn = new TLinkLabel(QStringLiteral("Отменить поиск"), SearchPanel);
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    NoSearchBtn->setToolTip(QStringLiteral("Ctrl+Backspace"));
    auto* sp = new QHBoxLayout(SearchPanel);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->addWidget(NoSearchBtn);
    SearchPanel->hide();

    UnLoadPageControl = new QTabWidget(page);
    UnLoadPageControl->setObjectName(QStringLiteral("UnLoadPageControl"));
    const auto addPage = [this](const QString& name, const QString& caption, const QString& grid) {
        auto* w = new QWidget;
        w->setObjectName(name);
        QTableWidget* g = makeGrid(w, grid);
        // The cells are read-only, but the check boxes still answer to clicks, as they do not
        // depend on an edit trigger.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        UnLoadPageControl->addTab(w, caption);
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int section) {
            if (section == 0)
                UNLOAD_SelectAll->click();
        }));
        return g;
    };
    // The order gives the tab indexes 0 to 3 that unloadGrid, storedUnloadPath, applyPageRules and
    // the switch in exportPage, among others, count on; a tab put in between would shift them all.
    CLT_UNLOAD_Grid = addPage(QStringLiteral("CLT_UNLOAD"), QStringLiteral("Клиенты"), QStringLiteral("CLT_UNLOAD_Grid"));
    DOC_UNLOAD_Grid = addPage(QStringLiteral("DOC_UNLOAD"), QStringLiteral("Документы"), QStringLiteral("DOC_UNLOAD_Grid"));
    WRK_UNLOAD_Grid = addPage(QStringLiteral("WRK_UNLOAD"), QStringLiteral("Исполнители"), QStringLiteral("WRK_UNLOAD_Grid"));
    BUY_UNLOAD_Grid = addPage(QStringLiteral("BUY_UNLOAD"), QStringLiteral("Поступления"), QStringLiteral("BUY_UNLOAD_Grid"));

    // The menus of the links.
    SelectOptionMenu = new QMenu(this);
    SelectOptionMenu->addSection(QStringLiteral("Отмечать документы"));
    // The group is exclusive, so one of the three modes is checked at a time; the four document
    // kinds further down have no group and combine freely.
    auto* selectModes = new QActionGroup(this);
    const QStringList selectCaptions = {QStringLiteral("Только новые"), QStringLiteral("Уже выгруженные"), QStringLiteral("Все")};
    for (int i = 0; i < 3; ++i) {
        ExSelectMode[i] = SelectOptionMenu->addAction(selectCaptions[i]);
        ExSelectMode[i]->setObjectName(QStringLiteral("ExSelectMode%1").arg(i + 1));
        ExSelectMode[i]->setCheckable(true);
        selectModes->addAction(ExSelectMode[i]);
        // applyUnloadSelection adds checks and takes none off while the box is on, so the rows are
        // cleared first and then checked by the new rule. Going from "Все" to "Только новые" would
        // otherwise leave exported rows checked. setChecked sends no clicked signal, hence the
        // direct calls.
        connect(ExSelectMode[i], &QAction::triggered, this, ui::Guard([this] {
            UNLOAD_SelectAll->setChecked(false);
            applyUnloadSelection();
            UNLOAD_SelectAll->setChecked(true);
            applyUnloadSelection();
        }));
    }
    ExSelectMode[0]->setChecked(true);
    QAction* documentsHeading = SelectOptionMenu->addSection(QStringLiteral("Включая документы"));
    documentsHeading->setObjectName(QStringLiteral("UsePDHeading"));
    // The order matters: applyUnloadSelection looks up UsePD[kind - 1], so position i here stands
    // for the kind that KindOfText numbers i + 1.
    const QStringList kinds = {QStringLiteral("Счет"), QStringLiteral("Сч-ф"), QStringLiteral("Акт"), QStringLiteral("УПД")};
    for (int i = 0; i < 4; ++i) {
        UsePD[i] = SelectOptionMenu->addAction(kinds[i]);
        UsePD[i]->setObjectName(QStringLiteral("UsePD%1").arg(i + 1));
        UsePD[i]->setCheckable(true);
        UsePD[i]->setChecked(true);
        connect(UsePD[i], &QAction::triggered, this, ui::Guard([this] {
            UNLOAD_SelectAll->setChecked(false);
            applyUnloadSelection();
            UNLOAD_SelectAll->setChecked(true);
            applyUnloadSelection();
        }));
    }
    connect(SelectOptionMenu, &QMenu::aboutToShow, this, ui::Guard([this, documentsHeading] {
        const bool documents = UnLoadPageControl->currentWidget()->objectName() == u"DOC_UNLOAD";
        documentsHeading->setVisible(documents);
        for (QAction* a : UsePD)
            a->setVisible(documents);
    }));
    connect(SelectOptionMenuBtn, &TLinkLabel::clicked, this,
            ui::Guard([this] { SelectOptionMenu->popup(SelectOptionMenuBtn->mapToGlobal(QPoint(0, SelectOptionMenuBtn->height()))); }));

    DocUnloadModeMenu = new QMenu(this);
    auto* modes = new QActionGroup(this);
    // CurrentMode turns position i into PurchaseMode(i + 1), so these captions must stand in the
    // order of that enum.
    const QStringList modeCaptions = {QStringLiteral("Все заказы"), QStringLiteral("Счета"), QStringLiteral("Сч-ф"),
                                      QStringLiteral("Акты"), QStringLiteral("УПД")};
    for (int i = 0; i < 5; ++i) {
        Mode[i] = DocUnloadModeMenu->addAction(modeCaptions[i]);
        Mode[i]->setObjectName(QStringLiteral("Mode%1").arg(i + 1));
        Mode[i]->setCheckable(true);
        modes->addAction(Mode[i]);
    }
    Mode[3]->setChecked(true);
    DocUnloadModeMenu->addSeparator();
    ByOrigDate = DocUnloadModeMenu->addAction(QStringLiteral("По дате получения"));
    ByOrigDate->setObjectName(QStringLiteral("ByOrigDate"));
    ByOrigDate->setCheckable(true);
    // A new mode changes the rows and the number caption of the receipts, so only that list is
    // loaded again. ByOrigDate is hidden for the first mode, where LoadData leaves it out of
    // account.
    for (QAction* a : Mode)
        connect(a, &QAction::triggered, this, [this] {
            ui::RunGuarded([this] { LoadData(false, false, false, true); });
            ByOrigDate->setVisible(!Mode[0]->isChecked());
        });
    connect(ByOrigDate, &QAction::triggered, this, ui::Guard([this] { LoadData(false, false, false, true); }));
    connect(DocUnloadModeMenuBtn, &TLinkLabel::clicked, this,
            ui::Guard([this] { DocUnloadModeMenu->popup(DocUnloadModeMenuBtn->mapToGlobal(QPoint(0, DocUnloadModeMenuBtn->height()))); }));

    SelectPeriodMenu = new QMenu(this);
    SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
    const QStringList months = {QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                                QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                                QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                                QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    // Months are passed as 1 to 12 and quarters, below, as 31 to 34, so one number tells SetPeriod
    // which is meant.
    for (int m = 1; m <= 12; ++m) {
        QAction* a = SelectPeriodMenu->addAction(months[m - 1]);
        a->setObjectName(QStringLiteral("PeriodMonth%1").arg(m));
        connect(a, &QAction::triggered, this, ui::Guard([this, m] { SetPeriod(m); }));
    }
    SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
    for (int q = 1; q <= 4; ++q) {
        QAction* a = SelectPeriodMenu->addAction(QStringLiteral("%1 квартал").arg(q));
        a->setObjectName(QStringLiteral("PeriodQ%1Btn").arg(q));
        connect(a, &QAction::triggered, this, ui::Guard([this, q] { SetPeriod(30 + q); }));
    }
    connect(SelectPeriodBtn, &TLinkLabel::clicked, this,
            ui::Guard([this] { SelectPeriodMenu->popup(SelectPeriodBtn->mapToGlobal(QPoint(0, SelectPeriodBtn->height()))); }));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Файл:"), page), 0, 0);
    top->addWidget(UnLoadFilename, 0, 1, 1, 4);
    top->addWidget(UnLoadOpenFileBtn, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), page), 1, 0);
    top->addWidget(UnLoadFirmCombo, 1, 1);
    top->addWidget(PrefixLabel, 1, 2);
    top->addWidget(NumberPrefix, 1, 3);
    top->addWidget(ServiceDescription, 1, 4);
    auto* links = new QHBoxLayout;
    links->addWidget(FilterBtn);
    links->addWidget(SelectOptionMenuBtn);
    links->addWidget(DocUnloadModeMenuBtn);
    top->addLayout(links, 1, 5);
    top->setColumnStretch(1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(DocFilter);
    middle->addStretch(1);
    middle->addWidget(SearchPanel);
    middle->addWidget(ContragentSearch);
    middle->addWidget(UNLOAD_SelectAll);
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addLayout(middle);
    l->addWidget(UnLoadPageControl, 1);

    connect(UnLoadOpenFileBtn, &TLinkLabel::clicked, this, ui::Guard([this] { chooseFile(false); }));
    connect(UNLOAD_SelectAll, &QCheckBox::clicked, this, ui::Guard([this] { applyUnloadSelection(); }));
    // textEdited is sent for typing only, so the texts LoadData and applyPageRules put in the
    // field do not start a search.
    connect(ContragentSearch, &QLineEdit::textEdited, this, ui::Guard([this] { applySearch(); }));
    // clear() sends no textEdited, so the search is run by hand; with an empty text it shows the
    // rows again and hides the panel this link stands on. The focus then goes to a control that
    // stays visible.
    connect(NoSearchBtn, &TLinkLabel::clicked, this, ui::Guard([this] {
        ContragentSearch->setFocus();
        ContragentSearch->clear();
        applySearch();
        UNLOAD_SelectAll->setFocus();
    }));
}

void TExchange1CForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("obmen_dannykh_s_1s.html"));
        return;
    }
    if (e->key() == Qt::Key_Backspace && (e->modifiers() & Qt::ControlModifier) && ContragentSearch->hasFocus()) {
        ContragentSearch->clear();
        applySearch();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The table holds pointers to members, not grids, so one static copy serves each window. An index
// outside it, such as -1 for no tab, gives the clients' grid.
QTableWidget* TExchange1CForm::unloadGrid() const
{
    static const QList<QTableWidget* TExchange1CForm::*> grids = {&TExchange1CForm::CLT_UNLOAD_Grid,
                                                                 &TExchange1CForm::DOC_UNLOAD_Grid,
                                                                 &TExchange1CForm::WRK_UNLOAD_Grid,
                                                                 &TExchange1CForm::BUY_UNLOAD_Grid};
    return this->*grids.value(UnLoadPageControl->currentIndex(), &TExchange1CForm::CLT_UNLOAD_Grid);
}

QTableWidget* TExchange1CForm::loadGrid() const
{
    switch (LoadPageControl->currentIndex()) {
    case 1: return DOC_LOAD_Grid;
    case 2: return WRK_LOAD_Grid;
    default: return CLT_LOAD_Grid;
    }
}

// Returns a reference so callers can both read and assign the path of the open tab. Call it again
// after a change of tab, as the path is then another field.
QString& TExchange1CForm::storedLoadPath()
{
    switch (LoadPageControl->currentIndex()) {
    case 1: return m_settings.docLoad;
    case 2: return m_settings.wrkLoad;
    default: return m_settings.cltLoad;
    }
}

QString& TExchange1CForm::storedUnloadPath()
{
    switch (UnLoadPageControl->currentIndex()) {
    case 1: return m_settings.docUnload;
    case 2: return m_settings.wrkUnload;
    case 3: return m_settings.buyUnload;
    default: return m_settings.cltUnload;
    }
}

// Looks up without adding an entry, so a grid not yet loaded gets the shared empty list. The
// reference points into m_rows, so it must not be kept across a fillUnloadGrid, which replaces the
// list.
const QList<ListRow>& TExchange1CForm::UnloadRows(QTableWidget* grid) const
{
    static const QList<ListRow> none;
    const auto it = m_rows.constFind(grid);
    return it == m_rows.cend() ? none : *it;
}

// The checked position plus one is the mode: the second entry, "Счета", gives PurchaseMode(2).
// Acts is the answer if none is checked.
PurchaseMode TExchange1CForm::CurrentMode() const
{
    for (int i = 0; i < 5; ++i)
        if (Mode[i]->isChecked())
            return PurchaseMode(i + 1);
    return Acts;
}

// Brings buttons, paths and visible controls in line with the open tabs. It changes no rows, so it
// can run after a tab change and at the end of a load alike.
void TExchange1CForm::applyPageRules()
{
    if (ContragentSearch->hasFocus())
        UNLOAD_SelectAll->setFocus();
    const bool load = PageControl->currentIndex() == 0;
    // The load side needs only two switches: updating applies to counterparties, creating orders
    // to documents. The return skips the export controls, which are out of sight with their page.
    if (load) {
        OKBtn->setText(QStringLiteral("Загрузить"));
        ContragentUnload->hide();
        const bool documents = LoadPageControl->currentIndex() == 1;
        UpdateData->setVisible(!documents);
        AutoOrderCreate->setVisible(documents);
        LoadFilename->setText(storedLoadPath());
        return;
    }
    OKBtn->setText(QStringLiteral("Выгрузить"));
    UnLoadFilename->setText(storedUnloadPath());
    // Each grid has its own search text. setText sends no textEdited, so the row hiding done
    // earlier for this grid is left as it was and the field just shows its text again.
    ContragentSearch->setText(m_search.value(unloadGrid()));
    SearchPanel->setVisible(!ContragentSearch->text().trimmed().isEmpty());
    const int page = UnLoadPageControl->currentIndex();
    const bool documents = page == 1 || page == 3;
    for (QWidget* w : {static_cast<QWidget*>(ServiceDescription), static_cast<QWidget*>(PrefixLabel),
                       static_cast<QWidget*>(NumberPrefix), DocFilter, static_cast<QWidget*>(SelectOptionMenuBtn),
                       static_cast<QWidget*>(ContragentUnload)})
        w->setVisible(documents);
    FilterBtn->setVisible(!documents);
    DocUnloadModeMenuBtn->setVisible(page == 3);
}

void TExchange1CForm::FilterBtnClick()
{
    ctx().CheckConnection();
    // The filter window reports back through a callback that may come after this window is closed,
    // so the callbacks hold a QPointer and return when it is null.
    QPointer<TExchange1CForm> self = this;
    // The link is off while the filter window is made.
    FilterBtn->setEnabled(false);
    // Turns the link on again when the method returns, by exception too; the pointer is tested in
    // case the window went away meanwhile.
    struct Enable {
        QPointer<TExchange1CForm> w;
        ~Enable()
        {
            if (w)
                w->FilterBtn->setEnabled(true);
        }
    } enable{self};
    if (UnLoadPageControl->currentIndex() == 0) {
        TClientFilterForm::Open(*host(), QStringLiteral("ExchangeClientFilterForm"), 2, ClientFilter,
                                [self](const ClientFilterState& state) {
                                    if (!self)
                                        return;
                                    self->ClientFilter = state;
                                    self->LoadData(true, false, false, false);
                                });
    } else if (UnLoadPageControl->currentIndex() == 2) {
        TWorkerFilterForm::Open(
            *host(), 2, WorkerFilter,
            [self](const WorkerFilterSettings& s) {
                if (!self)
                    return;
                self->WorkerFilter = s;
                self->LoadData(false, false, true, false);
            },
            QStringLiteral("ExchangeWorkerFilterForm"));
    }
}

// The prefix follows the firm at once, even during opening; the reload is skipped until m_opening
// is cleared. Only documents and receipts are loaded, as these two are asked for by firm.
void TExchange1CForm::firmChanged()
{
    NumberPrefix->setText(m_exchange->Prefix(UnLoadFirmCombo->currentText()));
    if (m_opening)
        return;
    LoadData(false, true, false, true);
    // A firm chosen, the next step is "Выгрузить".
    QTimer::singleShot(0, OKBtn, ui::Guard([b = OKBtn] { b->setFocus(); }));
}

// The year is that of BeginDate, not of today. The end is the first day of the next period less
// one day: p = 2 gives 1 February to the 28th or 29th; p = 32 gives month (32 - 31) * 3 + 1 = 4,
// so 1 April to 30 June. Other numbers change nothing.
void TExchange1CForm::SetPeriod(int p)
{
    const int y = BeginDate->date().year();
    QDate from, to;
    if (p >= 1 && p <= 12) {
        from = QDate(y, p, 1);
        to = from.addMonths(1).addDays(-1);
    } else if (p >= 31 && p <= 34) {
        from = QDate(y, (p - 31) * 3 + 1, 1);
        to = from.addMonths(3).addDays(-1);
    } else {
        return;
    }
    BeginDate->setDate(from);
    EndDate->setDate(to);
}

// Replaces one export grid and its row list together, so grid row r and item r of m_rows stay a
// pair. Column 0 is the check box, and column c from 1 on shows cell c, empty if the row is
// shorter.
void TExchange1CForm::fillUnloadGrid(QTableWidget* g, const QStringList& headers, const QList<ListRow>& rows,
                                     const QList<int>& hidden)
{
    // The new rows start unfiltered, so the old search text for this grid must go too, or
    // applyPageRules would show it over a full list.
    m_search.remove(g);
    m_rows.insert(g, rows);
    g->setUpdatesEnabled(false);
    g->clear();
    // Rows may carry more cells than there are captions; the first row sets the width.
    // Counterparties have 17 captions, so an 18th cell makes column 17, which the loop below
    // hides.
    g->setColumnCount(int(rows.isEmpty() ? headers.size() : std::max<qsizetype>(headers.size(), rows.first().cells.size())));
    g->setHorizontalHeaderLabels(headers);
    // No row stays hidden by the search the reload forgets.
    g->setRowCount(0);
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        g->setItem(r, 0, checkItem());
        for (int c = 1; c < g->columnCount(); ++c)
            g->setItem(r, c, textItem(rows[r].cells.value(c), false));
        paintRow(g, r, rows[r].exported);
    }
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnHidden(c, hidden.contains(c) || c >= headers.size());
    if (!rows.isEmpty())
        g->resizeColumnsToContents();
    g->setColumnWidth(0, 30);
    g->setUpdatesEnabled(true);
}

// Reloads the lists whose flags are set and leaves the others with their rows, checks and search.
// A call while m_busy is set is dropped, not queued.
void TExchange1CForm::LoadData(bool GetCLT, bool GetDOC, bool GetWRK, bool GetBUY)
{
    if (m_busy)
        return;
    m_busy = true;
    UpdateBtn->setEnabled(false);
    UnLoadFirmCombo->setEnabled(false);
    BeginDate->setEnabled(false);
    EndDate->setEnabled(false);
    setWindowTitle(kCaption + QStringLiteral(" — Загрузка"));
    // Undoes all of the above on return or exception. applyPageRules comes last: the search field
    // is cleared below, and this call puts back the text of a grid that was not reloaded.
    struct Restore {
        TExchange1CForm* w;
        ~Restore()
        {
            w->m_busy = false;
            w->UpdateBtn->setEnabled(true);
            w->UnLoadFirmCombo->setEnabled(true);
            w->BeginDate->setEnabled(true);
            w->EndDate->setEnabled(true);
            w->setWindowTitle(kCaption);
            w->applyPageRules();
        }
    } restore{this};
    ContragentSearch->clear();
    const QString currency = ctx().caches().Currency.trimmed();
    const QString sum = QStringLiteral("Сумма, ") + currency;
    const int firmId = (GetDOC || GetBUY) ? m_exchange->FirmId(UnLoadFirmCombo->currentText()) : 0;
    // Column 17 has no caption and is hidden; repaintMarks reads the export mark's key from it.
    if (GetCLT)
        fillUnloadGrid(CLT_UNLOAD_Grid, counterpartyHeaders(false),
                       m_exchange->Clients(ClientFilter.condition(ctx().dialect())), {17});
    if (GetWRK)
        fillUnloadGrid(WRK_UNLOAD_Grid, counterpartyHeaders(true), m_exchange->Workers(WorkerFilter.WorkerFilter),
                       {17});
    // Of the hidden columns 6 to 8, column 6 is the key for the export mark and column 8 is
    // searched along with the client.
    if (GetDOC)
        fillUnloadGrid(DOC_UNLOAD_Grid,
                       {QStringLiteral("Вкл"), QStringLiteral("Дата"), QStringLiteral("№ документа"),
                        QStringLiteral("Документ"), QStringLiteral("Клиент"), sum, {}, {}, {}},
                       m_exchange->Documents(firmId, BeginDate->date(), EndDate->date()), {6, 7, 8});
    if (GetBUY) {
        // Read once, so the caption of the number column and the rows below it come from the same
        // mode. Of the hidden columns, 5 is searched and 11 is the key for the export mark.
        const PurchaseMode mode = CurrentMode();
        fillUnloadGrid(BUY_UNLOAD_Grid,
                       {QStringLiteral("Вкл"), QStringLiteral("Дата"), Exchange1C::PurchaseNumberHeader(mode),
                        QStringLiteral("Поставщик"), sum},
                       m_exchange->Purchases(firmId, BeginDate->date(), EndDate->date(), mode,
                                             mode != AllOrders && ByOrigDate->isChecked()),
                       {5, 6, 7, 8, 9, 10, 11, 12, 13});
    }
}

// Applies the select-all box to the rows not hidden by the search. Off, it clears them; on, it
// checks those the rules allow and leaves the others as they are.
void TExchange1CForm::applyUnloadSelection()
{
    QTableWidget* g = unloadGrid();
    const QList<ListRow>& rows = UnloadRows(g);
    const bool on = UNLOAD_SelectAll->isChecked();
    const int page = UnLoadPageControl->currentIndex();
    // 1 is new only, 2 already exported, 3 both.
    const int select = ExSelectMode[1]->isChecked() ? 2 : ExSelectMode[2]->isChecked() ? 3 : 1;
    for (int r = 0; r < g->rowCount() && r < rows.size(); ++r) {
        if (g->isRowHidden(r))
            continue;
        if (!on) {
            setChecked(g, r, false);
            continue;
        }
        const bool exported = rows[r].exported;
        bool allowed = false;
        if (page == 0 || page == 2) {
            // The select menu is hidden for counterparties, so here exported ones are simply left
            // out of select-all; the user can still check them one by one.
            allowed = !exported;
        } else {
            allowed = select == 3 || (select == 1 && !exported) || (select == 2 && exported);
            if (page == 1) {
                // The kind comes from the text in column 3; a text that gives less than 1 is
                // refused, which also keeps the index kind - 1 from going negative.
                const int kind = KindOfText(rows[r].cells.value(3));
                allowed = allowed && kind >= 1 && UsePD[kind - 1]->isChecked();
            }
        }
        if (allowed)
            setChecked(g, r, true);
    }
}

// Hides the rows in which none of the searched cells contains the text, ignoring case and outer
// spaces. Hidden rows keep their checks, but checkedRows passes over them, so a search also
// narrows the export.
void TExchange1CForm::applySearch()
{
    QTableWidget* g = unloadGrid();
    const QString text = ContragentSearch->text().trimmed().toLower();
    m_search.insert(g, ContragentSearch->text());
    SearchPanel->setVisible(!ContragentSearch->text().isEmpty());
    const int page = UnLoadPageControl->currentIndex();
    // Counterparties are searched by name, full name and ИНН; documents by client and receipts by
    // supplier, each with one hidden column more.
    const QList<int> columns = page == 1 ? QList<int>{4, 8} : page == 3 ? QList<int>{3, 5} : QList<int>{1, 2, 4};
    const QList<ListRow>& rows = UnloadRows(g);
    for (int r = 0; r < g->rowCount() && r < rows.size(); ++r) {
        bool shown = text.isEmpty();
        for (int c : columns)
            shown = shown || rows[r].cells.value(c).toLower().contains(text);
        g->setRowHidden(r, !shown);
    }
}

QList<ListRow> TExchange1CForm::checkedRows(QTableWidget* g) const
{
    QList<ListRow> out;
    const QList<ListRow>& rows = UnloadRows(g);
    for (int r = 0; r < g->rowCount() && r < rows.size(); ++r)
        if (isChecked(g, r) && !g->isRowHidden(r))
            out << rows[r];
    return out;
}

// Clears the rows checkedRows would give; those hidden by a search keep their checks for a later
// export.
void TExchange1CForm::uncheck(QTableWidget* g, const QList<ListRow>& exported)
{
    QList<ListRow>& rows = m_rows[g];
    for (int r = 0; r < g->rowCount() && r < rows.size(); ++r)
        if (isChecked(g, r) && !g->isRowHidden(r)) {
            setChecked(g, r, false);
            Q_UNUSED(exported);
        }
}

// Asks the exchange object anew which rows are marked as exported and stores the answer in m_rows
// as well as in the colour, because applyUnloadSelection goes by the stored flag. The page is
// derived from the grid, not from the open tab, since exportCounterpartiesOf passes a grid of
// another tab.
void TExchange1CForm::repaintMarks(QTableWidget* g)
{
    QList<ListRow>& rows = m_rows[g];
    const int page = g == CLT_UNLOAD_Grid ? 0 : g == DOC_UNLOAD_Grid ? 1 : g == WRK_UNLOAD_Grid ? 2 : 3;
    const QString section = page == 0   ? QStringLiteral("Клиенты")
                            : page == 1 ? QStringLiteral("ПД")
                            : page == 2 ? QStringLiteral("Исполнители")
                            : CurrentMode() == AllOrders ? QStringLiteral("ПоступлениеЗаказ")
                                                         : QStringLiteral("ПоступлениеПД");
    const int column = page == 1 ? 6 : page == 3 ? 11 : 17;
    for (int r = 0; r < rows.size() && r < g->rowCount(); ++r) {
        rows[r].exported = m_exchange->IsMarked(section, rows[r].cells.value(column));
        paintRow(g, r, rows[r].exported);
    }
}

void TExchange1CForm::chooseFile(bool load)
{
    QLineEdit* field = load ? LoadFilename : UnLoadFilename;
    // With no function set, or after a cancelled dialog, the string is empty and the field keeps
    // its text.
    const QString file = AskFile ? AskFile(field->text()) : QString();
    if (!file.isEmpty()) {
        field->setText(file);
        if (load)
            ReadExchangeFile();
    }
    OKBtn->setFocus();
}

void TExchange1CForm::OKBtnClick()
{
    if (m_busy)
        return;
    ctx().CheckConnection();
    if (PageControl->currentIndex() == 0)
        importPage();
    else
        exportPage();
}

// Follows an export of documents or receipts and writes their clients or performers to a second
// file. Rows are matched by name without regard to case, so three documents of one client give one
// name in the set; a name missing from the loaded list, say through its filter, is not written.
void TExchange1CForm::exportCounterpartiesOf(QTableWidget* from, int nameColumn, bool workers)
{
    // The counterparties of the rows just written, checked in their list.
    QSet<QString> names;
    for (const ListRow& r : checkedRows(from))
        names.insert(r.cells.value(nameColumn).toLower());
    QTableWidget* g = workers ? WRK_UNLOAD_Grid : CLT_UNLOAD_Grid;
    const QList<ListRow>& rows = UnloadRows(g);
    QList<ListRow> chosen;
    for (int r = 0; r < rows.size() && r < g->rowCount(); ++r) {
        const bool on = names.contains(rows[r].cells.value(1).toLower());
        setChecked(g, r, on);
        if (on)
            chosen << rows[r];
    }
    // Taken from m_settings by field, as storedUnloadPath would give the path of the open tab,
    // which is documents or receipts here.
    const QString path = workers ? m_settings.wrkUnload : m_settings.cltUnload;
    const int n = m_exchange->ExportCounterparties(workers, chosen, path);
    repaintMarks(g);
    ctx().messages().ShowInformation(QStringLiteral("Выполнено"),
                                     (workers ? QStringLiteral("Выгружено исполнителей:  <b>") : QStringLiteral("Выгружено клиентов:  <b>"))
                                         + QString::number(n));
}

// Its own checks throw ExchangeError just as the exchange object does, so one catch shows both
// kinds of refusal the same way. After such an error the checks stay, since uncheck is the last
// step.
void TExchange1CForm::exportPage()
{
    QTableWidget* g = unloadGrid();
    const int page = UnLoadPageControl->currentIndex();
    const QString path = UnLoadFilename->text().trimmed();
    UserMessages& msg = ctx().messages();
    const QString firm = UnLoadFirmCombo->currentText();
    try {
        if (path.isEmpty()) {
            static const QStringList what = {QStringLiteral("клиентов"), QStringLiteral("документов"),
                                             QStringLiteral("исполнителей"), QStringLiteral("перевозок")};
            throw ExchangeError(QStringLiteral("Ошибка"), QStringLiteral("<b>Не указан файл</b> для сохранения %1.").arg(what[page]));
        }
        // Stored before the check for rows, so the path is remembered even if there is nothing to
        // export.
        storedUnloadPath() = path;
        if (UnloadRows(g).isEmpty())
            throw ExchangeError(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет данных</b> для выгрузки."));
        const QList<ListRow> rows = checkedRows(g);
        int n = 0;
        QString what;
        switch (page) {
        case 0:
        case 2:
            n = m_exchange->ExportCounterparties(page == 2, rows, path);
            what = page == 2 ? QStringLiteral("Выгружено исполнителей:  <b>") : QStringLiteral("Выгружено клиентов:  <b>");
            break;
        case 1:
            n = m_exchange->ExportDocuments(firm, NumberPrefix->text(), ServiceDescription->isChecked(), rows, path);
            what = QStringLiteral("Выгружено документов:  <b>");
            break;
        default:
            n = m_exchange->ExportPurchases(firm, NumberPrefix->text(), ServiceDescription->isChecked(), CurrentMode(),
                                            rows, path, ByOrigDate->isChecked());
            what = QStringLiteral("Выгружено перевозок:  <b>");
            break;
        }
        repaintMarks(g);
        msg.ShowInformation(QStringLiteral("Выполнено"), what + QString::number(n));
        // The counterparty's name is in column 4 of documents and column 3 of receipts; receipts
        // lead to performers, documents to clients. This must come before uncheck, as it reads the
        // checked rows again.
        if ((page == 1 || page == 3) && ContragentUnload->isChecked())
            exportCounterpartiesOf(g, page == 1 ? 4 : 3, page == 3);
        if (page == 1 || page == 3)
            uncheck(g, rows);
    } catch (const ExchangeError& e) {
        msg.ShowInformation(e.title(), e.html());
    }
}

}  // namespace kv
