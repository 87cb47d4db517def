#pragma once

#include <QtGlobal>

// One button of a toolbar's button table: what the bar shows and whether
// the button is on the bar by default.
struct ToolBarButtonInfo {
    qint32 image = -1; // index into the bar's image lists
    qint32 command = 0; // command identifier; 0 for a separator
    quint8 state = 0; // TBSTATE_* bits
    quint8 style = 0; // TBSTYLE_* / BTNS_* bits
    quint8 reserved[2] = {0, 0};
    quint32 data = 0; // application data of the button
    qint32 label = -1; // index of the label, set by the text option
    quint8 shown = 1; // on the bar by default

    bool IsSeparator() const;
};

// Button states.
inline constexpr quint8 TBSTATE_CHECKED = 0x01;
inline constexpr quint8 TBSTATE_ENABLED = 0x04;
inline constexpr quint8 TBSTATE_HIDDEN = 0x08;

// Button styles.
inline constexpr quint8 TBSTYLE_BUTTON = 0x00;
inline constexpr quint8 TBSTYLE_SEP = 0x01;
inline constexpr quint8 TBSTYLE_CHECK = 0x02;
inline constexpr quint8 TBSTYLE_DROPDOWN = 0x08; // button with a separate arrow
inline constexpr quint8 BTNS_AUTOSIZE = 0x10;
inline constexpr quint8 BTNS_SHOWTEXT = 0x40;
inline constexpr quint8 BTNS_WHOLEDROPDOWN = 0x80; // the whole button opens the menu

inline bool ToolBarButtonInfo::IsSeparator() const
{
    return command == 0 || (style & TBSTYLE_SEP) != 0;
}
