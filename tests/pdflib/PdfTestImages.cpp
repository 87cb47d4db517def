#include "PdfTestImages.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace PdfTestImages {

bool writeJpeg2000(const QString& path, const QImage& source, bool jp2, bool gray)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int components = gray ? 1 : 3;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (auto& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* raw = opj_image_create(OPJ_UINT32(components), parameters.data(), gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!raw)
        return false;
    raw->x1 = OPJ_UINT32(image.width());
    raw->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            for (int c = 0; c < components; ++c)
                raw->comps[c].data[y * image.width() + x] = line[x * 3 + c];
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = codec && opj_setup_encoder(codec, &settings, raw);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.toUtf8().constData(), OPJ_FALSE) : nullptr;
    ok = stream && opj_start_compress(codec, raw, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(raw);
    return ok;
}

bool writeGif(const QString& path, const QImage& indexed, int transparentIndex)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toUtf8().constData(), false, &error);
    if (!gif)
        return false;
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < indexed.colorCount() && i < 256; ++i)
        colors[size_t(i)] = {GifByteType(qRed(indexed.color(i))), GifByteType(qGreen(indexed.color(i))),
                             GifByteType(qBlue(indexed.color(i)))};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    if (ok && transparentIndex >= 0) {
        GifByteType control[4] = {1, 0, 0, GifByteType(transparentIndex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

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
    for (int line = 0; line < height; ++line) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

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
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> row(size_t(image.width() + 7) / 8);
    bool ok = true;
    for (int y = 0; ok && y < image.height(); ++y) {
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
