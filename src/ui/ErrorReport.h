// The application's default error message: what the user sees when a command
// fails with an error that nothing on its way handled. Qt's code must not be
// unwound by an exception: the handlers of buttons, menus, timers and the
// like are connected through Guard, which shows the error inside the
// handler; every event is also dispatched through RunGuarded by the
// program's application object (GuardedApplication.h), the last guard for
// what is left; code may also call it around work of its own.
#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace kv::ui {

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the way the message is shown (a plain message box until the main
// window installs its own).
void SetApplicationErrorReporter(ErrorReporter reporter);
void ShowApplicationError(const QString& message);

// Runs work; an error it throws is shown as the application's error message
// and false returned.
bool RunGuarded(const std::function<void()>& work);

namespace detail {

template <class F, class Call>
struct GuardedCall;

template <class F, class R, class C, class... A>
struct GuardedCall<F, R (C::*)(A...) const> {
    F f;
    void operator()(A... args) const
    {
        RunGuarded([&] { f(std::forward<A>(args)...); });
    }
};

template <class F, class R, class C, class... A>
struct GuardedCall<F, R (C::*)(A...)> {
    mutable F f;
    void operator()(A... args) const
    {
        RunGuarded([&] { f(std::forward<A>(args)...); });
    }
};

}  // namespace detail

// A handler for a signal that runs through RunGuarded: an error is shown
// where it happened and never travels back through Qt's signal code. The
// handler takes the same arguments as the function it wraps, so Qt passes
// it exactly what it passed before. Handlers of value changes (toggled,
// currentIndexChanged, textChanged…) are connected bare: code that sets a
// value runs them inside its own handler, and their error is to stop that
// handler, not to be shown while it goes on.
//
//   connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { Save(); }));
//   connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TForm::OKBtnClick));
template <class F>
auto Guard(F f)
{
    return detail::GuardedCall<F, decltype(&F::operator())>{std::move(f)};
}

template <class Receiver, class C, class R, class... A>
auto Guard(Receiver* receiver, R (C::*method)(A...))
{
    C* object = receiver;
    return [object, method](A... args) {
        RunGuarded([&] { (object->*method)(std::forward<A>(args)...); });
    };
}

}  // namespace kv::ui
