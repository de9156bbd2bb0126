#include "firms/windows/WorkerPriceUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace kv {

TWorkerPriceForm::TWorkerPriceForm(AppContext& ctx) : TTermsFormBase(ctx, TermsOwner::Worker)
{
    setWindowTitle(QStringLiteral("Условия исполнителя"));
    CheckPanel = new QGroupBox(this);
    CheckPanel->setObjectName(QStringLiteral("CheckPanel"));
    auto* row = new QHBoxLayout(CheckPanel);
    Verified = new QCheckBox(QStringLiteral("Проверен службой безопасности"), CheckPanel);
    Verified->setObjectName(QStringLiteral("Verified"));
    VerifiedCommentLabel = new QLabel(QStringLiteral("Комментарий"), CheckPanel);
    VerifiedComment = new QLineEdit(CheckPanel);
    VerifiedComment->setObjectName(QStringLiteral("VerifiedComment"));
    VerifiedComment->setMaxLength(terms_limits::VerifiedComment);
    row->addWidget(Verified);
    row->addWidget(VerifiedCommentLabel);
    row->addWidget(VerifiedComment, 1);
    TermsForm->addRow(CheckPanel);
    Pages->addTab(OtherPage, QStringLiteral("Прочее"));
    connect(Verified, &QCheckBox::toggled, this, [this](bool on) {
        VerifiedComment->setVisible(on);
        VerifiedCommentLabel->setVisible(on);
        if (on && !m_loading && VerifiedComment->text().isEmpty())
            VerifiedComment->setText(this->ctx().session().UserFullName.left(terms_limits::VerifiedComment));
    });
    VerifiedComment->hide();
    VerifiedCommentLabel->hide();
    CheckPanel->setVisible(ctx.options().system.EnableCheckWorkers);
}

TWorkerPriceForm* TWorkerPriceForm::Open(TChildWindowHost& host, int workerId, const QString& name)
{
    return OpenChildWindow<TWorkerPriceForm>(host, {.name = QStringLiteral("WorkerPriceForm"),
                                                    .buttonCaption = QStringLiteral("Условия исполнителя: ") + name},
                                             {.prepare =
                                                  [&](TWorkerPriceForm& w) {
                                                      w.OwnerID = workerId;
                                                      w.CurName = name;
                                                  },
                                              .load = [](TWorkerPriceForm& w) { w.LoadData(); }});
}

void TWorkerPriceForm::loadOwn(const CounterpartyTerms& t)
{
    m_loading = true;
    VerifiedComment->setText(t.VerifiedComment);
    Verified->setChecked(t.Verified);
    m_loading = false;
    CheckPanel->setEnabled(TermsStore(ctx(), TermsOwner::Worker, OwnerID).MayCheck());
}

void TWorkerPriceForm::collectOwn(CounterpartyTerms& t) const
{
    t.Verified = Verified->isChecked();
    t.VerifiedComment = VerifiedComment->text();
}

}  // namespace kv
