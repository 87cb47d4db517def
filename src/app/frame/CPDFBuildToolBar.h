#pragma once

#include "app/frame/CMainToolBar.h"

// The build toolbar: load and save settings, build, settings, help.
class CPDFBuildToolBar : public CMainToolBar
{
    Q_OBJECT

public:
    static constexpr int kId = 1028;
    explicit CPDFBuildToolBar(QWidget* parent = nullptr);
};
