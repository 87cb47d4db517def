#pragma once

#include <QString>

// Texts the desktop shell would write for the program.
namespace ShellFormat {

// The one size text of the program (lists, status bar, messages): "0 bytes",
// "512 bytes", "1.50 KB", "12.3 MB", "123 GB": three significant digits,
// cut, not rounded; units of 1,024 written KB, MB, GB, TB, PB, EB.
QString ByteSize(quint64 bytes);

} // namespace ShellFormat
