// JPEG 2000: the file (JP2 or a bare codestream) is embedded as it is
// (JPXDecode); only its boxes and the codestream's SIZ and COD markers are
// read. Transparency is what openjpeg decodes: the opacity channel of a JP2
// becomes a soft mask beside the copied data (readers ignore the channel in
// the data itself), and a bare codestream of four components whose first
// three are colour-transformed (RGB and alpha, which no reader can tell from
// CMYK) is decoded whole.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "platform/CSharedLibrary.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged, "JPEG 2000 file \"" + path + "\" is damaged: " + what,
            path);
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
    int opacityChannel = -1; // JP2: the channel its cdef box names as opacity
    bool colourTransform = false; // codestream: the first three components are RGB transformed
    int enumeratedColour = 0; // 16 sRGB, 17 grey, 18 sYCC; 0 unknown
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
    // The exponents are signed bytes.
    const int ve = std::int8_t(box[8]), he = std::int8_t(box[9]); // NOLINT(bugprone-signed-char-misuse)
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
        } else if (type == "cdef") {
            const std::string cdef = file.read(body, size_t(std::min<std::uint64_t>(bodyLength, 2 + 6 * 16)));
            for (size_t at = 2; at + 6 <= cdef.size(); at += 6) {
                if (be(cdef, at + 2, 2) == 1)
                    info.opacityChannel = int(be(cdef, at, 2));
            }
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

// The COD marker of the codestream's main header: whether the multiple
// component transform is on.
void readCod(PdfInputFile& file, std::uint64_t at, Info& info)
{
    std::uint64_t pos = at + 2;
    for (int markers = 0; markers < 64; ++markers) {
        const std::string head = file.read(pos, 4 + 6);
        if (head.size() < 4 || std::uint8_t(head[0]) != 0xFF || std::uint8_t(head[1]) == 0x90)
            return; // the first tile begins: the main header has no COD
        if (std::uint8_t(head[1]) == 0x52) {
            // Lcod, Scod, then SGcod: progression order, two bytes of layers,
            // and the transform flag.
            info.colourTransform = head.size() >= 9 && head[8] != 0;
            return;
        }
        pos += 2 + be(head, 2, 2);
    }
}

// openjpeg, loaded on the first JPEG 2000 file decoded (most are copied as
// they are, and most runs read none): its calls by their own names and types.
#define VELMORA_OPJ_CALLS(X)                                                                                           \
    X(opj_create_decompress)                                                                                           \
    X(opj_decode)                                                                                                      \
    X(opj_destroy_codec)                                                                                               \
    X(opj_end_decompress)                                                                                              \
    X(opj_image_destroy)                                                                                               \
    X(opj_read_header)                                                                                                 \
    X(opj_set_default_decoder_parameters)                                                                              \
    X(opj_set_error_handler)                                                                                           \
    X(opj_set_info_handler)                                                                                            \
    X(opj_set_warning_handler)                                                                                         \
    X(opj_setup_decoder)                                                                                               \
    X(opj_stream_create_default_file_stream)                                                                           \
    X(opj_stream_destroy)

struct OpenJpeg {
    VELMORA_CALL_TABLE(VELMORA_OPJ_CALLS)

    // Null when the library or one of its calls is missing.
    static const OpenJpeg* Get() { return CSharedLibrary::Load<OpenJpeg>("libopenjp2.so.7"); }
};

const OpenJpeg& openjpeg()
{
    return *OpenJpeg::Get();
}

// openjpeg's codec and stream are both plain pointers: a deleter each.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { openjpeg().opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { openjpeg().opj_stream_destroy(stream); }
};
struct OpjDeleter {
    void operator()(opj_image_t* image) const { openjpeg().opj_image_destroy(image); }
};

void keepMessage(const char* message, void* data)
{
    auto* text = static_cast<std::string*>(data);
    if (text->empty())
        *text = message;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
        text->pop_back();
}

void ignoreMessage(const char*, void*)
{
}

// The file decoded by openjpeg, its components at full size.
std::unique_ptr<opj_image_t, OpjDeleter> decodeFile(const std::string& path, bool jp2)
{
    if (!OpenJpeg::Get())
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "JPEG 2000 file \"" + path + "\" cannot be decoded: libopenjp2.so.7 cannot be loaded", path);
    std::string error;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        openjpeg().opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(
        openjpeg().opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE));
    opj_dparameters_t parameters;
    openjpeg().opj_set_default_decoder_parameters(&parameters);
    opj_image_t* raw = nullptr;
    const bool ok = codec && stream && openjpeg().opj_set_error_handler(codec.get(), keepMessage, &error)
                    && openjpeg().opj_set_warning_handler(codec.get(), ignoreMessage, nullptr)
                    && openjpeg().opj_set_info_handler(codec.get(), ignoreMessage, nullptr)
                    && openjpeg().opj_setup_decoder(codec.get(), &parameters)
                    && openjpeg().opj_read_header(stream.get(), codec.get(), &raw);
    std::unique_ptr<opj_image_t, OpjDeleter> image(raw);
    if (!ok || !openjpeg().opj_decode(codec.get(), stream.get(), image.get())
        || !openjpeg().opj_end_decompress(codec.get(), stream.get()))
        damaged(path, error.empty() ? "it cannot be decoded" : error);
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.dx != 1 || comp.dy != 1 || !comp.data || comp.prec < 1 || comp.prec > 16)
            pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                    "JPEG 2000 file \"" + path + "\" has subsampled or unusual components, which cannot be decoded",
                    path);
    }
    return image;
}

// Rows of the components `channels` of a decoded image, 8 bits a sample.
void writeChannels(Pipeline* out, const opj_image_t& image, const std::vector<int>& channels)
{
    const OPJ_UINT32 width = image.comps[0].w, height = image.comps[0].h;
    std::string row;
    for (OPJ_UINT32 y = 0; y < height; ++y) {
        row.clear();
        for (OPJ_UINT32 x = 0; x < width; ++x) {
            for (int c : channels) {
                const opj_image_comp_t& comp = image.comps[c];
                const int offset = comp.sgnd ? 1 << (comp.prec - 1) : 0;
                const long value = long(comp.data[size_t(y) * comp.w + x]) + offset;
                const long top = (1L << comp.prec) - 1;
                row += char((std::clamp(value, 0L, top) * 255 + top / 2) / top);
            }
        }
        out->write(reinterpret_cast<const unsigned char*>(row.data()), row.size());
    }
}

// The decoded opacity channel (the last component openjpeg marks as alpha,
// or `fallback`) as a soft mask.
std::unique_ptr<PdfImageSource> decodedMask(const std::string& path, const std::string& stamp, bool jp2, int width,
                                            int height, int fallback)
{
    return pdfMaskSource(width, height, true, [=](Pipeline* out) {
        PdfInputFile::requireUnchanged(path, stamp);
        const auto image = decodeFile(path, jp2);
        int channel = fallback;
        for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
            if (image->comps[c].alpha)
                channel = int(c);
        }
        writeChannels(out, *image, {channel});
    });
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
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported, "\"" + path + "\" is not a JPEG 2000 file",
                path);
    }
    readSiz(file, info.codestream, info);
    readCod(file, info.codestream, info);
    // A complete codestream ends with its EOC marker.
    if (info.codestreamLength < 2 || file.read(info.codestream + info.codestreamLength - 2, 2) != "\xFF\xD9")
        damaged(path, "it is truncated (no end of codestream)");
    const bool jp2 = start == jp2Signature;
    const bool opacity = jp2 && info.opacityChannel >= 0 && info.opacityChannel < info.components;
    const bool rgbAlpha = !jp2 && info.components == 4 && info.colourTransform;
    if (info.components != 1 && info.components != 3 && info.components != 4 && !(opacity && info.components == 2))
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
    image.filePieces = file.wholeFile();
    const std::string stamp = file.stamp();
    if (opacity || rgbAlpha) {
        pdfRequirePixelBudget("JPEG 2000 file", path, info.width, info.height);
        decodeFile(path, jp2); // a file that does not decode is refused now
        image.softMask = decodedMask(path, stamp, jp2, info.width, info.height, info.components - 1);
    }
    if (rgbAlpha) {
        image.colorSpace = "/DeviceRGB";
        image.components = 3;
        image.bitsPerComponent = 8;
        image.filter.clear();
        image.filePieces.reset();
        image.data = [path, stamp](Pipeline* out) {
            PdfInputFile::requireUnchanged(path, stamp);
            writeChannels(out, *decodeFile(path, false), {0, 1, 2});
        };
    }
    return image;
}
