/*
 * Builds PDF and image files in memory, byte by byte, whose structure or claimed size is out of
 * proportion to their length. The PDF makers list object bodies and leave numbering, offsets and
 * trailer to pdf(), so a reference such as 4 0 R is right only while that body stays fourth in the
 * list. The image makers put the caller's width and height into otherwise fixed headers, followed
 * by data that need not match. zlibCompressed() supplies packed data to makers of both kinds, and
 * write() puts a finished file on disk.
 */
#include "HostileFiles.h"

#include <QFile>

#include <zlib.h>

namespace HostileFiles {

namespace {

std::string ref(int object)
{
    return std::to_string(object) + " 0 R";
}

// Entries only, without the enclosing << and >>, so that each maker can add its own parent,
// resources or contents.
const std::string kPage = "/Type /Page /MediaBox [0 0 200 200]";

// Highest byte first, as PNG and JPEG 2000 store numbers: 200 becomes 00 00 00 C8.
void appendBig(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendBig16(QByteArray& out, quint32 value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

// Lowest byte first, as TIFF ("II"), GIF and BMP store numbers: 12 in four bytes becomes 0C 00 00
// 00.
void appendLittle(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    appendBig(chunk, quint32(data.size()));
    // The checksum covers the type and the data but not the length, while the length counts the
    // data alone; a reader that checks either would otherwise stop before it reaches the claimed
    // size.
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    appendBig(chunk, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return chunk;
}

} // namespace

std::string stream(const std::string& dictionary, const QByteArray& data)
{
    // The length counts only the data; the line break before "endstream" lies outside it.
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data.toStdString()
           + "\nendstream";
}

QByteArray pdf(const std::vector<std::string>& objects)
{
    QByteArray out("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qint64> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position of its "N 0 obj" line,
        // which the cross-reference table must give exactly.
        offsets.push_back(out.size());
        out += QByteArray::fromStdString(std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n");
    }
    const qint64 xref = out.size();
    // Entry 0 is the head of the free list, which is why the table and /Size count one more than
    // the objects. Each entry must be exactly 20 bytes, the blank before the line break included,
    // because readers find entries by multiplication.
    out += QByteArray::fromStdString("xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n");
    for (qint64 offset : offsets)
        out += QString::asprintf("%010lld 00000 n \n", offset).toLatin1();
    out += QByteArray::fromStdString("trailer\n<< /Size " + std::to_string(objects.size() + 1)
                                     + " /Root 1 0 R >>\n"
                                       "startxref\n"
                                     + std::to_string(xref) + "\n%%EOF\n");
    return out;
}

QByteArray pageTreeChain(int depth)
{
    // 1 catalogue, 2 .. depth + 1 the chain, depth + 2 the page.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    // With a depth of 3, objects 2, 3 and 4 are nodes pointing at 3, 4 and 5, and object 5 is the
    // page with parent 4. The top node alone has no /Parent.
    for (int i = 0; i < depth; ++i) {
        const int self = 2 + i;
        std::string node = "<< /Type /Pages /Count 1 /Kids [" + ref(self + 1) + "]";
        if (i > 0)
            node += " /Parent " + ref(self - 1);
        objects.push_back(node + " >>");
    }
    objects.push_back("<< " + kPage + " /Parent " + ref(depth + 1) + " >>");
    return pdf(objects);
}

QByteArray resourceChain(int length)
{
    // 1 catalogue, 2 pages, 3 page, 4 .. the chain.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< " + kPage + " /Parent 2 0 R /Resources << /Properties << /P 4 0 R >> >> >>"};
    for (int i = 0; i < length; ++i) {
        // Appended a piece at a time: GCC 12 warns falsely of an overlap
        // in "[" + ... at -O3.
        std::string link = "[";
        // With a length of 3, object 4 holds [5 0 R], object 5 holds [6 0 R] and object 6 ends the
        // chain with [0].
        link += i + 1 < length ? ref(5 + i) : std::string("0");
        link += "]";
        objects.push_back(link);
    }
    return pdf(objects);
}

QByteArray resourcesIntoPageTree()
{
    // Object 2 is both the page tree's root and a supposed XObject and font dictionary, so a walk
    // that follows every reference goes from page 3 to 2 and through /Kids back to 3.
    return pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< " + kPage + " /Parent 2 0 R /Resources << /XObject << /X 2 0 R >> /Font 2 0 R >> >>"});
}

QByteArray duplicatedKids(int levels)
{
    // 1 catalogue, 2 .. levels + 1 the nodes, levels + 2 the page.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int i = 0; i < levels; ++i) {
        const int child = 3 + i;
        // The count halves at each level to agree with the doubled children: 3 levels give 8, 4
        // and 2 in objects 2, 3 and 4, with the page as object 5. The shift is done in 64 bits, so
        // levels must stay below 63.
        objects.push_back("<< /Type /Pages /Count " + std::to_string(1LL << (levels - i)) + " /Kids [" + ref(child)
                          + " " + ref(child) + "] >>");
    }
    objects.push_back("<< " + kPage + " >>");
    return pdf(objects);
}

QByteArray contentBomb(int streams, int decodedMegabytes)
{
    std::string contents = "[";
    for (int i = 0; i < streams; ++i)
        contents += ref(4) + " ";
    contents += "]";
    // Two passes here match the two filters named on object 4. The data is stored once however
    // many times the contents array refers to it.
    const QByteArray data = zlibCompressed(qint64(decodedMegabytes) << 20, ' ', 2);
    return pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< " + kPage + " /Parent 2 0 R /Contents " + contents + " >>",
                stream("/Filter [/FlateDecode /FlateDecode]", data)});
}

QByteArray nestedFilters(int levels)
{
    std::string filters = "[";
    for (int i = 0; i < levels; ++i)
        filters += "/FlateDecode ";
    filters += "]";
    // One byte for each of the 64 x 64 grey pixels, compressed once for each filter named above.
    // This needs at least one level, since zlibCompressed() makes a first pass even when asked for
    // none.
    const QByteArray pixels = zlibCompressed(64 * 64, '\x80', levels);
    return pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                "<< " + kPage + " /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
                stream("", "q 200 0 0 200 0 0 cm /Im Do Q"),
                stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter "
                           + filters,
                       pixels)});
}

QByteArray tiffHeader(quint32 width, quint32 height)
{
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    // Tag, type (3 is a 16-bit number, 4 a 32-bit one) and value, in the ascending tag order TIFF
    // asks for. Tag 273 places the strip at byte 8, right after the header; 279 gives its 4 bytes,
    // so the directory starts at 12. Rows per strip equal the height, which makes the whole image
    // one strip.
    const Entry entries[] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 16},     {259, 3, 1}, {262, 3, 1},
        {273, 4, 8},     {277, 3, 1},      {278, 4, height}, {279, 4, 4},
    };
    QByteArray out("II*\0", 4);
    appendLittle(out, 12, 4); // the directory after the data
    out.append("\x10\x20\x30\x40", 4); // the strip's four bytes
    appendLittle(out, sizeof entries / sizeof entries[0], 2);
    for (const Entry& e : entries) {
        appendLittle(out, e.tag, 2);
        appendLittle(out, e.type, 2);
        appendLittle(out, 1, 4);
        // Four bytes do for 16-bit values too: in little-endian order the number lands in the
        // first two, where a reader looks for it.
        appendLittle(out, e.value, 4);
    }
    // No further directory follows.
    appendLittle(out, 0, 4);
    return out;
}

QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header;
    appendBig(header, width);
    appendBig(header, height);
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    // Always 1024 zero bytes once inflated, whatever size the header claims.
    const QByteArray idat = zlibCompressed(1024, '\0', 1);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat)
           + pngChunk("IEND", QByteArray());
}

QByteArray pngBomb(quint32 width, quint32 height, qint64 compressedBytes)
{
    QByteArray header;
    appendBig(header, width);
    appendBig(header, height);
    header.append("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // One megabyte of zeros compressed with a full flush stands alone: its
    // copies follow one another as one stream.
    const QByteArray zeros(1 << 20, '\0');
    // A megabyte of zeros deflates to about a kilobyte, so this buffer leaves room for a single
    // deflate call to take all the input and complete the flush.
    QByteArray piece(1 << 16, '\0');
    z_stream z{};
    // Negative window bits give raw deflate data; a zlib header or checksum inside each piece
    // would break the stream once the copies are joined.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = uInt(piece.size());
    deflate(&z, Z_FULL_FLUSH);
    piece.truncate(piece.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    // The single zlib header for all the copies. Whole pieces are added after it, so the result
    // can run past compressedBytes by part of a piece.
    QByteArray idat("\x78\xDA", 2);
    while (idat.size() < compressedBytes)
        idat.append(piece);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat)
           + pngChunk("IEND", QByteArray());
}

QByteArray jpegHeader(quint16 width, quint16 height)
{
    QByteArray out("\xFF\xD8", 2);
    // Segment lengths count their own two bytes: 0x43 is 67, made of 2, the table's number and 64
    // values.
    out += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01'); // one quantisation table
    out += QByteArray("\xFF\xC0\x00\x11\x08", 5); // baseline frame, 8-bit samples
    // JPEG puts the height before the width.
    appendBig16(out, height);
    appendBig16(out, width);
    out += QByteArray("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
    // The 16 zeros are the remaining 15 code-length counts and then the value of the one code.
    out += QByteArray("\xFF\xC4\x00\x14\x00\x01", 6) + QByteArray(16, '\0'); // one Huffman code
    out += QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 14);
    out += QByteArray(500, '\0');
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray gifHeader(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    appendLittle(gif, width, 2);
    appendLittle(gif, height, 2);
    gif.append("\x80\x00\x00", 3); // a global table of two colours
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif.append(',');
    appendLittle(gif, 0, 2);
    appendLittle(gif, 0, 2);
    // The image repeats the screen's size at offset 0, 0, so that both claims agree.
    appendLittle(gif, width, 2);
    appendLittle(gif, height, 2);
    gif.append('\0');
    gif.append("\x02\x02\x44\x01\x00", 5); // a few pixels of data
    gif.append(';');
    return gif;
}

QByteArray jpeg2000Header(quint32 width, quint32 height)
{
    QByteArray j2k("\xFF\x4F\xFF\x51", 4); // SOC, SIZ
    // The segment's length is 38 bytes plus 3 for each component, 50 for the four written below;
    // the two must change together.
    appendBig16(j2k, 38 + 3 * 4);
    appendBig16(j2k, 0); // capabilities
    // Image size, image offset, tile size and tile offset. A tile as large as the image makes the
    // whole picture one tile.
    for (quint32 value : {width, height, 0u, 0u, width, height, 0u, 0u})
        appendBig(j2k, value);
    appendBig16(j2k, 4);
    for (int c = 0; c < 4; ++c)
        j2k.append("\x07\x01\x01", 3); // 8 bits, no subsampling
    j2k.append("\xFF\x52", 2); // COD: one layer, the colour transform, five levels
    appendBig16(j2k, 12);
    j2k.append("\x00\x00\x00\x01\x01\x05\x04\x04\x00\x00", 10);
    // The tile part's length of 14 is this 12-byte segment and the 2-byte SOD marker, so the tile
    // holds no coded data.
    j2k.append("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x0E\x00\x01", 12); // a tile part
    j2k.append("\xFF\x93\xFF\xD9", 4); // SOD, EOC
    return j2k;
}

QByteArray bmpRunLengthHeader(qint32 width, qint32 height)
{
    // The pixel data starts after the file header, the info header and 256 colours of 4 bytes: 14
    // + 40 + 1024 = 1078. With the two data bytes the file is 1080 long.
    const quint32 palette = 256 * 4, offset = 14 + 40 + palette;
    QByteArray bmp("BM");
    appendLittle(bmp, offset + 2, 4); // file size
    appendLittle(bmp, 0, 4);
    appendLittle(bmp, offset, 4);
    appendLittle(bmp, 40, 4); // BITMAPINFOHEADER
    appendLittle(bmp, quint32(width), 4);
    appendLittle(bmp, quint32(height), 4);
    appendLittle(bmp, 1, 2); // planes
    appendLittle(bmp, 8, 2); // bits a pixel
    appendLittle(bmp, 1, 4); // RLE8
    appendLittle(bmp, 2, 4); // data size
    appendLittle(bmp, 2835, 4);
    appendLittle(bmp, 2835, 4);
    appendLittle(bmp, 256, 4); // colours used
    appendLittle(bmp, 0, 4);
    bmp.append(QByteArray(int(palette), '\0'));
    bmp.append("\x00\x01", 2); // end of image
    return bmp;
}

// Feeds the same megabyte to deflate again and again, so a size of gigabytes never has to be held
// in memory.
QByteArray zlibCompressed(qint64 size, char fill, int times)
{
    const QByteArray piece(1 << 20, fill);
    QByteArray out;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    char buffer[65536];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH || z.avail_out == 0) {
        if (z.avail_in == 0) {
            const qint64 take = std::min<qint64>(left, piece.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
            z.avail_in = uInt(take);
            left -= take;
            // The finish flag goes with the last piece: 2.5 MB is fed as 1, 1 and 0.5 MB, the
            // third with Z_FINISH. A size of 0 finishes at once and still gives a valid, empty
            // stream.
            flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        if (deflate(&z, flush) == Z_STREAM_END) {
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
            break;
        }
        // Input may be left over when the buffer fills; the next round then skips the refill and
        // goes on from there.
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    deflateEnd(&z);
    if (times <= 1)
        return out;
    // Each further pass compresses the data made so far.
    QByteArray again = out;
    for (int i = 1; i < times; ++i) {
        // Goes in as the room available, the worst case for this input, and comes back as the
        // bytes used, to which the buffer is then cut.
        uLongf length = compressBound(uLong(again.size()));
        QByteArray next(qsizetype(length), '\0');
        compress2(reinterpret_cast<Bytef*>(next.data()), &length, reinterpret_cast<const Bytef*>(again.constData()),
                  uLong(again.size()), Z_BEST_COMPRESSION);
        next.resize(qsizetype(length));
        again = next;
    }
    return again;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The file is closed when it goes out of scope; fewer bytes accepted than given counts as
    // failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace HostileFiles
