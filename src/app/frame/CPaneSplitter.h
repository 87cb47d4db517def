#pragma once

#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>

// The bar between two panes: it refuses a drag while the splitter says
// so (a pane beside it is hidden), moves the keyboard focus to the
// splitter's list when pressed, and tells the splitter when a drag ends.
class CPaneSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    CPaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A splitter of two panes with narrow bars and no border. The outer and
// inner splitters of the main window differ in the pane whose visibility
// allows a drag and in what a finished drag records.
class CPaneSplitter : public QSplitter
{
    Q_OBJECT

public:
    CPaneSplitter(Qt::Orientation orientation, int barWidth, QWidget* parent = nullptr);

    // The list that takes the keyboard focus when a bar is pressed or the
    // splitter itself gets the focus.
    void SetFocusTarget(QWidget* list) { m_focusTarget = list; }
    QWidget* FocusTarget() const { return m_focusTarget; }

    virtual bool CanDragBar() const = 0;
    virtual void OnBarReleased() { }

    // Current sizes of the two panes, 0 for a hidden one.
    int CurrentSize(int index) const;
    int TotalSize() const;
    void SetPaneSizes(int first, int second);

signals:
    void Resized();

protected:
    QSplitterHandle* createHandle() override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_focusTarget;
};
