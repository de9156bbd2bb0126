/*
 * Splits an address into six text fields, five of them with a type word beside them, and joins
 * them into one line again. Open reads the target field's text and SetValues cuts it with
 * SplitAddress. OKBtnClick gathers parts() and labels(), has ComposeAddress build the line and
 * gives it to Deliver or, when that is not set, to Target. A caller who wants Deliver sets it on
 * the window that Open returns. WindowType only picks the help page here.
 */
#include "performers/windows/KladrUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Makes an editable box, so a word outside the list can be typed too; the first word is
// preselected. setEditable has to come before the limit, because lineEdit() is null for a box that
// is not editable.
QComboBox* typeWord(QWidget* parent, const char* name, const QStringList& words)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->addItems(words);
    box->setCurrentIndex(0);
    ui::LimitToFormat(box->lineEdit(), 20);
    return box;
}

// The help page of the window that opened the dialog.
QString kladrHelpPage(int windowType)
{
    if (windowType >= 3 && windowType <= 5)
        return QStringLiteral("klienty.html");
    if (windowType >= 6 && windowType <= 8)
        return QStringLiteral("ispolniteli.html");
    if (windowType >= 9 && windowType <= 11)
        return QStringLiteral("rekvizity_firmy.html");
    // Numbers outside the three ranges end here: 1 and 2, 12 and 13, and also the initial 0 of a
    // dialog that was given no type.
    return QStringLiteral("zakazy.html");
}

}  // namespace

TKladrForm::TKladrForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Адрес"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Введите адрес, заполняя поля классификатора:"), this));
    auto* grid = new QGridLayout;
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, 255);
        return e;
    };
    Zip = field("zip");
    // The postal code gets its own limit of 6 in place of the general 255 that field() sets.
    ui::LimitToFormat(Zip, 6);
    Region = field("region");
    District = field("district");
    City = field("city");
    Street = field("street");
    Building = field("building");
    RegionType = typeWord(this, "regionType", {QStringLiteral("обл"), QStringLiteral("край"), QStringLiteral("респ"),
                                               QStringLiteral("г"), QStringLiteral("АО")});
    DistrictType = typeWord(this, "districtType", {QStringLiteral("р-н")});
    CityType = typeWord(this, "cityType", {QStringLiteral("г"), QStringLiteral("с"), QStringLiteral("пгт"),
                                           QStringLiteral("п"), QStringLiteral("д")});
    StreetType = typeWord(this, "streetType", {QStringLiteral("ул"), QStringLiteral("пр-кт"), QStringLiteral("пер"),
                                               QStringLiteral("ш"), QStringLiteral("б-р"), QStringLiteral("пр-д"),
                                               QStringLiteral("наб")});
    BuildingType = typeWord(this, "buildingType", {QStringLiteral("д"), QStringLiteral("стр"), QStringLiteral("корп"),
                                                   QStringLiteral("влд")});
    grid->addWidget(new QLabel(QStringLiteral("Индекс:"), this), 0, 0);
    grid->addWidget(Zip, 0, 1);
    // Ties each caption to its edit and its type box, so a new address part needs one more entry
    // here. The postal code stays out because it has no type word.
    const QList<std::tuple<QString, QLineEdit*, QComboBox*>> rows = {
        {QStringLiteral("Регион:"), Region, RegionType},   {QStringLiteral("Район:"), District, DistrictType},
        {QStringLiteral("Город:"), City, CityType},        {QStringLiteral("Улица:"), Street, StreetType},
        {QStringLiteral("Дом:"), Building, BuildingType},
    };
    // Row 0 is taken by the postal code, so the region lands in row 1 and the building in row 5.
    int r = 1;
    for (const auto& [caption, e, type] : rows) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(e, r, 1);
        grid->addWidget(type, r, 2);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);

    ClassifierBtn = new ui::TLinkLabel(QStringLiteral("Классификатор адресов"), this);
    ClassifierBtn->setObjectName(QStringLiteral("ClassifierBtn"));
    ClassifierBtn->setToolTip(QStringLiteral("Открыть классификатор адресов в браузере"));
    // Without a configured classifier address the link would lead nowhere, so it is not shown.
    ClassifierBtn->setVisible(!AddressClassifierUrl(ctx.env().Settings).isEmpty());
    col->addWidget(ClassifierBtn, 0, Qt::AlignLeft);
    col->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ClearBtn = new QPushButton(QStringLiteral("Очистить"), this);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    // In a dialog an auto-default button takes over Enter while it has the focus. With that off
    // here and for CancelBtn, OKBtn keeps the default role.
    ClearBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("Готово"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(ClearBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(ClearBtn, &QPushButton::clicked, this, ui::Guard(this, &TKladrForm::ClearFields));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(ClassifierBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ClassifierBtnClick(); }));
    ui::SetDesignedSize(this, {460, 280});
    ui::KeepFrameAround(this);
}

TKladrForm* TKladrForm::Open(TChildWindowHost& host, int windowType, const QString& caption, QLineEdit* target,
                             const QString& baseName)
{
    // A null target is accepted and gives an empty text, which leaves the fields blank.
    const QString current = target ? target->text() : QString();
    return OpenChildWindow<TKladrForm>(host, {.name = baseName},
                                       {.prepare =
                                            [&](TKladrForm& w) {
                                                w.setWindowTitle(caption);
                                                w.WindowType = windowType;
                                                // Target is a QPointer and turns null by itself when
                                                // the field is destroyed while the dialog is open.
                                                w.Target = target;
                                                w.SetValues(current);
                                            },
                                        .load =
                                            [](TKladrForm& w) {
                                                w.CancelBtn->setFocus();
                                                w.GoFirst();
                                            }});
}

// The braces fill AddressParts by position, so the order here must follow the order of its fields.
// Blanks around a part are cut off.
AddressParts TKladrForm::parts() const
{
    return {Zip->text().trimmed(),  Region->text().trimmed(), District->text().trimmed(),
            City->text().trimmed(), Street->text().trimmed(), Building->text().trimmed()};
}

// Takes the text shown in each box, not the list index, so a word typed by the user counts as
// well.
AddressLabels TKladrForm::labels() const
{
    AddressLabels l;
    l.region = RegionType->currentText().trimmed();
    l.district = DistrictType->currentText().trimmed();
    l.city = CityType->currentText().trimmed();
    l.street = StreetType->currentText().trimmed();
    l.building = BuildingType->currentText().trimmed();
    return l;
}

void TKladrForm::SetValues(const QString& address)
{
    if (address.isEmpty())
        return;
    const AddressParts p = SplitAddress(address);
    Zip->setText(p.zip);
    Region->setText(p.region);
    District->setText(p.district);
    City->setText(p.city);
    Street->setText(p.street);
    Building->setText(p.building);
}

void TKladrForm::GoFirst()
{
    Zip->setFocus();
}

// Empties the six texts only; the type words stay as chosen.
void TKladrForm::ClearFields()
{
    for (QLineEdit* e : {Zip, Region, District, City, Street, Building})
        e->clear();
    GoFirst();
}

// Deliver goes before Target and gets the whole line, while a field gets no more than its
// maxLength: with a limit of 100, a line of 120 characters loses the last 20. When Deliver is not
// set and the field has gone, the line is dropped and the window still closes.
void TKladrForm::OKBtnClick()
{
    const QString address = ComposeAddress(parts(), labels());
    if (Deliver)
        Deliver(address);
    else if (Target)
        Target->setText(address.left(Target->maxLength()));
    CloseWindow();
}

void TKladrForm::ClassifierBtnClick()
{
    // The setting is read again at the click, so the link follows its current value, and an empty
    // one opens nothing.
    const QString url = AddressClassifierUrl(ctx().env().Settings);
    if (!url.isEmpty())
        ctx().opener().open(url);
}

// Moves the focus to the postal code only when it rests on CancelBtn. A user who comes back to the
// window while typing the street stays in that field.
void TKladrForm::FormActivate()
{
    if (!Zip->hasFocus() && focusWidget() == CancelBtn)
        GoFirst();
}

void TKladrForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without going through OKBtnClick, so the target field keeps its old text.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), kladrHelpPage(WindowType));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
