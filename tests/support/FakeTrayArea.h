#pragma once

// Pretends, while it lives, that the desktop has (or has no) notification
// area. Header-only: include it only in tests that link velmora_controls.

#include "controls/tray/CSystemTray.h"

struct FakeTrayArea {
    explicit FakeTrayArea(bool available) { CSystemTray::SetTrayAvailableForTesting(available ? 1 : 0); }
    ~FakeTrayArea() { CSystemTray::SetTrayAvailableForTesting(-1); }
    FakeTrayArea(const FakeTrayArea&) = delete;
    FakeTrayArea& operator=(const FakeTrayArea&) = delete;
};
