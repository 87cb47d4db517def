#pragma once

// Writes TIFF files with old-style JPEG compression (6), which libtiff can
// read but no longer write: each page is a baseline JPEG stream (YCbCr,
// 2 x 2 subsampled) that the JPEGInterchangeFormat tags and the page's one
// strip point at.

#include <QImage>
#include <QList>
#include <QString>

namespace OldJpegTiff {

// `oldStyle[k]` false writes page k uncompressed RGB instead (a file that
// mixes both); an empty list makes every page old-style.
bool write(const QString& path, const QList<QImage>& pages, const QList<bool>& oldStyle = {});

} // namespace OldJpegTiff
