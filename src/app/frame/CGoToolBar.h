#pragma once

#include "app/frame/CMainToolBar.h"

// The Go button beside the address bar, with the drive menu.
class CGoToolBar : public CMainToolBar
{
    Q_OBJECT

public:
    static constexpr int kId = 1058;
    explicit CGoToolBar(QWidget* parent = nullptr);
};
