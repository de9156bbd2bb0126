// The main window's colours: the theme and accent chosen on the page
// "Интерфейс" of the settings view, and the painting of every window in them.
#include "shell/windows/DesktopUnit.h"

#include "shell/windows/ColumnListPage.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "ui/BackstageView.h"
#include "ui/ColumnFlow.h"
#include "ui/LinkLabel.h"
#include "ui/Ribbon.h"
#include "ui/Theme.h"
#include "ui/WindowBar.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QVBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolButton>

#include <algorithm>

namespace kv {

// Builds the whole page and hands it to RibbonBackstageView in the last step. The theme and accent
// boxes start from fixed ticks, while the other boxes start from the options as they stand at this
// moment; showOptionsOnPages later sets all of them from the options read at sign-in.
void TDesktopForm::buildViewSheet()
{
    ViewSheet = new QWidget;
    ViewSheet->setObjectName(kViewSheetName);
    auto* flow = new ui::TColumnFlow(ViewSheet, 44, 12);
    // The groups stand in columns, each column from the top.
    auto column = [this, flow] {
        auto* w = new QWidget(ViewSheet);
        w->setObjectName(QStringLiteral("SettingsColumn"));
        auto* c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(4);
        flow->addWidget(w);
        return c;
    };

    auto heading = [this](const QString& text) {
        auto* l = new QLabel(text, ViewSheet);
        l->setObjectName(QStringLiteral("SettingsHeading"));
        // A heading whatever name it is given later.
        l->setProperty("settingsHeading", true);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #444444; padding-top: 8px;"));
        l->setIndent(0);
        return l;
    };
    auto box = [this](const QString& name, const QString& caption) {
        auto* b = new QCheckBox(caption, ViewSheet);
        b->setObjectName(name);
        return b;
    };

    QVBoxLayout* themes = column();
    ColorSchemeLabel = heading(QStringLiteral("Тема"));
    ColorSchemeLabel->setObjectName(QStringLiteral("ColorSchemeLabel"));
    themes->addWidget(ColorSchemeLabel);
    ColorScheme1 = box(QStringLiteral("ColorScheme1"), ColorSchemeCaption(1));
    ColorScheme2 = box(QStringLiteral("ColorScheme2"), ColorSchemeCaption(2));
    ColorScheme3 = box(QStringLiteral("ColorScheme3"), ColorSchemeCaption(3));
    // A starting tick only: nothing is written to the options here, and showOptionsOnPages
    // replaces it with the stored theme.
    ColorScheme2->setChecked(true);
    for (QCheckBox* b : {ColorScheme1, ColorScheme2, ColorScheme3}) {
        themes->addWidget(b);
        // The signal is clicked and not toggled, because setChecked emits only toggled. The
        // handler unticks the other boxes and showOptionsOnPages ticks the stored one, and neither
        // may count as a choice by the user.
        connect(b, &QCheckBox::clicked, this, ui::Guard([this, b] { ColorScheme1Click(b); }));
    }

    QVBoxLayout* accents = column();
    AccentLabel = heading(QStringLiteral("Акцент"));
    AccentLabel->setObjectName(QStringLiteral("AccentLabel"));
    accents->addWidget(AccentLabel);
    Accent1 = box(QStringLiteral("Accent1"), AccentCaption(1));
    Accent2 = box(QStringLiteral("Accent2"), AccentCaption(2));
    Accent3 = box(QStringLiteral("Accent3"), AccentCaption(3));
    Accent4 = box(QStringLiteral("Accent4"), AccentCaption(4));
    Accent5 = box(QStringLiteral("Accent5"), AccentCaption(5));
    Accent1->setChecked(true);
    for (QCheckBox* b : {Accent1, Accent2, Accent3, Accent4, Accent5}) {
        accents->addWidget(b);
        connect(b, &QCheckBox::clicked, this, ui::Guard([this, b] { Accent1Click(b); }));
    }

    // Each box keeps its option in the run's options as it is clicked.
    auto option = [this, &box](const QString& name, const QString& caption, bool PersonalOptions::*member) {
        QCheckBox* b = box(name, caption);
        // The state is set before toggled is connected, so making the box does not write to the
        // options.
        b->setChecked(m_ctx.options().personal.*member);
        // Unlike clicked, toggled also comes from setChecked. When showOptionsOnPages fills the
        // boxes this handler therefore runs for each one that changes, and writes back the value
        // just read from the same option.
        connect(b, &QCheckBox::toggled, this, [this, member](bool on) { m_ctx.options().personal.*member = on; });
        return b;
    };

    QVBoxLayout* looks = column();
    looks->addWidget(heading(QStringLiteral("Визуальное восприятие")));
    ColorFields = option(QStringLiteral("ColorFields"), QStringLiteral("Цветовые акценты полей"),
                         &PersonalOptions::ColorFields);
    MirrorView = option(QStringLiteral("MirrorView"), QStringLiteral("Зеркальное представление финансов в заказе"),
                        &PersonalOptions::MirrorView);
    ColorButtons = option(QStringLiteral("ColorButtons"), QStringLiteral("Разноцветные кнопки главного меню"),
                          &PersonalOptions::ColorButtons);
    // Qt emits toggled before clicked, so the handler in option has already stored the new value
    // when ApplyColorScheme reads ColorButtons from the options.
    connect(ColorButtons, &QCheckBox::clicked, this, ui::Guard([this] { ApplyColorScheme(); }));
    for (QCheckBox* b : {ColorFields, MirrorView, ColorButtons})
        looks->addWidget(b);
    looks->addWidget(heading(QStringLiteral("Цвет фона")));
    BackgroundColor = new QToolButton(ViewSheet);
    BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
    BackgroundColor->setFixedSize(64, 24);
    BackgroundColor->setToolTip(QStringLiteral("Цвет фона журнала заказов"));
    connect(BackgroundColor, &QToolButton::clicked, this, ui::Guard(this, &TDesktopForm::BackgroundColorMouseDown));
    looks->addWidget(BackgroundColor, 0, Qt::AlignLeft);
    // The button shows m_background from the start; a colour set before the page existed is picked
    // up here.
    paintBackgroundButton();

    QVBoxLayout* quick = column();
    quick->addWidget(heading(QStringLiteral("Панель быстрого доступа")));
    QuickOrderCreate = option(QStringLiteral("QuickOrderCreate"), QStringLiteral("Создать заказ"),
                              &PersonalOptions::QuickOrderCreate);
    QuickOrderDublicate = option(QStringLiteral("QuickOrderDublicate"), QStringLiteral("Дублировать заказ"),
                                 &PersonalOptions::QuickOrderDublicate);
    QuickFilter = option(QStringLiteral("QuickFilter"), QStringLiteral("Фильтр заказов"), &PersonalOptions::QuickFilter);
    QuickContragent = option(QStringLiteral("QuickContragent"), QStringLiteral("Контрагент"),
                             &PersonalOptions::QuickContragent);
    QuickRefresh = option(QStringLiteral("QuickRefresh"), QStringLiteral("Обновить журнал"),
                          &PersonalOptions::QuickRefresh);
    for (QCheckBox* b : {QuickOrderCreate, QuickOrderDublicate, QuickFilter, QuickContragent, QuickRefresh})
        quick->addWidget(b);
    // "Настроить меню": the favourites window, once it is there.
    auto* favorites = new ui::TLinkLabel(QStringLiteral("Настроить меню"), ViewSheet);
    favorites->setObjectName(CommandName(cmd::QuickAccessFavoritesBtn));
    QAction* open = PageCommand(cmd::QuickAccessFavoritesBtn, favorites->text());
    auto follow = [favorites, open] { favorites->setVisible(open->isVisible()); };
    // The link is the context of the connection, so the connection ends when the link is destroyed
    // and follow cannot touch a deleted label.
    connect(open, &QAction::changed, favorites, follow);
    // The changed signal tells only of later changes, so the present visibility is copied once by
    // hand.
    follow();
    // The click goes through RunCommand and not straight to the action, so the sign-in, the rights
    // and the enabled state are checked first.
    connect(favorites, &ui::TLinkLabel::clicked, this, ui::Guard([this] { RunCommand(cmd::QuickAccessFavoritesBtn); }));
    quick->addSpacing(4);
    quick->addWidget(favorites, 0, Qt::AlignLeft);

    RibbonBackstageView->setPageWidget(kViewSheetName, ViewSheet);
}

// Turns the stored number into one that AccentColors can be asked for: 2 up to kAccentCount pass
// unchanged and everything else becomes 1. A stored 0 or a negative number thus gives accent 1.
int TDesktopForm::SelectedAccent() const
{
    const int accent = m_ctx.options().personal.Accent;
    return accent >= 2 && accent <= kAccentCount ? accent : 1;
}

// Gives 0 for a stored number outside 1 to 3, and ApplyColorScheme takes 0 as "leave the theme
// alone". A stored 2 gives 2, a stored 7 gives 0. The accent differs here, as it falls back to 1.
int TDesktopForm::SelectedColorScheme() const
{
    const int scheme = m_ctx.options().personal.ColorScheme;
    return scheme >= 1 && scheme <= 3 ? scheme : 0;
}

// Starts from the selected accent's set and lays the five Cur colours over it. ApplyColorScheme
// fills those fields, so after a change of accent it must store them before a window sheet is made
// from this set.
CurrentColors TDesktopForm::CurrentColorSet() const
{
    CurrentColors c = AccentColors(SelectedAccent());
    c.Hot = CurHotColor;
    c.Down = CurDownColor;
    c.Lite = CurLiteColor;
    c.Dark = CurDarkColor;
    c.Super = CurSuperColor;
    return c;
}

// Spreads the chosen look over the ribbon, the settings view, the window bar, the journal and the
// other windows. It reads everything from the options, so a caller stores its change there first
// and then calls this. It runs after each click on a theme or accent box and after the options are
// read at sign-in.
void TDesktopForm::ApplyColorScheme()
{
    // The ribbon: a chosen accent and theme set its look; with none chosen
    // it keeps what it has.
    const PersonalOptions& options = m_ctx.options().personal;
    const CurrentColors colors = AccentColors(SelectedAccent());
    // Only the ribbon's accent depends on this test. With a stored 0 the ribbon keeps its accent,
    // while the settings view, the window bar and the windows below get the colours of accent 1.
    if (options.Accent >= 1 && options.Accent <= kAccentCount)
        MainMenu->setAccent(colors);
    if (const int scheme = SelectedColorScheme())
        MainMenu->setColorScheme(scheme);
    MainMenu->setMulticoloured(options.ColorButtons);
    RibbonBackstageView->setAccent(colors);
    WindowBar->setAccentColors(TColorToHex(colors.Hot), TColorToHex(colors.Down), TColorToHex(colors.Super));

    // The Cur fields must be set before the windows below are painted: paintSharedDialog and
    // ApplyDBuf read the fields, not the local colours, and would otherwise paint the previous
    // accent.
    CurHotColor = colors.Hot;
    CurDownColor = colors.Down;
    CurLiteColor = colors.Lite;
    if (OrderListColumnsSheet)
        OrderListColumnsSheet->SetHoverColor(CurLiteColor);
    CurDarkColor = colors.Dark;
    CurSuperColor = colors.Super;

    if (OrdersJournalSurface* journal = OrdersJournal())
        journal->ApplyColorScheme(colors, m_background);

    for (TSharedDialog* dialog :
         std::initializer_list<TSharedDialog*>{MessageQuestion.existing(), MessageInformation.existing(),
                                               LongMessageInformation.existing(), InputBoxForm.existing()})
        if (dialog)
            paintSharedDialog(dialog);
    // The list holds guarded pointers, which turn null when their window is destroyed. Such
    // entries stay in the list and are passed over.
    for (const QPointer<QWidget>& w : m_sharedWindows)
        if (w)
            ApplyDBuf(w, true);
    for (TChildForm* c : ChildWindows())
        ApplyDBuf(c, true);

    // A new application palette repolishes every widget: set only a change.
    QPalette pal = QApplication::palette();
    // Tool tips take their background from the application palette and not from a window's sheet,
    // so the light colour of the accent has to be set here as well.
    if (pal.color(QPalette::ToolTipBase) != ui::ToQColor(CurLiteColor)) {
        pal.setColor(QPalette::ToolTipBase, ui::ToQColor(CurLiteColor));
        QApplication::setPalette(pal);
    }
}

// Gives one window the style sheet made from the current colours. A null pointer and the main
// window itself are passed over, so callers need not test for either.
void TDesktopForm::ApplyDBuf(QWidget* Form, bool)
{
    if (!Form || Form == this)
        return;
    // Applied only when it changes: every style sheet polishes the whole window.
    const QString sheet = ui::WindowStyleSheet(CurrentColorSet());
    if (Form->styleSheet() != sheet)
        Form->setStyleSheet(sheet);
    Form->setProperty("kvAccent", SelectedAccent());
    // The frame of a child window: its title bar when active.
    if (auto* child = qobject_cast<TChildForm*>(Form); child && child->SubWindow()) {
        // This is a copy of the frame's palette, so the new colour takes effect only once it is
        // set back. The window inside has its own sheet; the frame around it is a separate widget.
        QPalette pal = child->SubWindow()->palette();
        pal.setColor(QPalette::Highlight, ui::ToQColor(CurDarkColor));
        child->SubWindow()->setPalette(pal);
    }
}

// Paints a message or input dialog: first the glyph, if the dialog has a label named MessageIcon,
// then the window as a whole through ApplyDBuf. A dialog without that label gets just the window's
// sheet.
void TDesktopForm::paintSharedDialog(TSharedDialog* dialog)
{
    // The glyph of a message in the accent's colour.
    if (auto* icon = dialog->findChild<QLabel*>(QStringLiteral("MessageIcon"))) {
        // The name of a colour has the form #rrggbb, so a red of 255 with no green or blue gives
        // "color: #ff0000;". A label's own sheet wins over the one of its window, so the glyph
        // keeps this colour.
        const QString sheet = QStringLiteral("color: %1;").arg(ui::ToQColor(CurDownColor).name());
        if (icon->styleSheet() != sheet)
            icon->setStyleSheet(sheet);
    }
    ApplyDBuf(dialog, true);
}

// Adds a window to those repainted at each change of the colours and paints it at once, so that it
// does not show unpainted until the next change. Nobody has to take a window off the list before
// deleting it, as the entry empties itself.
void TDesktopForm::RegisterSharedWindow(QWidget* w)
{
    m_sharedWindows.append(w);
    ApplyDBuf(w, true);
}

// The handler of all five accent boxes, which makes them behave as one choice. Sender is always
// ticked again, so a click on the box already chosen cannot leave the group without a tick.
void TDesktopForm::Accent1Click(QCheckBox* Sender)
{
    if (m_choiceGuard)
        return;
    m_choiceGuard = true;
    const QList<QCheckBox*> accents = {Accent1, Accent2, Accent3, Accent4, Accent5};
    for (QCheckBox* b : accents)
        b->setChecked(b == Sender);
    m_choiceGuard = false;
    // The place in the list plus one is the stored number: Accent3 stands at index 2 and gives 3.
    // A box not in the list has index -1, which would give 0, and is stored as 1.
    m_ctx.options().personal.Accent = std::max(1, int(accents.indexOf(Sender)) + 1);
    ApplyColorScheme();
}

void TDesktopForm::ColorScheme1Click(QCheckBox* Sender)
{
    if (m_choiceGuard)
        return;
    m_choiceGuard = true;
    const QList<QCheckBox*> schemes = {ColorScheme1, ColorScheme2, ColorScheme3};
    for (QCheckBox* b : schemes)
        b->setChecked(b == Sender);
    m_choiceGuard = false;
    // Numbered as the accents are, so ColorScheme2 at index 1 gives 2. There is no lower bound
    // here: a box not in the list would give 0, which SelectedColorScheme reads as no theme
    // chosen.
    m_ctx.options().personal.ColorScheme = int(schemes.indexOf(Sender)) + 1;
    ApplyColorScheme();
}

// Keeps the colour in the window and in the options, and shows it on the button. The journal
// receives it from ApplyColorScheme, which is why LoadUserSetting calls this first.
void TDesktopForm::SetBackgroundColor(TColor c)
{
    m_background = c;
    m_ctx.options().personal.BackgroundColor = c;
    paintBackgroundButton();
}

void TDesktopForm::paintBackgroundButton()
{
    // LoadUserSetting can come here before the page is built. The colour is then only kept, and
    // buildViewSheet paints the button when it makes it.
    if (BackgroundColor)
        BackgroundColor->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #9A9A9A; }")
                                           .arg(TColorToHex(m_background)));
}

void TDesktopForm::BackgroundColorMouseDown()
{
    const QColor chosen = QColorDialog::getColor(ui::ToQColor(m_background), this,
                                                 QStringLiteral("Цвет фона"));
    // A cancelled dialog returns an invalid colour, and the background then stays as it was.
    if (chosen.isValid())
        SetBackgroundColor(ui::FromQColor(chosen));
}

}  // namespace kv
