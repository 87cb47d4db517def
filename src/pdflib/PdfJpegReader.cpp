// JPEG: the file is embedded as it is (DCTDecode); only its markers up to
// the first scan are read, for size, colour, resolution and ICC profile.

#include "PdfImageSource_p.h"

#include "PdfDocument_p.h"
#include "PdfInputFile_p.h"

#include <map>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
            "JPEG file \"" + path + "\" is damaged: " + what, path);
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
    double dpiX = 0, dpiY = 0;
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

void readApp2(const std::string& body, Markers& m)
{
    static const std::string tag("ICC_PROFILE\0", 12);
    if (body.size() > 14 && body.compare(0, 12, tag) == 0)
        m.iccChunks[std::uint8_t(body[12])] = body.substr(14);
}

Markers readMarkers(PdfInputFile& file)
{
    const std::string& path = file.path();
    if (file.read(0, 3) != "\xFF\xD8\xFF")
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
                "\"" + path + "\" is not a JPEG file", path);
    Markers m;
    std::uint64_t pos = 2;
    while (true) {
        std::string head = file.read(pos, 4);
        // Fill bytes before a marker are allowed.
        while (head.size() >= 2 && std::uint8_t(head[0]) == 0xFF && std::uint8_t(head[1]) == 0xFF)
            head = file.read(++pos, 4);
        if (head.size() < 4 || std::uint8_t(head[0]) != 0xFF)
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
        } else if (marker == 0xE0) {
            readApp0(body, m);
        } else if (marker == 0xE2) {
            readApp2(body, m);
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
    const std::uint64_t window = 65536;
    const std::uint64_t start = file.size() > scanStart + window ? file.size() - window : scanStart;
    const std::string tail = file.read(start, std::size_t(file.size() - start));
    return tail.find("\xFF\xD9") != std::string::npos;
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
                    + "-bit samples; PDF holds only 8-bit JPEG", path);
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
    image.dpiX = m.dpiX;
    image.dpiY = m.dpiY;
    image.filter = "/DCTDecode";
    image.data = file.wholeFileData(request.scratch);
    return image;
}
