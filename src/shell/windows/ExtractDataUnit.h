// What the service of requisites takes from the clipboard: the pasted
// requisites to parse, and the clipboard's text joined into one line for a
// following paste into an address, director or phone field.
#pragma once

namespace kv {

class ExtractData;

// Parses the clipboard's text into the record (ExtractData::ExtractClipboard).
void ExtractClipboard(ExtractData& service);
// Joins the clipboard's text into one line, on the clipboard; a clipboard
// without text is left alone.
void GetFullStr();

}  // namespace kv
