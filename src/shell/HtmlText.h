// The small HTML of the program's messages: <b>, <br>, <FONT color size
// face>, <A href>. Colours may be written "#RRGGBB" or by the names of the
// classic palette ("clRed", "clBlue" ...).
#pragma once

#include <QString>

namespace kv {

// The text as Qt's rich-text labels render it: palette colour names become
// "#RRGGBB", a font size in points becomes a style, and nothing in it loads
// a picture or a file from outside (WithoutOutsideResources).
QString ToRichText(const QString& html);

// Rich text that loads nothing but the program's own resources: a picture
// whose source is not one of them (":/…", "qrc:", the journal's "idx:"),
// a linked style sheet, a background attribute, a CSS "url(" and "@import" lose their
// power to load ("/dev/zero", a huge file, a remote address); the rest
// stays as it is.
QString WithoutOutsideResources(const QString& html);

// "#RRGGBB" of a name of the classic palette ("clRed", any case); "" for
// another name.
QString PaletteColorHex(const QString& name);

// The text a user copies from a message: line breaks where "<br>" stood,
// tags removed, the common entities decoded. A "<" with no ">" after it is
// kept as text.
QString HtmlToPlainText(const QString& html);

// A plain text (from outside: a web service, a peer) as the program's HTML:
// all of it escaped, so that nothing in it is markup, its http and https
// addresses made links by the program and its line breaks "<br>".
QString PlainTextToHtml(const QString& text);

}  // namespace kv
