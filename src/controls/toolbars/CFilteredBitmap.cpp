/*
 * Runs an image through a chain of pixel filters using two flat buffers. SetImage stores the
 * picture, ApplyFilters hands it from filter to filter, and the Make methods build fixed chains
 * for it. The stored image is replaced as the very last step, so a failure on the way leaves it as
 * it was.
 */
#include "controls/toolbars/CFilteredBitmap.h"

#include "controls/toolbars/CGrayscaleFilter.h"
#include "controls/toolbars/CLightenFilter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

CFilteredBitmap::CFilteredBitmap(QRgb fillColour)
    : m_fillColour(fillColour)
{
}

void CFilteredBitmap::SetImage(const QImage& image)
{
    // Straight (not premultiplied) colours, so the filters see the real
    // colour of a half-transparent edge pixel.
    m_image = image.convertToFormat(QImage::Format_ARGB32);
}

bool CFilteredBitmap::ApplyFilters(const QList<CBitmapFilter*>& filters)
{
    if (m_image.isNull())
        return false;
    if (filters.isEmpty())
        return true;

    // Walks the chain once for the sizes alone, so both buffers can hold the largest image that
    // occurs at any step and need no resizing between filters.
    QSize size = m_image.size();
    QSize largest = size;
    for (const CBitmapFilter* filter : filters) {
        largest = largest.expandedTo(filter->GetOutputSize(size.width(), size.height()));
        size = filter->GetOutputSize(size.width(), size.height());
    }
    const size_t capacity = size_t(largest.width()) * size_t(largest.height());
    std::vector<QRgb> input;
    std::vector<QRgb> output;
    try {
        input.resize(capacity);
        output.assign(capacity, m_fillColour);
    } catch (const std::bad_alloc&) {
        return false; // the old image stays
    }

    size = m_image.size();
    // Rows are packed without the padding a QImage scan line may have: pixel (x, y) sits at y *
    // width + x. With a width of 16, pixel (3, 2) is at 35.
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        std::copy_n(row, size.width(), input.begin() + qsizetype(y) * size.width());
    }
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // The result of the last step becomes the input of this one; size still holds that step's
        // output size here.
        if (i > 0) {
            std::copy_n(output.begin(), size_t(size.width()) * size_t(size.height()), input.begin());
            std::fill(output.begin(), output.end(), m_fillColour);
        }
        const QSize outSize = filters[i]->GetOutputSize(size.width(), size.height());
        if (!filters[i]->Apply(input.data(), size.width(), size.height(), output.data(), outSize.width(),
                               outSize.height()))
            return false;
        size = outSize;
    }

    QImage result(size, QImage::Format_ARGB32);
    if (result.isNull())
        return false;
    for (int y = 0; y < size.height(); ++y)
        std::copy_n(output.begin() + qsizetype(y) * size.width(), size.width(),
                    reinterpret_cast<QRgb*>(result.scanLine(y)));
    m_image = result;
    return true;
}

namespace {

bool runChain(CFilteredBitmap& bitmap, std::vector<std::unique_ptr<CBitmapFilter>>& chain, QRgb key)
{
    QList<CBitmapFilter*> filters;
    for (auto& filter : chain) {
        // The whole chain gets the same key colour. A key pixel leaves each step unchanged, so the
        // next step recognises it again. The list borrows the filters; chain owns them until the
        // call is over.
        filter->SetKeyColour(qRed(key), qGreen(key), qBlue(key));
        filters.append(filter.get());
    }
    return bitmap.ApplyFilters(filters);
}

} // namespace

bool CFilteredBitmap::MakeDisabledImage(QRgb keyColour)
{
    std::vector<std::unique_ptr<CBitmapFilter>> chain;
    chain.push_back(std::make_unique<CGrayscaleFilter>());
    // Together the steps add up to 0.24 lightness, less where a pixel reaches 1 before.
    for (int i = 0; i < 3; ++i)
        chain.push_back(std::make_unique<CLightenFilter>(0.08f));
    return runChain(*this, chain, keyColour);
}

bool CFilteredBitmap::MakeHotImage(QRgb keyColour)
{
    std::vector<std::unique_ptr<CBitmapFilter>> chain;
    chain.push_back(std::make_unique<CLightenFilter>(0.04f));
    chain.push_back(std::make_unique<CLightenFilter>(0.04f));
    return runChain(*this, chain, keyColour);
}

bool CFilteredBitmap::MakeGrayscaleImage()
{
    CGrayscaleFilter grey;
    return ApplyFilters({&grey});
}
