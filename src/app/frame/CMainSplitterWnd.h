#pragma once

#include "app/frame/CPaneSplitter.h"

// The inner splitter: the folders tree left, the file list right. Its bar
// moves only while the tree is shown.
class CMainSplitterWnd : public CPaneSplitter
{
    Q_OBJECT

public:
    static constexpr int kId = 1530;
    explicit CMainSplitterWnd(QWidget* parent = nullptr);

    bool CanDragBar() const override;
};
