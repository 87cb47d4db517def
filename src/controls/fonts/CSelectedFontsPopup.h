#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class CFontItem;

// The tool-tip-like window beside a font list box: the face under the
// pointer, normally in its own typeface, and, when the list box's style
// word asks for it, a separator and the selected faces in name order, at
// most a maximum of them followed by an overflow line. Never takes the
// focus. The list box decides when and where it shows (CFontListBox::
// UpdatePopup); the style word bits are those of CFontListBox.
class CSelectedFontsPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kOverflowText = "...  More selected fonts  ...";
    static constexpr const char* kSampleText = "abcdeABCDE";

    CSelectedFontsPopup();
    ~CSelectedFontsPopup() override;

    // The popup's window is made on first need and dropped again after a
    // font change; a dropped window is hidden and laid out anew.
    void CreatePopup();
    void DestroyPopup();
    bool IsCreated() const { return m_created; }

    // Shows the popup at (x, y) in screen coordinates for a face; lays it
    // out again unless the face and the style are those of the last layout
    // and `force` is false.
    void ShowAt(int x, int y, const QString& faceName, bool force);
    void HidePopup();

    quint32 SetStyle(quint32 styleWord);
    int SetMaxFaces(int count);
    QList<CFontItem*>& SelectedFaces() { return m_selectedFaces; }

    // What the last layout shows.
    const QString& GetShownName() const { return m_shownName; }
    bool HasHeader() const { return m_showHeader; }
    bool HasSeparator() const { return m_showSeparator; }
    int GetListedCount() const { return m_listedCount; }
    bool HasOverflow() const { return m_overflow; }
    QStringList GetLineTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        CFontItem* face = nullptr; // drawn in the text font when null
    };

    void LayoutLines();
    QSizeF measure(const Line& line);
    void drawLine(QPainter& painter, const Line& line, const QRectF& box);
    QFont textFont() const;

    quint32 m_style = 0;
    int m_maxFaces = 10;
    bool m_overflow = false;
    bool m_created = false;
    QString m_shownName;
    QList<CFontItem*> m_selectedFaces;
    CFontItem* m_hotFace = nullptr;
    bool m_showHeader = false;
    bool m_listFaces = false;
    bool m_showSeparator = false;
    bool m_ownTypeface = false;
    int m_listedCount = 0;
    quint32 m_layoutStyle = 0;
    bool m_laidOut = false;
    QList<Line> m_lines;
    QSize m_box;
};
