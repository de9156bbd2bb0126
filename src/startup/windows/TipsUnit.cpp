/*
 * Builds two dialogs whose whole text is compiled into the code. In the tips dialog each way of
 * paging, by button or by key, ends in ShowTip, which stores the number and puts the matching text
 * into the label; that number is the sole paging state. Keys come in by two roads, the dialog's
 * own key handler and an event filter on its buttons, and pageKey decides for both. The agreement
 * dialog loads its plain text once, then walks over the lines and finds the headings by their
 * form, so the wording of the text and that walk depend on each other.
 */
#include "startup/windows/TipsUnit.h"

#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// The font comes by value, so only a copy turns bold; the caller has to set the result on the
// widget.
QFont boldFont(QFont f)
{
    f.setBold(true);
    return f;
}

}  // namespace

// Tips are numbered from 1 and the array from 0: Tip(1) reads tips[0] and Tip(9) reads tips[8].
// Tip(0) and Tip(10) fail the range test before the array is touched and give an empty string.
QString TTipsForm::Tip(int number)
{
    // The size comes from kTips, so a tenth text does not compile until kTips is raised. Raising
    // kTips without adding a text does compile, but leaves a null entry that would be paged to as
    // an empty tip.
    static const char* const tips[kTips] = {
        "<b>Инструкции по использованию</b> программы доступны здесь:<br><br><b>Меню СПРАВКА – Руководство пользователя</b>.<br><br> Кроме этого, <b>в каждом окне программы</b> можно открыть инструкцию по этому конкретному окну, нажав на клавишу <b>F1</b>.",
        "Карточку <b>клиента</b> или <b>исполнителя</b> можно заполнять автоматически. Скопируйте полученные реквизиты контрагента в <b>буфер обмена</b> (Ctrl+C) и вставьте их в карточку при помощи волшебной кнопки <b>«Заполнить данными из буфера обмена»</b> (в правом верхнем углу окна). <br><br>Скопированный блок реквизитов будет <b>автоматически</b> распределен по соответствующим полям карточки.",
        "В <b>журнале заказов</b> клавиша <b>F2</b> позволяет открыть выбранную перевозку на вкладке <b>«Заказ»</b>, а клавиша <b>F3</b> — на вкладке <b>«Оплата»</b>. <br><br>Также в <b>окне заказа</b> между этими двумя вкладками удобно переключаться при помощи клавиш <b>F2</b> и <b>F3</b>.",
        "Выполненные заказы рекомендуется <b>скрывать в архив</b>. Архивные заказы не отображаются в журнале заказов, но участвуют во всех расчетах и отчетах. <br><br><b>Выделите заказы</b> для отправки в архив и выполните следующие действия: <br><br>Меню ОПЕРАЦИИ — Присвоить статус — Архивный — <b>Присвоить</b>. <br><br><b>Архивные заказы</b> можно вызвать для отображения при помощи <b>Фильтра</b>.",
        "Чтобы <b>выделить все заказы</b>, отображаемые в журнале, воспользуйтесь сочетанием клавиш: <b>Ctrl+A</b>.<br><br>Чтобы <b>выделить совокупность</b> произвольных заказов: удерживая нажатой клавишу <b>Ctrl</b>, отмечайте <b>левой кнопкой мыши</b> нужные заказы.<br><br>Чтобы <b>выделить диапазон</b> подряд идущих заказов: выделите <b>начальный</b> заказ диапазона, а затем, удерживая нажатой клавишу <b>Shift</b>, укажите <b>последний</b> заказ диапазона.",
        "С целью повышения надежности <b>сохранности данных</b> рекомендуется периодически делать <b>резервную копию</b> файла базы данных. В конце каждой недели или раз в месяц — периодичность данной процедуры определяете на свое усмотрение. Файл базы можно сохранять на отдельном компьютере, на внешнем жестком диске или на флэш-накопителе.<br><br>Чтобы <b>сделать резервную копию</b> базы данных: <br><br><b>Меню УПРАВЛЕНИЕ — База данных — Резервная копия</b>",
        "Если нужно рассчитать <b>заработную плату</b> определенного менеджера в зависимости от полученной прибыли по его заказам, можно воспользоваться <b>фильтром</b> и <b>сводным отчетом</b>.У каждого заказа есть автор, т.е. менеджер, который его создал. В фильтре задаем условие отбора <b>по автору</b> и устанавливаем необходимый <b>период заказов</b>.Выделяем все полученные отфильтрованные заказы (Ctrl+A) и формируем <b>сводный отчет</b> по выделенным заказам. <br><br>В таблице Excel можно рассчитать <b>необходимые проценты</b> при помощи <b>формул</b>.",
        "<b>Платежные документы</b> и <b>печатные формы заявок</b>  могут формироваться и выводиться на печать с фирменным <b>логотипом</b> компании, произвольной дополнительной текстовой <b>информацией</b>, <b>печатью и подписью</b> руководителя в виде отсканированного изображения. Для этого необходимо добавить эти элементы в <b>бланки-шаблоны</b> соответствующих документов. <br><br><b>Подробнее</b> — см. Руководство пользователя — Редактирование бланков документов.",
        "При необходимости, для каждой вашей организации можно настроить разные <b>фирменные бланки документов</b> (например, если у каждой фирмы свой логотип и т.п.).<br><br>Для этого в папке <b>Бланки</b> можно создать отдельные <b>подпапки</b> с комплектами необходимых бланков-шаблонов. Каждая такая подпапка должна называться <b>порядковым номером фирмы</b>, соответственно. <b>Номер фирмы</b> можно узнать в заголовке окна редактирования организации.",
    };
    return number >= 1 && number <= kTips ? QString::fromUtf8(tips[number - 1]) : QString();
}

// The order matters at the end: ShowTip(1) writes into the label, so the label must exist by then,
// and the buttons must exist before they are connected, filtered and focused. The dialog owns its
// widgets as their parent, so nothing has to be deleted by hand.
TTipsForm::TTipsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TipsForm"));
    setWindowTitle(QStringLiteral("Полезные советы"));
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    MessageIcon = new QLabel(QStringLiteral("i"), this);
    MessageIcon->setObjectName(QStringLiteral("MessageIcon"));
    // The icon is a plain letter. Its size is given in pixels, so it does not follow the screen's
    // logical DPI as a point size would.
    QFont iconFont(QStringLiteral("Verdana"));
    iconFont.setPixelSize(64);
    iconFont.setBold(true);
    MessageIcon->setFont(iconFont);
    MessageIcon->setStyleSheet(QStringLiteral("color: rgb(162, 188, 226);"));
    MessageIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MessageIcon->setMinimumWidth(56);
    row->addWidget(MessageIcon);
    TIPS = new QLabel(this);
    TIPS->setObjectName(QStringLiteral("TIPS"));
    TIPS->setTextFormat(Qt::RichText);
    TIPS->setWordWrap(true);
    TIPS->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    row->addWidget(TIPS, 1);
    col->addLayout(row, 1);

    auto* buttons = new QHBoxLayout;
    PrevBtn = new QPushButton(QStringLiteral("<<  Назад"), this);
    PrevBtn->setObjectName(QStringLiteral("PrevBtn"));
    NextBtn = new QPushButton(QStringLiteral("Далее  >>"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    for (QPushButton* b : {PrevBtn, NextBtn})
        b->setFont(boldFont(b->font()));
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(PrevBtn);
    buttons->addWidget(NextBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(NextBtn, &QPushButton::clicked, this, ui::Guard(this, &TTipsForm::NextBtnClick));
    connect(PrevBtn, &QPushButton::clicked, this, ui::Guard(this, &TTipsForm::PrevBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    // A key press goes first to the widget with the focus, normally one of these buttons, so each
    // of them needs the filter. A button added later has to join this list, or paging by arrows
    // stops while it has the focus.
    for (QPushButton* b : {PrevBtn, NextBtn, CancelBtn})
        b->installEventFilter(this);
    ShowTip(1);
    ui::SetDesignedSize(this, {484, 392});
    // With the focus here, Space pages forward as soon as the dialog opens.
    NextBtn->setFocus();
}

// Tells whether the key was used for paging. Both callers rely on the answer: true ends the
// handling of the key, false passes it on to QDialog, which is how Escape still closes the window.
// Modifiers are not looked at, so Shift+Right pages just as Right does.
bool TTipsForm::pageKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Right: NextBtnClick(); return true;
    case Qt::Key_Up:
    case Qt::Key_Left: PrevBtnClick(); return true;
    case Qt::Key_Home: ShowTip(1); return true;
    case Qt::Key_End: ShowTip(kTips); return true;
    default: return false;
    }
}

void TTipsForm::keyPressEvent(QKeyEvent* e)
{
    if (!pageKey(e->key()))
        QDialog::keyPressEvent(e);
}

// The buttons would take the arrows for moving the focus.
bool TTipsForm::eventFilter(QObject* watched, QEvent* e)
{
    // The type test must stay first, since an event of another type need not be a QKeyEvent and
    // the cast would then be invalid. Releases are let through, so one stroke does not page twice.
    if (e->type() == QEvent::KeyPress && pageKey(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return QDialog::eventFilter(watched, e);
}

// The number is stored as given, without a range check; one outside 1 to kTips shows an empty
// text.
void TTipsForm::ShowTip(int number)
{
    i = number;
    TIPS->setText(Tip(i));
}

void TTipsForm::NextBtnClick()
{
    // From tip 8 this goes to 9, and from 9 round to 1. The >= also brings a number above kTips
    // back to the first tip.
    ShowTip(i >= kTips ? 1 : i + 1);
}

void TTipsForm::PrevBtnClick()
{
    // The mirror of NextBtnClick: from tip 2 to 1, and from 1 round to 9. The <= also brings a
    // number below 1 back to the last tip.
    ShowTip(i <= 1 ? kTips : i - 1);
}

// ---- The licence agreement ---------------------------------------------------------

QString TLicenseForm::AgreementText()
{
    // A line break stands only where a paragraph ends, so each paragraph becomes one text block
    // however many literals it is split into here. Headings are written with a point and two
    // blanks; the same sequence inside a paragraph would turn that whole paragraph bold.
    return QStringLiteral(
        "Лицензионное соглашение с конечным пользователем программы Kalvaro\n"
        "\n"
        "1.  Общие положения\n"
        "Настоящее соглашение заключается между правообладателем программы Kalvaro (далее — Правообладатель) и "
        "лицом, устанавливающим и использующим программу (далее — Пользователь). Устанавливая программу или "
        "начиная ее использование, Пользователь принимает условия настоящего соглашения.\n"
        "\n"
        "2.  Предмет соглашения\n"
        "Правообладатель предоставляет Пользователю неисключительное право использовать программу для учета "
        "заказов, расчетов с контрагентами и подготовки документов на рабочих местах Пользователя в пределах "
        "приобретенной лицензии.\n"
        "\n"
        "3.  Ограничения\n"
        "Пользователь не вправе распространять программу, передавать права по настоящему соглашению третьим "
        "лицам, а также изменять программу иначе, чем это предусмотрено ее настройками.\n"
        "\n"
        "4.  Данные Пользователя\n"
        "Все сведения, вносимые в базу данных, принадлежат Пользователю. Программа не передает их за пределы "
        "рабочих мест и серверов Пользователя без его действий. Пользователь самостоятельно обеспечивает "
        "резервное копирование базы данных.\n"
        "\n"
        "5.  Ответственность\n"
        "Программа предоставляется в состоянии «как есть». Правообладатель не отвечает за убытки, возникшие "
        "вследствие неправильного использования программы, сбоев оборудования или утраты данных, не "
        "сохраненных в резервной копии.\n"
        "\n"
        "6.  Обновления и поддержка\n"
        "Обновления программы и техническая поддержка предоставляются на условиях, действующих на момент "
        "приобретения лицензии.\n"
        "\n"
        "7.  Срок действия\n"
        "Соглашение действует в течение всего срока использования программы. При нарушении его условий "
        "Пользователь обязан прекратить использование программы и удалить ее копии.\n");
}

TLicenseForm::TLicenseForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LicenseForm"));
    setWindowTitle(QStringLiteral("Лицензионное соглашение Kalvaro"));
    setSizeGripEnabled(true);
    auto* col = new QVBoxLayout(this);
    License = new QTextEdit(this);
    License->setObjectName(QStringLiteral("License"));
    License->setFont(QFont(QStringLiteral("Arial"), 10));
    License->setFrameShape(QFrame::StyledPanel);
    // This replaces the document's content and makes one block of each line, so the bold has to be
    // applied after it.
    License->setPlainText(AgreementText());
    // The first line and the numbered headings (a point and two blanks) in bold.
    QTextCursor cursor(License->document());
    // Only character formats change inside the loop, not the text, so the blocks and their
    // positions stay valid while it runs.
    for (QTextBlock b = License->document()->begin(); b.isValid(); b = b.next()) {
        // The title has no number and is therefore picked by its place, block 0. "1.  Общие
        // положения" holds the mark and is kept; blank lines and body paragraphs do not hold it
        // and are skipped.
        if (b.blockNumber() != 0 && !b.text().contains(QStringLiteral(".  ")))
            continue;
        cursor.setPosition(b.position());
        // length() counts the block's closing separator too, so one is taken off to select the
        // text alone: "3.  Ограничения" has 15 characters, length() gives 16, and 15 are selected.
        cursor.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Merging changes the weight and leaves the other properties of the text as they were.
        cursor.mergeCharFormat(bold);
    }
    // The loop worked with a cursor of its own; this sets the editor's visible one, so that
    // reading begins at the title.
    License->moveCursor(QTextCursor::Start);
    License->setReadOnly(true);
    col->addWidget(License, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    ui::SetDesignedSize(this, {790, 584});
}

}  // namespace kv
