// JPEG: the file is embedded as it is (DCTDecode); only its markers up to
// the first scan are read, for size, colour, resolution, ICC profile and the
// orientation EXIF records (applied when the image is placed).

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfInputFile_p.h"

#include <algorithm>
#include <map>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged, "JPEG file \"" + path + "\" is damaged: " + what, path);
}

unsigned be16(const std::string& data, size_t at)
{
    return (unsigned(std::uint8_t(data[at])) << 8) | std::uint8_t(data[at + 1]);
}

bool isStartOfFrame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct Markers {
    int width = 0, height = 0, components = 0, precision = 0;
    bool adobe = false;
    double dpiX = 0, dpiY = 0; // JFIF
    double exifDpiX = 0, exifDpiY = 0;
    double photoshopDpiX = 0, photoshopDpiY = 0;
    int orientation = 1; // EXIF
    std::map<int, std::string> iccChunks;
    std::uint64_t scanStart = 0;
};

void readApp0(const std::string& body, Markers& m)
{
    if (body.size() < 12 || body.compare(0, 5, std::string("JFIF\0", 5)) != 0)
        return;
    const int units = std::uint8_t(body[7]);
    const double x = be16(body, 8), y = be16(body, 10);
    if (units == 1 && x > 0 && y > 0) {
        m.dpiX = x;
        m.dpiY = y;
    } else if (units == 2 && x > 0 && y > 0) {
        m.dpiX = x * 2.54;
        m.dpiY = y * 2.54;
    }
}

// A TIFF structure as EXIF holds it: numbers in the byte order it names.
class TiffData
{
public:
    // The structure that begins at `from` in `body`.
    TiffData(const std::string& body, std::size_t from)
        : m_data(body, std::min(from, body.size()))
        , m_little(m_data.compare(0, 2, "II") == 0)
    {
    }

    bool valid() const
    {
        return m_data.size() >= 8 && (m_little || m_data.compare(0, 2, "MM") == 0) && number(2, 2) == 42;
    }
    std::uint64_t size() const { return m_data.size(); }
    std::uint32_t number(std::uint64_t at, int bytes) const
    {
        if (at + std::uint64_t(bytes) > m_data.size())
            return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const int index = m_little ? bytes - 1 - i : i;
            value = (value << 8) | std::uint8_t(m_data[size_t(at) + size_t(index)]);
        }
        return value;
    }
    double rational(std::uint64_t at) const
    {
        const std::uint32_t denominator = number(at + 4, 4);
        return denominator == 0 ? 0 : double(number(at, 4)) / denominator;
    }

private:
    std::string m_data;
    bool m_little;
};

// EXIF (APP1): the first image's orientation and resolution.
void readExif(const std::string& body, Markers& m)
{
    if (body.size() < 14 || body.compare(0, 6, std::string("Exif\0\0", 6)) != 0)
        return;
    const TiffData tiff(body, 6);
    if (!tiff.valid())
        return;
    const std::uint32_t ifd = tiff.number(4, 4);
    const std::uint32_t count = tiff.number(ifd, 2);
    double x = 0, y = 0;
    int unit = 2; // inches unless it says otherwise
    for (std::uint32_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
        const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t(i);
        const std::uint32_t tag = tiff.number(entry, 2);
        if (tag == 0x0112)
            m.orientation = int(tiff.number(entry + 8, 2));
        else if (tag == 0x011A)
            x = tiff.rational(tiff.number(entry + 8, 4));
        else if (tag == 0x011B)
            y = tiff.rational(tiff.number(entry + 8, 4));
        else if (tag == 0x0128)
            unit = int(tiff.number(entry + 8, 2));
    }
    if (m.orientation < 1 || m.orientation > 8)
        m.orientation = 1;
    if (x > 0 && y > 0 && (unit == 2 || unit == 3)) {
        m.exifDpiX = unit == 3 ? x * 2.54 : x;
        m.exifDpiY = unit == 3 ? y * 2.54 : y;
    }
}

// Photoshop (APP13): the resolution resource (0x03ED), whose values are
// pixels per inch as 16.16 fixed-point numbers.
void readPhotoshop(const std::string& body, Markers& m)
{
    static const std::string tag("Photoshop 3.0\0", 14);
    if (body.compare(0, tag.size(), tag) != 0)
        return;
    size_t pos = tag.size();
    while (pos + 12 <= body.size() && body.compare(pos, 4, "8BIM") == 0) {
        const unsigned id = be16(body, pos + 4);
        const size_t nameLength = std::uint8_t(body[pos + 6]);
        const size_t sizeAt = pos + 6 + ((nameLength + 2) & ~size_t(1));
        if (sizeAt + 4 > body.size())
            return;
        const size_t size = (size_t(be16(body, sizeAt)) << 16) | be16(body, sizeAt + 2);
        const size_t data = sizeAt + 4;
        if (size > body.size() - data)
            return;
        if (id == 0x03ED && size >= 16) {
            const double x = ((size_t(be16(body, data)) << 16) | be16(body, data + 2)) / 65536.0;
            const double y = ((size_t(be16(body, data + 8)) << 16) | be16(body, data + 10)) / 65536.0;
            if (x > 0 && y > 0) {
                m.photoshopDpiX = x;
                m.photoshopDpiY = y;
            }
        }
        pos = data + ((size + 1) & ~size_t(1));
    }
}

void readApp2(const std::string& body, Markers& m)
{
    static const std::string tag("ICC_PROFILE\0", 12);
    if (body.size() > 14 && body.compare(0, 12, tag) == 0)
        m.iccChunks[std::uint8_t(body[12])] = body.substr(14);
}

// The position of the next marker from `pos` on. As the common decoders
// do, stray bytes before it are passed over and fill bytes (0xFF) are part
// of it; the file keeps them, since it is copied as it stands.
std::uint64_t nextMarker(PdfInputFile& file, std::uint64_t pos)
{
    // A marker mostly follows at once: a few bytes are read first.
    for (std::size_t size = 16;; size = std::min<std::size_t>(size * 4, 4096)) {
        const std::string piece = file.read(pos, size);
        if (piece.size() < 2)
            damaged(file.path(), "a marker is missing or cut off");
        for (size_t i = 0; i + 1 < piece.size(); ++i) {
            const unsigned next = std::uint8_t(piece[i + 1]);
            if (std::uint8_t(piece[i]) == 0xFF && next != 0xFF && next != 0x00)
                return pos + i;
        }
        pos += piece.size() - 1;
    }
}

Markers readMarkers(PdfInputFile& file)
{
    const std::string& path = file.path();
    if (file.read(0, 3) != "\xFF\xD8\xFF")
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported, "\"" + path + "\" is not a JPEG file", path);
    Markers m;
    std::uint64_t pos = 2;
    while (true) {
        pos = nextMarker(file, pos);
        const std::string head = file.read(pos, 4);
        if (head.size() < 4)
            damaged(path, "a marker is missing or cut off");
        const unsigned marker = std::uint8_t(head[1]);
        const unsigned length = be16(head, 2);
        if (length < 2)
            damaged(path, "a marker has a bad length");
        const std::string body = file.read(pos + 4, length - 2);
        if (body.size() != length - 2)
            damaged(path, "the file ends inside its header");
        if (isStartOfFrame(marker) && m.components == 0) {
            if (body.size() < 6)
                damaged(path, "the frame header is too short");
            m.precision = std::uint8_t(body[0]);
            m.height = int(be16(body, 1));
            m.width = int(be16(body, 3));
            m.components = std::uint8_t(body[5]);
            // Refused before the rest is read: its data is copied whole.
            pdfRequirePixelBudget("JPEG file", path, m.width, m.height);
        } else if (marker == 0xE0) {
            readApp0(body, m);
        } else if (marker == 0xE1) {
            readExif(body, m);
        } else if (marker == 0xE2) {
            readApp2(body, m);
        } else if (marker == 0xED) {
            readPhotoshop(body, m);
        } else if (marker == 0xEE && body.size() >= 5 && body.compare(0, 5, "Adobe") == 0) {
            m.adobe = true;
        } else if (marker == 0xDA) {
            m.scanStart = pos + 2 + length;
            return m;
        } else if (marker == 0xD9) {
            damaged(path, "it ends before its image data");
        }
        pos += 2 + length;
    }
}

// A complete JPEG ends with an EOI marker (trailing bytes after it are
// tolerated); entropy-coded data never holds one, so its absence near the end
// means the file was cut.
bool hasEndMarker(PdfInputFile& file, std::uint64_t scanStart)
{
    // Most files end with it: their last bytes are all that is read.
    for (const std::uint64_t window : {std::uint64_t(512), std::uint64_t(65536)}) {
        const std::uint64_t start = file.size() > scanStart + window ? file.size() - window : scanStart;
        if (file.read(start, std::size_t(file.size() - start)).find("\xFF\xD9") != std::string::npos)
            return true;
        if (start == scanStart)
            return false;
    }
    return false;
}

} // namespace

PdfImageSource pdfReadJpeg(const PdfImageRequest& request)
{
    PdfInputFile file(request.path);
    const Markers m = readMarkers(file);
    const std::string& path = request.path;
    if (m.components == 0)
        damaged(path, "it has no frame header");
    if (m.width <= 0 || m.height <= 0)
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "JPEG file \"" + path + "\" gives its height only after the image data, which PDF cannot hold", path);
    if (m.precision != 8)
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "JPEG file \"" + path + "\" has " + std::to_string(m.precision)
                    + "-bit samples; PDF holds only 8-bit JPEG",
                path);
    if (m.components != 1 && m.components != 3 && m.components != 4)
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "JPEG file \"" + path + "\" has " + std::to_string(m.components) + " colour components", path);
    if (!hasEndMarker(file, m.scanStart))
        damaged(path, "it is truncated (no end marker)");

    PdfImageSource image;
    image.width = m.width;
    image.height = m.height;
    image.components = m.components;
    image.colorSpace = m.components == 1 ? "/DeviceGray" : m.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    if (m.components == 4 && m.adobe)
        image.decode = {1, 0, 1, 0, 1, 0, 1, 0};
    for (const auto& [sequence, chunk] : m.iccChunks)
        image.iccProfile += chunk;
    // The resolution JFIF gives, else EXIF's, else Photoshop's.
    const bool jfif = m.dpiX > 0, exif = m.exifDpiX > 0;
    image.dpiX = jfif ? m.dpiX : exif ? m.exifDpiX : m.photoshopDpiX;
    image.dpiY = jfif ? m.dpiY : exif ? m.exifDpiY : m.photoshopDpiY;
    image.orientation = m.orientation;
    image.filter = "/DCTDecode";
    image.filePieces = file.wholeFile();
    return image;
}
