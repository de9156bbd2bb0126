#include "ui/BoxRules.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QValidator>
#include <QVariant>

#include <algorithm>

namespace kv::ui {

namespace {

constexpr int kTextShown = 16;
constexpr int kNumberShown = 12;
constexpr int kDigitsAtMost = 25;
constexpr int kNoLimit = 32767;
// The least width the watcher gave the box, so that a later change of font
// or value replaces it (a least width the window set itself stays).
constexpr char kKeptWidth[] = "kvBoxLeastWidth";
// The digits a box of a code shows whole (ShowDigitsWhole).
constexpr char kDigitsShown[] = "kvDigitsShown";

bool digitsOnly(const QLineEdit* box)
{
    const QValidator* v = box->validator();
    if (!v)
        return false;
    QString digit = QStringLiteral("0");
    QString letter = QStringLiteral("Ж");
    int at = 0;
    return v->validate(digit, at) != QValidator::Invalid && v->validate(letter, at) == QValidator::Invalid;
}

void keepWide(QLineEdit* box)
{
    // The boxes inside choice and date boxes are sized by them.
    const QWidget* parent = box->parentWidget();
    if (!parent || parent->inherits("QComboBox") || parent->inherits("QAbstractSpinBox"))
        return;
    // What the box adds to its text (frame, padding, margins): its own least
    // width holds one character of the widest kind.
    const int frame = box->QLineEdit::minimumSizeHint().width() - box->fontMetrics().maxWidth();
    const int needs = LongestValueWidth(box) + std::max(0, frame) + (box->isClearButtonEnabled() ? 20 : 0);
    const int kept = box->property(kKeptWidth).toInt();
    const int least = box->minimumWidth();
    if (least != 0 && least != kept && least >= needs)
        return;  // the window's own least width is enough
    if (least == needs)
        return;
    box->setProperty(kKeptWidth, needs);
    box->setMinimumWidth(std::max(needs, least == kept ? 0 : least));
}

// Digits typed over the whole text of a date or time box: the box's own
// editing takes them into the selected section only, and a whole selection
// is no section; the first section is selected instead.
void typeFromTheFirstSection(QDateTimeEdit* box, const QKeyEvent* key)
{
    if (key->text().size() != 1 || !key->text().front().isDigit() || key->modifiers() & ~Qt::KeypadModifier)
        return;
    auto* edit = box->findChild<QLineEdit*>();
    if (!edit || edit->text().isEmpty() || edit->selectedText() != edit->text())
        return;
    box->setSelectedSection(box->sectionAt(0));
}

class BoxKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (auto* box = qobject_cast<QDateTimeEdit*>(watched))
                typeFromTheFirstSection(box, static_cast<QKeyEvent*>(event));
            break;
        case QEvent::Polish:
            // Every tab of a tab bar in sight: none behind scroll arrows,
            // no caption shortened; the window is as wide as its tabs.
            if (auto* bar = qobject_cast<QTabBar*>(watched)) {
                bar->setUsesScrollButtons(false);
                bar->setElideMode(Qt::ElideNone);
            }
            [[fallthrough]];
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                keepWide(box);
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

int LongestValueWidth(const QLineEdit* box)
{
    const QFontMetrics fm = box->fontMetrics();
    if (!box->inputMask().isEmpty()) {
        QString shown = box->inputMask().section(u';', 0, 0);
        shown.remove(u'\\').remove(u'>').remove(u'<').remove(u'!');
        return fm.horizontalAdvance(QString(shown.size(), u'0'));
    }
    const int limit = box->maxLength();
    const int code = fm.horizontalAdvance(QString(box->property(kDigitsShown).toInt(), u'0'));
    if (digitsOnly(box))
        return std::max(code, fm.horizontalAdvance(QString(limit < kNoLimit ? std::min(limit, kDigitsAtMost) : kNumberShown, u'0')));
    return std::max(code, fm.averageCharWidth() * std::min(limit, kTextShown));
}

void ShowDigitsWhole(QLineEdit* box, int digits)
{
    box->setProperty(kDigitsShown, digits);
    if (box->isVisible())
        keepWide(box);
}

void KeepBoxRules(QApplication& app)
{
    static BoxKeeper* keeper = nullptr;
    if (keeper)
        return;
    keeper = new BoxKeeper(&app);
    app.installEventFilter(keeper);
}

}  // namespace kv::ui
