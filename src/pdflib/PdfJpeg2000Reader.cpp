// JPEG 2000: the file (JP2 or a bare codestream) is embedded as it is
// (JPXDecode); only its boxes and the codestream's SIZ marker are read.

#include "PdfImageSource_p.h"

#include "PdfDocument_p.h"
#include "PdfInputFile_p.h"

#include <cmath>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
            "JPEG 2000 file \"" + path + "\" is damaged: " + what, path);
}

std::uint64_t be(const std::string& data, size_t at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | std::uint8_t(data[at + i]);
    return value;
}

const std::string jp2Signature("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
const std::string codestreamStart("\xFF\x4F\xFF\x51", 4);

struct Info {
    int width = 0, height = 0, components = 0;
    int enumeratedColour = 0;   // 16 sRGB, 17 grey, 18 sYCC; 0 unknown
    double dpiX = 0, dpiY = 0;
    std::uint64_t codestream = 0, codestreamLength = 0;
};

// SIZ of the codestream at `at`: the image's size and components.
void readSiz(PdfInputFile& file, std::uint64_t at, Info& info)
{
    const std::string siz = file.read(at, 4 + 38);
    if (siz.size() < 42 || siz.compare(0, 4, codestreamStart) != 0)
        damaged(file.path(), "its codestream does not begin with SOC and SIZ");
    const std::uint64_t xsiz = be(siz, 8, 4), ysiz = be(siz, 12, 4);
    const std::uint64_t xo = be(siz, 16, 4), yo = be(siz, 20, 4);
    if (xsiz <= xo || ysiz <= yo || xsiz - xo > 1000000 || ysiz - yo > 1000000)
        damaged(file.path(), "its image size is not valid");
    info.width = int(xsiz - xo);
    info.height = int(ysiz - yo);
    if (info.components == 0)
        info.components = int(be(siz, 40, 2));
}

void readResolution(const std::string& box, Info& info)
{
    if (box.size() < 10)
        return;
    const double vn = double(be(box, 0, 2)), vd = double(be(box, 2, 2));
    const double hn = double(be(box, 4, 2)), hd = double(be(box, 6, 2));
    const int ve = std::int8_t(box[8]), he = std::int8_t(box[9]);
    if (vd == 0 || hd == 0 || vn == 0 || hn == 0)
        return;
    // Pixels per metre to dots per inch.
    info.dpiY = vn / vd * std::pow(10.0, ve) * 0.0254;
    info.dpiX = hn / hd * std::pow(10.0, he) * 0.0254;
}

// Walks the boxes in [begin, end) and the header superboxes within them.
void readBoxes(PdfInputFile& file, std::uint64_t begin, std::uint64_t end, Info& info)
{
    std::uint64_t pos = begin;
    while (pos + 8 <= end) {
        const std::string head = file.read(pos, 16);
        if (head.size() < 8)
            damaged(file.path(), "a box is cut off");
        std::uint64_t length = be(head, 0, 4);
        const std::string type = head.substr(4, 4);
        std::uint64_t headerSize = 8;
        if (length == 1) {
            if (head.size() < 16)
                damaged(file.path(), "a box is cut off");
            length = be(head, 8, 8);
            headerSize = 16;
        } else if (length == 0) {
            length = end - pos;
        }
        if (length < headerSize || pos + length > end)
            damaged(file.path(), "a box runs past the end of the file");
        const std::uint64_t body = pos + headerSize, bodyLength = length - headerSize;
        if (type == "jp2h" || type == "res ") {
            readBoxes(file, body, body + bodyLength, info);
        } else if (type == "ihdr") {
            const std::string ihdr = file.read(body, 14);
            if (ihdr.size() < 14)
                damaged(file.path(), "its image header is cut off");
            info.components = int(be(ihdr, 8, 2));
        } else if (type == "colr") {
            const std::string colr = file.read(body, 7);
            if (colr.size() == 7 && colr[0] == 1)
                info.enumeratedColour = int(be(colr, 3, 4));
        } else if (type == "resc" || (type == "resd" && info.dpiX == 0)) {
            readResolution(file.read(body, 10), info);
        } else if (type == "jp2c" && info.codestream == 0) {
            info.codestream = body;
            info.codestreamLength = bodyLength;
        }
        pos += length;
    }
}

} // namespace

PdfImageSource pdfReadJpeg2000(const PdfImageRequest& request)
{
    PdfInputFile file(request.path);
    const std::string& path = request.path;
    const std::string start = file.read(0, 12);
    Info info;
    if (start == jp2Signature) {
        readBoxes(file, 0, file.size(), info);
        if (info.codestream == 0)
            damaged(path, "it holds no codestream");
    } else if (start.compare(0, 4, codestreamStart) == 0) {
        info.codestream = 0;
        info.codestreamLength = file.size();
    } else {
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
                "\"" + path + "\" is not a JPEG 2000 file", path);
    }
    readSiz(file, info.codestream, info);
    // A complete codestream ends with its EOC marker.
    if (info.codestreamLength < 2 || file.read(info.codestream + info.codestreamLength - 2, 2) != "\xFF\xD9")
        damaged(path, "it is truncated (no end of codestream)");
    if (info.components != 1 && info.components != 3 && info.components != 4)
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "JPEG 2000 file \"" + path + "\" has " + std::to_string(info.components) + " components", path);

    PdfImageSource image;
    image.width = info.width;
    image.height = info.height;
    image.components = info.components;
    // A JP2 file says its colour itself; a bare codestream gets one by its components.
    if (start != jp2Signature)
        image.colorSpace = info.components == 1 ? "/DeviceGray" : info.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    else
        image.colorSpace.clear();
    image.bitsPerComponent = 0;
    image.dpiX = info.dpiX;
    image.dpiY = info.dpiY;
    image.filter = "/JPXDecode";
    image.data = file.wholeFileData(request.scratch);
    return image;
}
