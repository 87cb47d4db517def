/*
 * Makes pictures and writes them as JPEG 2000, GIF, JPEG, PNG, TIFF and BMP files in chosen
 * variants, mostly through the format libraries themselves, while BMP files and JPEG metadata
 * segments are put together byte by byte. The file writers return false when the file cannot be
 * opened or a library call they check fails. Several functions give the other half of a
 * comparison: the picture a reader should get back, a PNG read by libpng, or the area of a picture
 * that is not white. The helpers keep no state between calls, so the same arguments give the same
 * pixels.
 */
#include "PdfTestImages.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace PdfTestImages {

// Steps a linear congruential generator, modulo 2^32 by unsigned overflow, once per pixel in row
// order. The same size and seed therefore give the same picture, and one that compresses badly.
QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits become the colour because the low bits of such a generator repeat
            // after short periods. The top byte is set to opaque.
            image.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    }
    return image;
}

// Hands OpenJPEG one plane of 8-bit samples per component: grey or R, G, B, then alpha last if
// asked for. `jp2` chooses the JP2 container, otherwise the bare codestream is written.
bool writeJpeg2000(const QString& path, const QImage& source, bool jp2, bool gray, bool alpha)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int colours = gray ? 1 : 3;
    const int components = colours + (alpha ? 1 : 0);
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (auto& p : parameters) {
        p = {};
        // A step of 1 in both directions means no component is subsampled, so every plane has
        // width x height samples.
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* raw =
        opj_image_create(OPJ_UINT32(components), parameters.data(), gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!raw)
        return false;
    // opj_image_create() sizes the planes but leaves the extent of the image itself at zero. The
    // encoder takes the area to code from these corners.
    raw->x1 = OPJ_UINT32(image.width());
    raw->y1 = OPJ_UINT32(image.height());
    // Marks the last plane as opacity. Without it a reader would see one more component of unknown
    // meaning.
    if (alpha)
        raw->comps[colours].alpha = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int samples[4] = {gray ? qGray(p) : qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            // Alpha is picked by its position, not from `samples`: with grey and alpha its plane
            // is number 1, where `samples` holds green.
            for (int c = 0; c < components; ++c)
                raw->comps[c].data[y * image.width() + x] = c == colours ? qAlpha(p) : samples[c];
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // As encoders do by default: colour components go through the transform.
    settings.tcp_mct = colours == 3 ? 1 : 0;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = codec && opj_setup_encoder(codec, &settings, raw);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.toUtf8().constData(), OPJ_FALSE) : nullptr;
    // The chain stops at the first step that fails. A null codec or stream ends up here as false
    // too, and the clean-up below then frees what was made.
    ok = stream && opj_start_compress(codec, raw, stream) && opj_encode(codec, stream)
         && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(raw);
    return ok;
}

// Writes a single-image GIF from a picture with one index byte per pixel. `screen` may be larger
// than the image and `at` places the image on it; an empty `screen` means the size of the image. A
// negative `transparentIndex` leaves transparency out.
bool writeGif(const QString& path, const QImage& indexed, int transparentIndex, QSize screen, QPoint at)
{
    if (screen.isEmpty())
        screen = indexed.size();
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toUtf8().constData(), false, &error);
    if (!gif)
        return false;
    // The colour map has the full 256 entries since giflib takes only powers of two. Entries past
    // the picture's own table stay black.
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < indexed.colorCount() && i < 256; ++i)
        colors[size_t(i)] = {GifByteType(qRed(indexed.color(i))), GifByteType(qGreen(indexed.color(i))),
                             GifByteType(qBlue(indexed.color(i)))};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map) == GIF_OK;
    if (ok && transparentIndex >= 0) {
        // A graphic control block: the flag that a transparent index is given, two bytes of delay,
        // then the index. It applies to the image that follows, so it has to go out before the
        // image descriptor.
        GifByteType control[4] = {1, 0, 0, GifByteType(transparentIndex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, at.x(), at.y(), indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    GifFreeMapObject(map);
    // The close stands first in the condition so that it also runs after a failed step. Its own
    // failure counts as well, because data may be written out then.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Fills the picture with one ink colour. The inks are given as 0 (none) to 255 (full) and stored
// inverted, the way Adobe programs write CMYK JPEGs: c = 255 becomes the sample 0.
bool writeCmykJpeg(const QString& path, int width, int height, int c, int m, int y, int k)
{
    FILE* file = std::fopen(path.toUtf8().constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Has to follow in_color_space, from which libjpeg derives the colour space of the file and
    // its component settings.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 4] = JSAMPLE(255 - c);
        row[size_t(x) * 4 + 1] = JSAMPLE(255 - m);
        row[size_t(x) * 4 + 2] = JSAMPLE(255 - y);
        row[size_t(x) * 4 + 3] = JSAMPLE(255 - k);
    }
    // The picture is one colour, so the same row buffer serves for all lines.
    for (int line = 0; line < height; ++line) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The result of closing is the result of the function: buffered bytes that do not reach the
    // disk show up here.
    return std::fclose(file) == 0;
}

// Packs eight pixels to a byte and writes them as one strip with the given libtiff compression.
// Pixels with a grey below 128 become black, the same limit as in thresholded(), which therefore
// gives the picture to expect.
bool writeBilevelTiff(const QString& path, const QImage& source, int compression)
{
    TIFF* tiff = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tiff)
        return false;
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    // Here 0 is white, so a set bit below means black.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height()));
    // 72 pixels per inch makes one pixel as large as one PDF point.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Rounded up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
    std::vector<unsigned char> row(size_t(image.width() + 7) / 8);
    bool ok = true;
    for (int y = 0; ok && y < image.height(); ++y) {
        // The loop below only sets bits, so those of the previous row have to be cleared first.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < image.width(); ++x) {
            if (image.constScanLine(y)[x] < 128)
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

namespace {

// PNG colour types: 0 grey and 3 palette index have one channel, 4 grey with alpha two, 2 RGB
// three, and what remains, 6, is RGBA with four.
int channelsOf(int colorType)
{
    return colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
}

// One sample of `p` for channel `c` of the colour type, 0 to 255.
int sampleOf(QRgb p, int colorType, int c)
{
    const bool gray = colorType == 0 || colorType == 4;
    if (gray)
        return c == 0 ? qGray(p) : qAlpha(p);
    return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : c == 2 ? qBlue(p) : qAlpha(p);
}

// Stores one sample at position `index`, counted in samples from the start of the row. Below 8
// bits it ORs into the byte, so the row has to be zeroed beforehand.
void putSample(std::vector<png_byte>& row, size_t index, int value, int depth)
{
    if (depth == 16) {
        row[index * 2] = png_byte(value); // value * 257
        row[index * 2 + 1] = png_byte(value);
    } else if (depth == 8) {
        row[index] = png_byte(value);
    } else {
        // Scales down with the fraction cut off: at 2 bits, 200 gives 200 * 3 / 255 = 2. At 1 bit
        // only 255 gives 1.
        const int level = value * ((1 << depth) - 1) / 255;
        const size_t bit = index * size_t(depth);
        // Samples fill a byte from its top bits. At 2 bits, index 5 starts at bit 10, so it goes
        // into byte 1 shifted left by 8 - 2 - 2 = 4.
        row[bit / 8] |= png_byte(level << (8 - depth - int(bit % 8)));
    }
}

} // namespace

// Writes the picture with the colour type, bit depth, interlacing and colour key of `v`. A palette
// picture is written with 8-bit indices whatever bitDepth says.
bool writePng(const QString& path, const QImage& source, const PngVariant& v)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QImage indexed;
    if (v.colorType == 3)
        indexed = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    FILE* file = std::fopen(path.toUtf8().constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. What was written up to then stays on
    // the disk as an incomplete file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    const int depth = v.colorType == 3 ? 8 : v.bitDepth;
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), depth, v.colorType,
                 v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (v.colorType == 3) {
        std::vector<png_color> palette;
        for (QRgb c : indexed.colorTable())
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    // The colour of the top left pixel becomes the transparent one, so other pixels with the same
    // stored colour turn transparent too. PNG allows such a key only for the types without alpha
    // and palette.
    if (v.colourKey && (v.colorType == 0 || v.colorType == 2)) {
        const QRgb key = image.pixel(0, 0);
        const int scale = v.bitDepth == 16 ? 257 : 1;
        png_color_16 colour{};
        // The same scaling as in putSample(), since a reader compares the key with stored samples.
        // At 4 bits a grey of 200 gives 200 * 15 / 255 = 11 in both places.
        colour.gray = png_uint_16(sampleOf(key, 0, 0) * ((1 << v.bitDepth) - 1) / 255);
        if (v.bitDepth == 16)
            colour.gray = png_uint_16(sampleOf(key, 0, 0) * scale);
        colour.red = png_uint_16(qRed(key) * scale);
        colour.green = png_uint_16(qGreen(key) * scale);
        colour.blue = png_uint_16(qBlue(key) * scale);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Writes what stands before the pixels, so the palette and the colour key have to be set by
    // now.
    png_write_info(png, info);
    const int channels = channelsOf(v.colorType);
    // The rows are kept until the end because interlacing passes over the picture several times.
    // The outer vector has its full size from the start, so the pointers collected below stay
    // valid.
    std::vector<std::vector<png_byte>> rows(size_t(image.height()));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<png_byte>& row = rows[size_t(y)];
        // Bits rounded up to whole bytes, cleared for putSample(): 10 grey pixels of 1 bit take 2
        // bytes.
        row.assign((size_t(image.width()) * size_t(channels) * size_t(depth) + 7) / 8, 0);
        for (int x = 0; x < image.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const int value =
                    v.colorType == 3 ? indexed.pixelIndex(x, y) : sampleOf(image.pixel(x, y), v.colorType, c);
                putSample(row, size_t(x) * size_t(channels) + size_t(c), value, depth);
            }
        }
        pointers.push_back(row.data());
    }
    // Makes the passes of an interlaced picture itself from the complete rows.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Decodes with libpng alone, which gives a reference independent of Qt's own PNG reader. A file
// that cannot be opened or decoded gives a null image.
QImage readPngWithLibpng(const QString& path)
{
    FILE* file = std::fopen(path.toUtf8().constData(), "rb");
    if (!file)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QImage result;
    // Errors in the calls below land here, also those in the middle of the pixels, so a half-read
    // picture is not returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Plain 8-bit RGBA: no gamma handling, 16-bit samples rounded.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Gives pictures without alpha an opaque fourth byte. Where png_set_expand() made alpha out of
    // a colour key or palette transparency, that one is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Has to come after the transformations are chosen and before the rows are read: it settles
    // the row layout, four bytes per pixel, that the buffer below relies on.
    png_read_update_info(png, info);
    result = QImage(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)), QImage::Format_RGBA8888);
    std::vector<png_bytep> rows;
    rows.reserve(size_t(result.height()));
    // libpng writes straight into the image. Taking each address from scanLine() respects the row
    // length Qt chose.
    for (int y = 0; y < result.height(); ++y)
        rows.push_back(result.scanLine(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

namespace {

// High byte first, as JPEG segments and the "MM" form of TIFF want it: 0x0112 becomes 01 12.
QByteArray be16(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

QByteArray be32(quint32 value)
{
    return be16(int(value >> 16)) + be16(int(value & 0xFFFF));
}

// The length field counts its own two bytes but not the marker, hence the + 2. A body of 10 bytes
// is announced as 12. As the field has 16 bits, a body may have at most 65533.
QByteArray segment(int marker, const QByteArray& body)
{
    return QByteArray("\xFF") + char(marker) + be16(int(body.size()) + 2) + body;
}

} // namespace

// Builds an Exif segment with the orientation and, if xResolution is above 0, both resolutions and
// their unit. withSegments() can put it into a JPEG.
QByteArray exifSegment(int orientation, double xResolution, double yResolution, int unit)
{
    // Big-endian TIFF: header, IFD0 with its entries, then the rationals.
    const bool resolution = xResolution > 0;
    const int entries = resolution ? 4 : 1;
    // Where the rationals begin, counted from "MM": 8 bytes of header, 2 of entry count, 12 per
    // entry and 4 for the link to a next directory. With 4 entries that is 62, and the second
    // rational is at 70.
    const quint32 valuesAt = 8 + 2 + quint32(entries) * 12 + 4;
    QByteArray tiff = "MM" + be16(42) + be32(8) + be16(entries);
    // An entry is tag, type, count and a value field of 4 bytes. A 16-bit value (type 3) sits in
    // the first two, so two zero bytes fill the field. Entries stand in rising order of their
    // tags.
    tiff += be16(0x0112) + be16(3) + be32(1) + be16(orientation) + be16(0);
    if (resolution) {
        // A rational (type 5) takes 8 bytes and does not fit into the entry, which holds its
        // offset instead.
        tiff += be16(0x011A) + be16(5) + be32(1) + be32(valuesAt);
        tiff += be16(0x011B) + be16(5) + be32(1) + be32(valuesAt + 8);
        tiff += be16(0x0128) + be16(3) + be32(1) + be16(unit) + be16(0);
    }
    tiff += be32(0);
    if (resolution) {
        // Numerator over 100 keeps two decimals: 72.5 is stored as 7250 / 100.
        tiff += be32(quint32(xResolution * 100)) + be32(100);
        tiff += be32(quint32(yResolution * 100)) + be32(100);
    }
    // The length 6 is given because the text ends in two zero bytes that a plain C string would
    // lose.
    return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// Builds a Photoshop segment whose resolution resource holds `dpi` for both directions. In the
// resource before it, the name's length byte is a literal of its own: written together, the escape
// would take the letters a, b and c as further hex digits.
QByteArray photoshopResolutionSegment(double dpi)
{
    // Fixed point with 16 bits after the point: 72 becomes 72 * 65536 = 0x00480000.
    const quint32 fixed = quint32(dpi * 65536);
    const QByteArray info = be32(fixed) + be16(1) + be16(1) + be32(fixed) + be16(1) + be16(1);
    // A resource before it, with a name, so that the walk is exercised.
    const QByteArray other = "8BIM" + be16(0x0404)
                             + QByteArray("\x03"
                                          "abc",
                                          4)
                             + be32(3) + QByteArray("xyz\0", 4);
    // Two zero bytes are an empty name: its length 0 and the padding to an even size. The 3-byte
    // data of the resource before is padded likewise, while its length field still says 3.
    const QByteArray resolution = "8BIM" + be16(0x03ED) + QByteArray(2, '\0') + be32(quint32(info.size())) + info;
    return segment(0xED, QByteArray("Photoshop 3.0\0", 14) + other + resolution);
}

// Inserts the segments right after the 2-byte start marker, or behind the first segment that
// follows it. `jpeg` has to begin with that marker and, for `afterFirst`, with a segment that has
// a length.
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments, bool afterFirst)
{
    int at = 2;
    // Skips the marker and the length it announces: a first segment of length 16 moves the place
    // from 2 to 20. The casts keep bytes from 0x80 up from turning negative.
    if (afterFirst)
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    return jpeg.left(at) + segments + jpeg.mid(at);
}

namespace {

// Low byte first, as BMP stores numbers, and cut to `bytes` bytes: le(300, 2) gives 2C 01.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A channel value 0 to 255 as `mask` holds it, and back as a reader scales it.
quint32 toMask(int value, quint32 mask)
{
    if (mask == 0)
        return 0;
    // The mask's lowest set bit gives the shift, its width the largest level. For 0x7C00 these are
    // 10 and 31, so 200 is stored as (200 * 31 + 127) / 255 = 24, shifted to 0x6000.
    const int shift = std::countr_zero(mask);
    const quint64 top = quint64(mask) >> shift;
    return quint32(((quint64(value) * top + 127) / 255) << shift);
}

int fromMask(quint32 stored, quint32 mask)
{
    // A channel without a mask reads as full, which makes pictures without an alpha mask opaque.
    if (mask == 0)
        return 255;
    const int shift = std::countr_zero(mask);
    const quint64 top = quint64(mask) >> shift;
    // Scales back with rounding. The level 24 of 31 from the example in toMask() gives (24 * 255 +
    // 15) / 31 = 197, not the 200 that went in.
    return int(((quint64(stored & mask) >> shift) * 255 + top / 2) / top);
}

// RLE8 or RLE4 rows: an absolute run of the first three pixels, then runs
// of equal pixels (RLE4: pairs), each row closed, the bitmap closed.
QByteArray runLength(const QImage& indexed, bool four, bool topDown)
{
    QByteArray out;
    for (int stored = 0; stored < indexed.height(); ++stored) {
        // BMP rows run from the bottom up unless the file is marked top-down.
        const uchar* row = indexed.constScanLine(topDown ? stored : indexed.height() - 1 - stored);
        const int width = indexed.width();
        // An absolute run is a 0, its pixel count and the pixels as they are. The format reads it
        // as a run only for counts from 3 up; 0, 1 and 2 are escapes there.
        int x = std::min(3, width);
        out += char(0);
        out += char(x);
        if (four) {
            // Two pixels to a byte, the left one in the high half. Three pixels fill two bytes,
            // which already is the even length an absolute run needs.
            out += char(row[0] << 4 | (x > 1 ? row[1] : 0));
            out += char(x > 2 ? row[2] << 4 : 0);
        } else {
            // Three bytes of pixels and one of padding make the run even.
            out += QByteArray(reinterpret_cast<const char*>(row), x) + char(0);
        }
        while (x < width) {
            int run = 1;
            if (four) {
                // A run in RLE4 repeats two colours in turn, so any pair can be a run of 2: the
                // indices 5 and 9 become 02 59.
                run = std::min(2, width - x);
                out += char(run);
                out += char(row[x] << 4 | (run > 1 ? row[x + 1] : 0));
            } else {
                // The count is a single byte, so a longer stretch of one colour is split after 255
                // pixels.
                while (x + run < width && run < 255 && row[x + run] == row[x])
                    ++run;
                out += char(run);
                out += char(row[x]);
            }
            x += run;
        }
        out += QByteArray(2, '\0');
    }
    return out + QByteArray("\0\1", 2);
}

} // namespace

// Builds a complete BMP in memory from the header size, bit depth, compression and masks of `v`.
// `expected` receives what a correct reader shows: the picture after the losses of its palette or
// its channel masks.
QByteArray bmpFile(const QImage& picture, const BmpVariant& v, QImage& expected)
{
    const int width = picture.width(), height = picture.height();
    const bool paletted = v.bits <= 8;
    QList<QRgb> table;
    QImage indexed;
    if (paletted) {
        const int count = v.paletteSize > 0 ? v.paletteSize : 1 << v.bits;
        const QImage many = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        // Takes the picture's own colours first and fills the rest of the table with made-up ones,
        // so that it has exactly `count` entries. A paletteSize of 0 stands for the full 2^bits.
        for (int i = 0; i < count; ++i)
            table.append(i < many.colorCount() ? many.color(i) : qRgb(i * 37 % 256, i * 91 % 256, i * 53 % 256));
        // Converted again, now against the final table, so that no index lies beyond a palette
        // shorter than 256 colours.
        indexed = picture.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
        expected = indexed.convertToFormat(QImage::Format_ARGB32);
    } else {
        expected = QImage(width, height, QImage::Format_ARGB32);
    }
    std::array<quint32, 4> masks = v.masks;
    // Uncompressed files carry no masks of their own choice: 16 bits mean 5 bits per channel, and
    // 24 or 32 bits mean 8. The alpha mask is 0, so the fourth byte of a 32-bit pixel stays
    // unused.
    if (v.compression == 0)
        masks = v.bits == 16 ? std::array<quint32, 4>{0x7C00, 0x03E0, 0x001F, 0}
                             : std::array<quint32, 4>{0xFF0000, 0xFF00, 0xFF, 0};

    QByteArray pixels;
    if (v.compression == 1 || v.compression == 2) {
        pixels = runLength(indexed, v.compression == 2, v.topDown);
    } else {
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 and take (120 +
        // 31) / 32 * 4 = 16.
        const int stride = (width * v.bits + 31) / 32 * 4;
        for (int stored = 0; stored < height; ++stored) {
            const int y = v.topDown ? stored : height - 1 - stored;
            QByteArray row(stride, '\0');
            for (int x = 0; x < width; ++x) {
                if (paletted) {
                    const int bit = x * v.bits;
                    // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit 12
                    // and lands in the low half of byte 1.
                    row[bit / 8] = char(row[bit / 8] | indexed.pixelIndex(x, y) << (8 - v.bits - bit % 8));
                    continue;
                }
                const QRgb p = picture.pixel(x, y);
                quint32 value = toMask(qRed(p), masks[0]) | toMask(qGreen(p), masks[1]) | toMask(qBlue(p), masks[2])
                                | toMask(qAlpha(p), masks[3]);
                // Low byte first, so the usual masks give the order blue, green, red.
                for (int b = 0; b < std::min(v.bits / 8, 4); ++b)
                    row[x * (v.bits / 8) + b] = char(value >> (8 * b));
                // Read back from the stored value rather than copied from the picture, so the
                // rounding of narrow masks is part of the expectation.
                expected.setPixel(x, y,
                                  qRgba(fromMask(value, masks[0]), fromMask(value, masks[1]), fromMask(value, masks[2]),
                                        fromMask(value, masks[3])));
            }
            pixels += row;
        }
    }

    QByteArray header;
    // The oldest header has 16-bit sizes and no fields for compression or palette length.
    if (v.headerSize == 12) {
        header = le(12, 4) + le(quint32(width), 2) + le(quint32(height), 2) + le(quint32(v.planes), 2)
                 + le(quint32(v.bits), 2);
    } else {
        // A negative height marks rows stored from the top down. The two 2835 are pixels per
        // metre, about 72 per inch.
        header = le(quint32(v.headerSize), 4) + le(quint32(width), 4) + le(quint32(v.topDown ? -height : height), 4)
                 + le(quint32(v.planes), 2) + le(quint32(v.bits), 2) + le(quint32(v.compression), 4)
                 + le(quint32(pixels.size()), 4) + le(2835, 4) + le(2835, 4) + le(quint32(v.paletteSize), 4) + le(0, 4);
        if (v.headerSize >= 52)
            header += le(masks[0], 4) + le(masks[1], 4) + le(masks[2], 4);
        if (v.headerSize >= 56)
            header += le(masks[3], 4);
        if (v.headerSize >= 108)
            header += "BGRs"; // the colour space of the V4 and V5 headers
        // Brings the header to exactly the size it announces, with zeros for the fields not set
        // above.
        header = header.leftJustified(v.headerSize, '\0', true);
        // With a 40-byte header the masks follow it and are not counted in its size field. They
        // have to stand before the palette and are part of the pixel offset below.
        if (v.headerSize == 40 && (v.compression == 3 || v.compression == 6)) {
            header += le(masks[0], 4) + le(masks[1], 4) + le(masks[2], 4);
            if (v.compression == 6)
                header += le(masks[3], 4);
        }
    }
    QByteArray palette;
    for (QRgb c : table) {
        palette += char(qBlue(c));
        palette += char(qGreen(c));
        palette += char(qRed(c));
        // Palette entries have a fourth, unused byte except after the 12-byte header.
        if (v.headerSize != 12)
            palette += '\0';
    }
    // The pixels begin after the 14-byte file header, the info header with its masks, and the
    // palette. A 40-byte header with 256 colours gives 14 + 40 + 1024 = 1078.
    const quint32 offset = quint32(14 + header.size() + palette.size());
    return "BM" + le(offset + quint32(pixels.size()), 4) + le(0, 4) + le(offset, 4) + header + palette + pixels;
}

// Black below a grey of 128, white from there on: the picture to expect from writeBilevelTiff()
// and from the fax layouts of writeTiffImage().
QImage thresholded(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            result.setPixel(x, y, qGray(result.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return result;
}

// Turns a picture into the pixels that show it again once a reader applies orientation `n`. For 6
// the reader turns them clockwise by 90 degrees, so they are stored turned the other way. From 5
// to 8 width and height change places; 1 leaves the picture as it is.
QImage storedForOrientation(const QImage& picture, int n)
{
    QTransform undo;
    switch (n) {
    case 2: undo.scale(-1, 1); break;
    case 3: undo.rotate(180); break;
    case 4: undo.scale(1, -1); break;
    // QTransform applies the call written last first: the picture is mirrored, then turned, which
    // together swaps x and y.
    case 5: undo.rotate(-90).scale(-1, 1); break;
    case 6: undo.rotate(-90); break;
    case 7: undo.rotate(90).scale(-1, 1); break;
    case 8: undo.rotate(90); break;
    default: break;
    }
    return picture.transformed(undo);
}

namespace {

// Cuts `whole`, the rows of a `width` x `height` picture, into `side` x `side`
// tiles; those past the right and bottom edges are whole in the file, padded.
bool writeTiles(TIFF* tiff, const std::vector<unsigned char>& whole, uint32_t width, uint32_t height, size_t pixelBytes,
                uint32_t side)
{
    const size_t stride = size_t(width) * pixelBytes;
    for (uint32_t top = 0; top < height; top += side) {
        for (uint32_t left = 0; left < width; left += side) {
            // Starts as zeros, which remain as the padding of tiles that reach over an edge.
            std::vector<unsigned char> tile(size_t(side) * side * pixelBytes, 0);
            // The part of a tile row inside the picture: at a width of 20 with tiles of 16, the
            // second tile gets 4 columns.
            const size_t columns = std::min<size_t>(side, width - left);
            for (uint32_t y = 0; y < side && top + y < height; ++y)
                std::copy_n(whole.begin() + std::ptrdiff_t((top + y) * stride + left * pixelBytes),
                            columns * pixelBytes, tile.begin() + std::ptrdiff_t(y * side * pixelBytes));
            if (TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) < 0)
                return false;
        }
    }
    return true;
}

// What a layout name of writeTiffImage() asks for.
struct TiffLayout {
    bool palette = false, g4 = false; // g4: any bilevel fax layout
    int colours = 3, bits = 8;
    bool floats = false, alpha = false, associated = false, tiled = false;
    // Bilevel: G3 rather than G4, G3 two-dimensional, black as 1, strips
    // of 8 rows, bits filled from the least significant one.
    bool g3 = false, twoDimensional = false, minIsBlack = false, strips = false, lsbFirst = false;

    // Reads the layout from the start of the name and from parts found anywhere in it:
    // "grey16-tiled" is one colour, 16 bits, in tiles. A name without a known part gives 8-bit
    // RGB. The members are set in the order of their declaration, so g4 has to be declared before
    // bits, which uses it.
    explicit TiffLayout(const std::string& name)
        : palette(name == "palette")
        , g4(name.rfind("g4", 0) == 0 || name.rfind("g3", 0) == 0)
        , colours(name.rfind("grey", 0) == 0   ? 1
                  : name.rfind("cmyk", 0) == 0 ? 4
                                               : 3)
        , bits(g4                                     ? 1
               : name.find("16") != std::string::npos ? 16
               : name.find("32") != std::string::npos ? 32
                                                      : 8)
        , floats(name.find("float") != std::string::npos)
        , alpha(name.rfind("rgba", 0) == 0 || name.rfind("greya", 0) == 0)
        , associated(name.find("-associated") != std::string::npos)
        , tiled(name.find("-tiled") != std::string::npos)
        , g3(name.rfind("g3", 0) == 0)
        , twoDimensional(name.find("-2d") != std::string::npos)
        , minIsBlack(name.find("-black") != std::string::npos)
        , strips(name.find("-strips") != std::string::npos)
        , lsbFirst(name.find("-lsb") != std::string::npos)
    {
    }
    int samples() const { return palette || g4 ? 1 : colours + (alpha ? 1 : 0); }
    int compression() const
    {
        // g3 is asked first because g4 is set for both fax kinds.
        return g3 ? COMPRESSION_CCITTFAX3 : g4 ? COMPRESSION_CCITTFAX4 : tiled ? COMPRESSION_NONE : COMPRESSION_LZW;
    }
};

// `value`, 0 to 1, as a half-precision float.
uint16_t halfFloat(double value)
{
    // Zero has no leading 1 bit that frexp() could bring into place, so it is answered apart.
    if (value <= 0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent); // 0.5 to 1
    // The stored exponent has a bias of 15, less 1 as the fraction is doubled to lie from 1 to 2.
    // For 0.75 this gives 14 << 10 plus 512, 0x3A00. A fraction rounded up to 1024 carries into
    // the exponent, which is the right next value.
    return uint16_t(((exponent + 14) << 10) + std::lround((fraction * 2 - 1) * 1024));
}

// Adds the bytes in the machine's own order, which is how libtiff expects samples of more than one
// byte.
template <class T>
void append(std::vector<unsigned char>& row, T value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    row.insert(row.end(), bytes, bytes + sizeof value);
}

// `p` as C, M, Y and K levels (0 to 255) that show it again, the grey they
// share taken by K.
template <class Put>
void putCmyk(QRgb p, Put&& put)
{
    // Black is what the brightest channel lacks. For (200, 100, 50) it is 55, and the other inks
    // become 0, 127.5 and 191.25.
    const double k = 255 - std::max({qRed(p), qGreen(p), qBlue(p)});
    for (int c : {qRed(p), qGreen(p), qBlue(p)})
        put(k == 255 ? 0 : 255 * (255 - c - k) / (255 - k));
    put(k);
}

// One row of `stored` as `layout` stores its samples side by side.
std::vector<unsigned char> tiffRow(const QImage& stored, const QImage& indexed, int y, const TiffLayout& layout)
{
    std::vector<unsigned char> row;
    // `level` from 0 to 255, in steps finer than one where the samples are.
    auto put = [&](double level) {
        // Floats run from 0 to 1. For integers the factors take 255 to the exact maximum: 255 *
        // 257 = 65535, and 255 * 0x01010101 is 2^32 - 1.
        if (layout.floats && layout.bits == 16)
            append(row, halfFloat(level / 255));
        else if (layout.floats)
            append(row, float(level / 255));
        else if (layout.bits == 32)
            append(row, uint32_t(std::lround(level * 0x01010101u)));
        else if (layout.bits == 16)
            append(row, uint16_t(std::lround(level * 257)));
        else
            row.push_back(uchar(std::lround(level)));
    };
    for (int x = 0; x < stored.width(); ++x) {
        const QRgb p = stored.pixel(x, y);
        if (layout.palette) {
            row.push_back(uchar(indexed.pixelIndex(x, y)));
        } else if (layout.g4) {
            // A new cleared byte for every eight pixels; the bits are then set in the last byte of
            // the row.
            if (x % 8 == 0)
                row.push_back(0);
            // Dark pixels set the bit where 0 is white, light ones where 0 is black.
            if ((qGray(p) < 128) != layout.minIsBlack)
                row.back() = uchar(row.back() | 0x80 >> (x % 8));
        } else {
            const int a = layout.alpha ? qAlpha(p) : 255;
            if (layout.colours == 4) {
                putCmyk(p, put);
            } else {
                const auto colours =
                    layout.colours == 1 ? std::vector<int>{qGray(p)} : std::vector<int>{qRed(p), qGreen(p), qBlue(p)};
                for (int c : colours)
                    put(layout.associated ? (c * a + 127) / 255 : c);
            }
            if (layout.alpha)
                put(a);
        }
    }
    return row;
}

} // namespace

// Writes `stored` in the layout that TiffLayout reads from the name. The orientation is only noted
// in its tag, so the caller passes pixels already turned, as storedForOrientation() makes them.
bool writeTiffImage(const QString& path, const QImage& stored, const char* layoutName, int orientation)
{
    const TiffLayout layout{std::string(layoutName)};
    TIFF* tiff = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tiff)
        return false;
    // TIFF asks for tile sides that are multiples of 16.
    const uint32_t tileSide = 16, width = uint32_t(stored.width()), height = uint32_t(stored.height());
    const QImage indexed = stored.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.floats ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples());
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 layout.palette        ? PHOTOMETRIC_PALETTE
                 : layout.g4           ? (layout.minIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE)
                 : layout.colours == 1 ? PHOTOMETRIC_MINISBLACK
                 : layout.colours == 4 ? PHOTOMETRIC_SEPARATED
                                       : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression());
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (layout.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileSide);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.strips ? std::min(height, 8u) : height);
    }
    // Comes after the compression is set: libtiff knows this tag only once the Group 3 codec is
    // chosen.
    if (layout.g3)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, uint32_t(layout.twoDimensional ? GROUP3OPT_2DENCODING : 0));
    // Concerns the bits of the encoded data; the rows from tiffRow() are still filled from the top
    // bit.
    if (layout.lsbFirst)
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
    // The alpha sample is already counted by samples(). This tag tells a reader whether the
    // colours were multiplied by it.
    if (layout.alpha) {
        const uint16_t kind = layout.associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<uint16_t> red(256), green(256), blue(256);
    if (layout.palette) {
        for (int i = 0; i < indexed.colorCount(); ++i) {
            // TIFF palettes have 16 bits per channel, and 257 takes 255 to 65535.
            red[size_t(i)] = uint16_t(qRed(indexed.color(i)) * 257);
            green[size_t(i)] = uint16_t(qGreen(indexed.color(i)) * 257);
            blue[size_t(i)] = uint16_t(qBlue(indexed.color(i)) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    bool ok = true;
    std::vector<unsigned char> whole; // the rows of a tiled file, cut into tiles at the end
    for (int y = 0; ok && y < stored.height(); ++y) {
        std::vector<unsigned char> row = tiffRow(stored, indexed, y, layout);
        // A tile spans 16 rows, so the rows are collected first; strips can be written row by row.
        if (layout.tiled)
            whole.insert(whole.end(), row.begin(), row.end());
        else
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    if (layout.tiled)
        ok = writeTiles(tiff, whole, width, height, size_t(layout.bits / 8) * size_t(layout.samples()), tileSide);
    TIFFClose(tiff);
    return ok;
}

// Writes Lab samples as they are, without conversion. `samples` holds three per pixel side by
// side, rows without padding, each of layout.bits bits in the machine's byte order.
bool writeLabTiff(const QString& path, int width, int height, const QByteArray& samples, const LabLayout& layout)
{
    TIFF* tiff = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tiff)
        return false;
    const int sampleBytes = layout.bits / 8;
    const int planes = layout.planar ? 3 : 1;
    const int chunkSamples = layout.planar ? 1 : 3; // per pixel in one plane
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const int chunkWidth = layout.tiled ? 16 : width;
    // Strips of 3 rows split even a small picture into several, and the last may be shorter: 7
    // rows give 3, 3 and 1.
    const int chunkRows = layout.tiled ? 16 : 3;
    if (layout.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(chunkWidth));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(chunkRows));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(chunkRows));
    }
    // Each strip or tile of each plane, cut out of the pixels row by row.
    bool ok = true;
    std::vector<char> chunk;
    for (int plane = 0; ok && plane < planes; ++plane) {
        for (int top = 0; ok && top < height; top += chunkRows) {
            for (int left = 0; ok && left < width; left += chunkWidth) {
                // The last strip holds just the rows that are left, while a tile keeps its full
                // size with zeros past the edge.
                const int rows = layout.tiled ? chunkRows : std::min(chunkRows, height - top);
                chunk.assign(size_t(chunkWidth) * size_t(rows) * size_t(chunkSamples * sampleBytes), 0);
                for (int y = 0; y < rows && top + y < height; ++y) {
                    for (int x = 0; x < chunkWidth && left + x < width; ++x) {
                        // The source is interleaved in either case. For separate planes the start
                        // moves to the sample of that plane: at 16 bits, plane 2 begins 4 bytes
                        // into the pixel.
                        const char* from = samples.constData() + ((top + y) * width + left + x) * 3 * sampleBytes
                                           + (layout.planar ? plane * sampleBytes : 0);
                        const size_t at = (size_t(y) * size_t(chunkWidth) + size_t(x)) * size_t(chunkSamples);
                        std::memcpy(chunk.data() + at * size_t(sampleBytes), from,
                                    size_t(chunkSamples) * size_t(sampleBytes));
                    }
                }
                // libtiff numbers strips and tiles through all planes, so the plane goes into the
                // number. The encoded calls take a whole chunk at once.
                ok = (layout.tiled ? TIFFWriteEncodedTile(
                          tiff, TIFFComputeTile(tiff, uint32_t(left), uint32_t(top), 0, uint16_t(plane)), chunk.data(),
                          tmsize_t(chunk.size()))
                                   : TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, uint32_t(top), uint16_t(plane)),
                                                           chunk.data(), tmsize_t(chunk.size())))
                     >= 0;
            }
        }
    }
    TIFFClose(tiff);
    return ok;
}

// Grows a rectangle around the pixels that have a channel of 250 or less, so a faint deviation
// from white does not count. Ink at (2, 3) and (5, 4) gives a box 4 wide and 2 high; a white
// picture gives a null rectangle.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) <= 250 || qGreen(p) <= 250 || qBlue(p) <= 250)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace PdfTestImages
