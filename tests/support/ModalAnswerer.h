// Answers the modal dialogs a test opens: every few milliseconds the active
// modal dialog is recorded (its title) and handed to the answer, which closes
// it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace kv::test {

class ModalAnswerer {
public:
    using Answer = std::function<void(QDialog*)>;
    explicit ModalAnswerer(Answer answer = [](QDialog* d) { d->accept(); }) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == m_last)
                return;
            m_last = d;
            titles << d->windowTitle();
            QTimer::singleShot(0, d, [this, d] {
                m_last = nullptr;
                m_answer(d);
            });
        });
        m_timer.start(10);
    }
    QStringList titles;

private:
    Answer m_answer;
    QTimer m_timer;
    QDialog* m_last = nullptr;
};

}  // namespace kv::test
