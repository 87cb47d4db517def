#pragma once

#include <QString>

// A fontconfig configuration over the DejaVu and URW base-35 fonts only
// (OpenType and Type 1 copies), written once per test program, so that font
// tests see the same faces on every machine.
namespace FixedFontSet {

QString configFile();

// The folders the configuration lists.
QString dejaVuFolder();
QString urwOpenTypeFolder();
QString urwType1Folder();

} // namespace FixedFontSet
