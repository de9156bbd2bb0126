// The rules every box of the program keeps, by one watcher of the
// application:
// - A text box is at least as wide as the longest value it takes, at the
//   font it shows (a larger font widens it): a box of digits (a tax number,
//   a bank code, an account, a sum) shows all of its digits; a box of text
//   all of a short value, and of a long one (a name, an address) its first
//   16 characters, the rest scrolling. No layout makes a box narrower.
// - Digits typed over the whole selected text of a date or time box fill
//   its sections from the first: "0900" over "12:30" is 09:00.
// - A tab bar shows every tab whole, none behind scroll arrows: its window
//   is as wide as its tabs.
#pragma once

class QApplication;
class QLineEdit;

namespace kv::ui {

// The width of the longest value the box takes (its text only, without its
// frame): all the characters its input mask or its length allows, as
// digits when its validator takes digits only; a box of digits with no limit
// of its own (a sum, a quantity) 12 characters; a box of text at most 16
// average characters.
int LongestValueWidth(const QLineEdit* box);

// A box of a code whose value the kind knows (an account has 20 digits, a
// bank code 9, a taxpayer number 12) shows that many digits whole, whatever
// length its column allows.
void ShowDigitsWhole(QLineEdit* box, int digits);

// Keeps the rules for every box of the application from now on: each box's
// least width follows its value, its font and its style.
void KeepBoxRules(QApplication& app);

}  // namespace kv::ui
