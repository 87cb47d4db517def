#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

// Reads the text of an INI file as the settings library of the toolkit
// reads its INI format, from memory: sections ("[Settings]", "[General]"
// for the top level), keys with "\" for "/" and "%XX" / "%UXXXX" escapes,
// values with quotes, C escapes, line continuations, comma lists and the
// "@ByteArray(...)", "@Variant(...)", "@String(...)" forms. Keys are the
// full paths with "/" ("Settings/GeneralSettings/GeneralSettings_BuildMode").
//
// Returns false for text the library reports as not in its format (a
// section line without "]", a line that is neither a comment nor a value);
// `values` then holds what could be read.
namespace IniFormat {

bool Parse(QByteArrayView text, QMap<QString, QVariant>& values);

// One value's text (what follows "="), as the library reads it.
QVariant ParseValue(QByteArrayView text);

} // namespace IniFormat
