// PNG: a non-interlaced image without alpha keeps its compressed data; the
// IDAT chunks are copied with the PNG predictor (FlateDecode, Predictor 15).
// Everything else (alpha, Adam7 interlacing, 16 bits below PDF 1.5, a 16-bit
// colour key, several transparent palette entries) is decoded by Qt's reader.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfInputFile_p.h"

#include <zlib.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

const std::string signature("\x89PNG\r\n\x1A\n", 8);

// Compressed image data up to this size is kept from the check for the
// write; a larger image is copied from the file again when it is written.
constexpr std::uint64_t kKeptData = 64u << 20;

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged, "PNG file \"" + path + "\" is damaged: " + what, path);
}

std::uint32_t be32(const std::string& data, size_t at)
{
    return (std::uint32_t(std::uint8_t(data[at])) << 24) | (std::uint32_t(std::uint8_t(data[at + 1])) << 16)
           | (std::uint32_t(std::uint8_t(data[at + 2])) << 8) | std::uint8_t(data[at + 3]);
}

struct Png {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    std::string palette;
    std::string transparency;
    bool hasTransparency = false;
    double dpiX = 0, dpiY = 0;
    std::string compressedIcc;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> idat; // offset, length
    std::optional<std::string> data; // the IDAT chunks joined, when kept
};

int channels(int colorType)
{
    switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// Inflates the concatenated IDAT data and counts its bytes, so that a cut or
// garbled file is refused when it is loaded and not when the PDF is written.
class InflateCheck
{
public:
    InflateCheck() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~InflateCheck() { inflateEnd(&m_stream); }

    void feed(const std::string& data)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        m_stream.avail_in = uInt(data.size());
        unsigned char out[65536];
        while (m_ok && !m_ended && m_stream.avail_in > 0) {
            pdfCheckCancelled(sizeof out);
            m_stream.next_out = out;
            m_stream.avail_out = sizeof out;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            m_total += sizeof out - m_stream.avail_out;
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result != Z_OK && result != Z_BUF_ERROR)
                m_ok = false;
        }
    }
    bool complete(std::uint64_t expected) const { return m_ok && m_ended && m_total == expected; }

private:
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
    std::uint64_t m_total = 0;
};

std::string inflated(const std::string& data)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    std::string result;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK && result.size() < (64u << 20)) {
        char out[65536];
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof out;
        status = inflate(&stream, Z_NO_FLUSH);
        result.append(out, sizeof out - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? result : std::string();
}

void readChunk(const std::string& type, const std::string& body, Png& png)
{
    if (type == "IHDR" && body.size() >= 13) {
        png.width = be32(body, 0);
        png.height = be32(body, 4);
        png.bitDepth = std::uint8_t(body[8]);
        png.colorType = std::uint8_t(body[9]);
        png.interlace = std::uint8_t(body[12]);
    } else if (type == "PLTE") {
        png.palette = body;
    } else if (type == "tRNS") {
        png.transparency = body;
        png.hasTransparency = true;
    } else if (type == "pHYs" && body.size() >= 9 && body[8] == 1) {
        png.dpiX = be32(body, 0) * 0.0254;
        png.dpiY = be32(body, 4) * 0.0254;
    } else if (type == "iCCP") {
        const size_t nameEnd = body.find('\0');
        if (nameEnd != std::string::npos && nameEnd + 2 <= body.size())
            png.compressedIcc = body.substr(nameEnd + 2);
    }
}

// Refuses a header that is not valid or that promises more pixels than the
// budget, before any image data is read: a small file may inflate to
// gigabytes.
void checkHeader(const std::string& path, const Png& png)
{
    if (png.width == 0 || png.height == 0 || png.width > 1000000 || png.height > 1000000
        || channels(png.colorType) == 0)
        damaged(path, "its header is not valid");
    pdfRequirePixelBudget("PNG file", path, png.width, png.height);
}

// Reads the chunks, checking each and the image data; with `keep` the
// image data is kept (up to kKeptData).
Png readChunks(PdfInputFile& file, InflateCheck& check, bool keep)
{
    const std::string& path = file.path();
    Png png;
    if (keep)
        png.data.emplace();
    std::uint64_t pos = 8;
    bool ended = false;
    while (!ended) {
        const std::string head = file.read(pos, 8);
        if (head.size() < 8)
            damaged(path, "it is truncated");
        const std::uint32_t length = be32(head, 0);
        const std::string type = head.substr(4, 4);
        if (length > 0x7FFFFFFF || pos + 12 + length > file.size())
            damaged(path, "it is truncated");
        if (pos == 8 && type != "IHDR")
            damaged(path, "it does not begin with its header chunk");
        if (pos == 8 && length < 13)
            damaged(path, "its header is not valid");
        std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4));
        std::string body;
        if (type == "IDAT") {
            png.idat.emplace_back(pos + 8, length);
            if (png.data && png.data->size() + length > kKeptData)
                png.data.reset();
            file.copy(pos + 8, length, [&](const std::string& piece) {
                crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), uInt(piece.size())));
                check.feed(piece);
                if (png.data)
                    png.data->append(piece);
            });
        } else {
            body = file.read(pos + 8, length);
            crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        }
        if (be32(file.read(pos + 8 + length, 4), 0) != crc)
            damaged(path, "the checksum of a " + type + " chunk is wrong");
        readChunk(type, body, png);
        if (pos == 8)
            checkHeader(path, png);
        ended = type == "IEND";
        pos += 12 + std::uint64_t(length);
    }
    return png;
}

// Bytes of the image data once inflated: rows with their filter byte, in the
// seven passes of Adam7 for an interlaced image (an empty pass has no rows).
std::uint64_t dataSize(const Png& png, int channels)
{
    auto bytes = [&](std::uint64_t width, std::uint64_t height) {
        return width == 0 ? 0 : ((width * channels * png.bitDepth + 7) / 8 + 1) * height;
    };
    if (png.interlace == 0)
        return bytes(png.width, png.height);
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}; // x0, y0, dx, dy
    std::uint64_t total = 0;
    for (const auto& p : passes) {
        const std::uint64_t width = png.width > std::uint32_t(p[0]) ? (png.width - p[0] + p[2] - 1) / p[2] : 0;
        const std::uint64_t height = png.height > std::uint32_t(p[1]) ? (png.height - p[1] + p[3] - 1) / p[3] : 0;
        total += bytes(width, height);
    }
    return total;
}

// The colour-key mask of a tRNS chunk, when a copy can keep it; false when
// the image needs decoding instead.
bool colorKey(const Png& png, std::vector<int>& key)
{
    const std::string& t = png.transparency;
    if (!png.hasTransparency)
        return true;
    if (png.colorType == 3) {
        int transparent = -1;
        for (size_t i = 0; i < t.size(); ++i) {
            const int alpha = std::uint8_t(t[i]);
            if (alpha == 255)
                continue;
            if (alpha != 0 || transparent >= 0)
                return false;
            transparent = int(i);
        }
        if (transparent >= 0)
            key = {transparent, transparent};
        return true;
    }
    const int samples = png.colorType == 0 ? 1 : 3;
    if (t.size() < size_t(samples) * 2)
        return true;
    // Renderers disagree on 16-bit colour keys: such images are decoded and
    // written at 8 bits with their mask.
    if (png.bitDepth == 16)
        return false;
    for (int i = 0; i < samples; ++i) {
        const int value = (std::uint8_t(t[2 * i]) << 8) | std::uint8_t(t[2 * i + 1]);
        key.push_back(value);
        key.push_back(value);
    }
    return true;
}

} // namespace

PdfImageSource pdfReadPng(const PdfImageRequest& request)
{
    const std::string& path = request.path;
    PdfInputFile file(path);
    if (file.read(0, 8) != signature)
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported, "\"" + path + "\" is not a PNG file", path);
    InflateCheck check;
    Png png = readChunks(file, check, request.keepRead);
    const int n = channels(png.colorType);
    if (png.idat.empty())
        damaged(path, "it has no image data");
    const bool copyable = png.interlace == 0 && (png.colorType == 0 || png.colorType == 2 || png.colorType == 3)
                          && (png.bitDepth <= 8 || request.compatibility >= 15);
    if (!check.complete(dataSize(png, n)))
        damaged(path, "its image data is truncated or corrupt");
    if (png.colorType == 3 && (png.palette.empty() || png.palette.size() % 3 != 0))
        damaged(path, "its palette is missing");

    std::vector<int> key;
    if (!copyable || !colorKey(png, key)) {
        PdfImageSource decoded = pdfReadQtImage(request, "png");
        decoded.dpiX = png.dpiX;
        decoded.dpiY = png.dpiY;
        return decoded;
    }

    PdfImageSource image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.bitsPerComponent = png.bitDepth;
    image.components = png.colorType == 2 ? 3 : 1;
    image.colorSpace = png.colorType == 0 ? "/DeviceGray" : png.colorType == 2 ? "/DeviceRGB" : "/Indexed";
    image.palette = png.colorType == 3 ? png.palette : std::string();
    image.colorKey = key;
    image.iccProfile = png.compressedIcc.empty() ? std::string() : inflated(png.compressedIcc);
    image.dpiX = png.dpiX;
    image.dpiY = png.dpiY;
    image.filter = "/FlateDecode";
    image.decodeParms = {{"/Predictor", "15"},
                         {"/Colors", std::to_string(png.colorType == 2 ? 3 : 1)},
                         {"/BitsPerComponent", std::to_string(png.bitDepth)},
                         {"/Columns", std::to_string(png.width)}};
    auto pieces = std::make_shared<PdfFilePieces>();
    pieces->path = path;
    pieces->stamp = file.stamp();
    pieces->pieces = std::move(png.idat);
    pieces->bytes = std::move(png.data);
    image.filePieces = std::move(pieces);
    return image;
}
