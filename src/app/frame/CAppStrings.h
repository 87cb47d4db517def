#pragma once

// The main window's string table: the status text and label of every
// toolbar button, under the button's command ("Status\nLabel").
namespace CAppStrings {
void Register();
} // namespace CAppStrings
