#pragma once

#include <QColor>
#include <QImage>
#include <QList>

// Test pages of four flat colour blocks (96 x 64 pixels), arranged by
// `seed`, so that JPEG keeps their colours and every page looks different.
inline QImage blockImage(int seed)
{
    QImage image(96, 64, QImage::Format_RGB32);
    const QColor colours[] = {QColor(200, 40, 30), QColor(30, 160, 60), QColor(40, 60, 190), QColor(230, 210, 40),
                              QColor(250, 250, 250)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colours[((x < 48 ? 0 : 1) + (y < 32 ? 0 : 2) + seed) % 5]);
    return image;
}

inline QList<QImage> blockPages(int count)
{
    QList<QImage> pages;
    for (int k = 0; k < count; ++k)
        pages.append(blockImage(k));
    return pages;
}

// The middle of each block.
inline QList<QPoint> blockCentres()
{
    return {QPoint(24, 16), QPoint(72, 16), QPoint(24, 48), QPoint(72, 48)};
}
