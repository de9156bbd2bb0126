/*
 * Supplies the colours, icon and style of the application. ApplyApplicationLook sets what holds
 * for the whole program: locale, icon, style, fonts and palette. WindowStyleSheet builds on that
 * for a single window, turning the accent colours it is given into style sheet text. The icon is
 * drawn by an engine on request, at the size asked for, and passes through Qt's pixmap cache. The
 * colour converters and ribbon colours are plain functions without state.
 */
#include "ui/Theme.h"

#include "ui/BoxRules.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <algorithm>

#include "ui/RibbonIcons.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <algorithm>

namespace kv::ui {

QColor ToQColor(TColor c)
{
    return QColor(TColorRed(c), TColorGreen(c), TColorBlue(c));
}

// Transparency is dropped: a half-transparent QColor comes back from ToQColor fully opaque.
TColor FromQColor(const QColor& c)
{
    return RgbToTColor(c.red(), c.green(), c.blue());
}

// The text and caption colours are set first and replaced in scheme 3 alone, which needs darker
// ones on its grey. A number other than 1 or 3 gives the light grey set, so the result is always
// complete.
RibbonPalette RibbonThemePalette(int colorScheme)
{
    RibbonPalette p;
    p.text = QColor(0x44, 0x44, 0x44);
    p.groupCaption = QColor(0x6A, 0x6A, 0x6A);
    switch (colorScheme) {
    case 1:  // white
        p.tabStrip = QColor(0xFF, 0xFF, 0xFF);
        p.panel = QColor(0xFF, 0xFF, 0xFF);
        p.border = QColor(0xD4, 0xD4, 0xD4);
        p.separator = QColor(0xE1, 0xE1, 0xE1);
        break;
    case 3:  // dark grey
        p.tabStrip = QColor(0xC6, 0xC6, 0xC6);
        p.panel = QColor(0xE9, 0xE9, 0xE9);
        p.border = QColor(0xAB, 0xAB, 0xAB);
        p.separator = QColor(0xC4, 0xC4, 0xC4);
        p.groupCaption = QColor(0x55, 0x55, 0x55);
        p.text = QColor(0x26, 0x26, 0x26);
        break;
    default:  // light grey
        p.tabStrip = QColor(0xF1, 0xF1, 0xF1);
        p.panel = QColor(0xF8, 0xF8, 0xF8);
        p.border = QColor(0xD5, 0xD5, 0xD5);
        p.separator = QColor(0xDD, 0xDD, 0xDD);
        break;
    }
    return p;
}

namespace {

// The program's icon at one size: the white truck on a rounded square.
QPixmap applicationIconPixmap(int size)
{
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels; without this the corners outside the rounded square
    // would show them.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x25, 0x4C, 0x86));
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    // At size 48 the corner radius is 48 / 6 = 8, the truck is 48 * 3 / 4 = 36 wide, and (48 - 36)
    // / 2 = 6 pixels stay free on each side.
    const int inner = size * 3 / 4;
    p.drawPixmap((size - inner) / 2, (size - inner) / 2, IconPixmap(QStringLiteral("truck"), Qt::white, inner));
    p.end();
    return pm;
}

// The program's icon at the sizes a window asks for, each drawn when first
// asked for (and kept): the start draws none that nothing shows.
class ApplicationIconEngine : public QIconEngine {
public:
    // The icon is square, so the shorter side counts: a request for 32 by 20 gives 20 by 20. An
    // empty size still gives one pixel, since a null pixmap could not be painted on. Mode and
    // state are ignored, so a disabled icon looks like an enabled one.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::max(1, std::min(size.width(), size.height()));
        const QString key = QStringLiteral("kv-application-icon/%1").arg(side);
        QPixmap pm;
        // The cache may throw a pixmap out when it is full; the icon is then simply drawn again.
        // The side in the key keeps the sizes apart.
        if (!QPixmapCache::find(key, &pm)) {
            pm = applicationIconPixmap(side);
            QPixmapCache::insert(key, pm);
        }
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a screen of ratio 2 a rectangle of 16 by 16 asks for 32 pixels, and marking the
        // pixmap with that ratio makes it cover 16 units again, sharp rather than enlarged. The
        // mark goes on this copy; the cached pixmap keeps ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }
    // Any size can be drawn, so the wanted one is always the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // A list for callers that ask which sizes exist; other sizes are drawn just as well.
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
    // The engine has no fields, so a new one equals a copy. QIcon calls this when it needs an
    // engine of its own.
    QIconEngine* clone() const override { return new ApplicationIconEngine; }
    QString key() const override { return QStringLiteral("kv-application-icon"); }
};

}  // namespace

QIcon ApplicationIcon()
{
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new ApplicationIconEngine);
}

void ApplyApplicationLook(QApplication& app)
{
    // The program speaks Russian: dates, numbers and the standard dialogs.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::setWindowIcon(ApplicationIcon());
    // Comes before the palette below, which starts from the style now in force. If Fusion cannot
    // be created, the current style stays and the rest is applied to it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    KeepBoxRules(app);
    // The desktop's font size where it is larger than the program's 9 points
    // (a desktop set to a larger font, or to 12 points for a high screen).
    const qreal desktop = QApplication::font().pointSizeF();
    QFont font(QStringLiteral("DejaVu Sans"));
    // A desktop font of 12 points gives 12, one of 8 gives 9. A font set in pixels reports -1 and
    // gives 9 too. The desktop's size had to be read before setFont replaces it.
    font.setPointSizeF(std::max<qreal>(9, desktop));
    QApplication::setFont(font);
    QToolTip::setFont(QFont(QStringLiteral("Arial"), 10));

    // Starting from the style's own palette leaves sensible colours in the roles not named here.
    // setColor without a group sets the active, inactive and disabled colours alike, so grey text
    // for disabled editors and buttons comes from WindowStyleSheet.
    QPalette pal = QApplication::style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF9, 0xFD));
    pal.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    pal.setColor(QPalette::WindowText, QColor(0x22, 0x22, 0x22));
    pal.setColor(QPalette::ButtonText, QColor(0x22, 0x22, 0x22));
    pal.setColor(QPalette::Button, QColor(0xFA, 0xFA, 0xFA));
    pal.setColor(QPalette::Highlight, QColor(0xA2, 0xBC, 0xE2));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::ToolTipBase, QColor(0xEF, 0xF3, 0xFA));
    pal.setColor(QPalette::ToolTipText, QColor(0x22, 0x22, 0x22));
    pal.setColor(QPalette::Link, QColor(0x00, 0x80, 0xC0));
    app.setPalette(pal);
}

QString WindowStyleSheet(const CurrentColors& c)
{
    // The placeholders are numbered anew in each block below: %2 is the pressed colour in the
    // first two, the light one in the third and c.Super in the last. Check the arg() list of a
    // block before adding a colour to it.
    const QString hot = TColorToHex(c.Hot);
    const QString down = TColorToHex(c.Down);
    const QString lite = TColorToHex(c.Lite);
    const QString super = TColorToHex(c.Super);
    QString s;
    // The focus border is one pixel thicker and the padding one smaller, so the text does not
    // jump: 1 + 3 = 4 pixels at the side without focus, 2 + 2 = 4 with it.
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {"
             " background: white; border: 1px solid #C6C6C6; border-radius: 2px; padding: 2px 3px;"
             " selection-background-color: %1; selection-color: black; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {"
             " border: 2px solid %2; padding: 1px 2px; }\n"
             "QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background: #F4F4F4;"
             " color: #9A9A9A; }\n"
             "QAbstractSpinBox::drop-down, QComboBox::drop-down { subcontrol-origin: border;"
             " subcontrol-position: top right; width: 20px; border: none; background: transparent; }\n"
             "QAbstractSpinBox::down-arrow, QComboBox::down-arrow { image: url(:/ui/arrow-down.xpm);"
             " width: 9px; height: 5px; }\n"
             "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border;"
             " width: 16px; border: none; background: transparent; }\n"
             "QAbstractSpinBox::up-button { subcontrol-position: top right; }\n"
             "QAbstractSpinBox::down-button { subcontrol-position: bottom right; }\n"
             "QAbstractSpinBox::up-arrow { image: url(:/ui/arrow-up.xpm); width: 9px; height: 5px; }\n"
             "QComboBox QAbstractItemView { border: 1px solid #C6C6C6; selection-background-color: %1;"
             " selection-color: black; }\n")
             .arg(hot, down);
    // The order of the button rules matters, since of equally specific rules the later wins: a
    // pressed button is also hovered and must show the pressed colour, and a disabled default
    // button must lose its accent border.
    s += QStringLiteral(
             // No min-width or min-height: the style would make them the
             // button's minimum size, and a layout short of room would then
             // squeeze a longer caption (or a larger font) below its text.
             "QPushButton { background: #FDFDFD; border: 1px solid #C3C3C3; border-radius: 2px;"
             " padding: 5px 14px; }\n"
             "QPushButton:hover { background: %1; border-color: %2; }\n"
             "QPushButton:pressed, QPushButton:checked { background: %2; border-color: %2; }\n"
             "QPushButton:default { border: 1px solid %2; }\n"
             "QPushButton:disabled { color: #A0A0A0; background: #F6F6F6; border-color: #D8D8D8; }\n")
             .arg(hot, down);
    s += QStringLiteral(
             "QAbstractItemView { selection-background-color: %1; selection-color: black;"
             " alternate-background-color: %2; }\n"
             "QAbstractItemView:focus { selection-background-color: %1; }\n"
             )
             .arg(hot, lite);
    // The tab's bottom border is there in all states, transparent until the tab is chosen, so
    // choosing one changes a colour and not its height. The slider's handle reaches 5 pixels
    // beyond the 4-pixel groove above and below, 14 in all.
    s += QStringLiteral(
             // Every state of a tab is drawn from one box, so that the chosen
             // tab has the room of the others (a rule for one state alone
             // draws that state without the style's padding, its text cut).
             "QTabBar::tab { background: #EEEEEE; color: #222222; border: 1px solid #CFCFCF;"
             " border-bottom: 2px solid transparent; padding: 4px 12px; margin-right: 1px; }\n"
             "QTabBar::tab:hover { background: %1; }\n"
             "QTabBar::tab:selected { background: white; border-bottom: 2px solid %2; }\n"
             "QTabBar::tab:disabled { color: #A0A0A0; }\n"
             "QSlider::handle:horizontal { background: %1; border: 1px solid %3; width: 10px;"
             " margin: -5px 0; border-radius: 2px; }\n"
             "QSlider::groove:horizontal { height: 4px; background: #D6D6D6; }\n"
             "QCalendarWidget QAbstractItemView { selection-background-color: %1; selection-color: black; }\n"
             "QProgressBar::chunk { background: %3; }\n"
             "QToolTip { background: %4; color: #222222; border: 1px solid %3; }\n")
             .arg(hot, super, down, lite);
    return s;
}

// The outline is turned into a polygon of whole pixels, as a mask has no soft edges. What lies
// outside is neither shown nor clickable. The mask is made for the present size and does not grow
// with the window, so each resize needs a new call.
void SetRoundedShape(QWidget* window)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(window->rect()), 5.5, 5.5);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace kv::ui
