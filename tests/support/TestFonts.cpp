/*
 * Builds test fonts and fontconfig settings. The face constructor cuts an installed Type 1 font
 * into clear text, encrypted part and trailer, renames it in the clear text, alters it for the
 * variant, joins the parts in the wanted format and registers the file with fontconfig. An empty
 * family name marks failure, so the destructor withdraws fonts only after a successful
 * registration.
 */
#include "TestFonts.h"

#include <QFile>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

namespace {

const char* const kSource = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// A PFB segment starts with 0x80, its type and a little-endian 32-bit length: 300 bytes of data
// give 2C 01 00 00.
QByteArray segment(int type, const QByteArray& data)
{
    QByteArray header(6, '\0');
    header[0] = char(0x80);
    header[1] = char(type);
    qToLittleEndian<quint32>(quint32(data.size()), header.data() + 2);
    return header + data;
}

// Type 1 encryption (eexec with 55665, charstrings with 4330).
QByteArray crypt(const QByteArray& in, quint16 r, bool encrypting)
{
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        const auto p = static_cast<unsigned char>(c ^ (r >> 8));
        out[i] = char(p);
        // The key always advances with the cipher byte, which is the output when encrypting and
        // the input when decrypting. It wraps at 16 bits.
        r = quint16(((encrypting ? p : c) + r) * 52845u + 22719u);
    }
    return out;
}

// Covers -107 to 1131, enough for the values used here. 15 becomes the single byte 154; 667 gives
// w = 559 and the bytes 249 and 47, read back as 2 * 256 + 47 + 108.
QByteArray charStringNumber(int v)
{
    if (v >= -107 && v <= 107)
        return QByteArray(1, char(v + 139));
    const int w = v - 108; // 108 to 1131
    QByteArray bytes;
    bytes.append(char(247 + (w >> 8))).append(char(w & 0xFF));
    return bytes;
}

// The encrypted part with "Aacute" made of "A" and "acute": 15 667 hsbw,
// then seac with the acute 167 units right and 180 up.
QByteArray withAccentBuiltFromTwo(const QByteArray& encrypted)
{
    QByteArray plain = crypt(encrypted, 55665, false);
    const qsizetype start = plain.indexOf("\n/Aacute ") + 1;
    // Type 1 charstrings begin with four filler bytes that the interpreter skips after decryption.
    // They count in the length written below, which comes to 18 here.
    QByteArray glyph = QByteArray(4, '\0');
    for (const int v : {15, 667})
        glyph += charStringNumber(v);
    glyph += char(13); // hsbw
    for (const int v : {0, 167, 180, 65, 194}) // asb adx ady base(A) accent(acute)
        glyph += charStringNumber(v);
    glyph.append(char(12)).append(char(6)); // seac
    const QByteArray entry = "/Aacute " + QByteArray::number(glyph.size()) + " RD " + crypt(glyph, 4330, true) + "ND";
    // The old entry, whose binary data may hold anything.
    const qsizetype length = plain.mid(start + 8, plain.indexOf(' ', start + 8) - start - 8).toInt();
    // The old data is skipped by its stated length, since a search for its end could match inside
    // the binary bytes.
    const qsizetype dataStart = plain.indexOf(" RD ", start) + 4;
    plain.replace(start, dataStart + length + 2 - start, entry); // up to "ND", which follows the data
    return crypt(plain, 55665, true);
}

// Writes `bytes` as `name` in `folder`; the path, or "" when it failed.
QString writeInto(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // A short write counts as failure too. The file is closed on return, before fontconfig reads
    // it.
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

} // namespace

QString writeFontConfig(const TempDir& dir, const QString& name, const QStringList& folders)
{
    QString dirs;
    for (const QString& folder : folders)
        dirs += QStringLiteral("<dir>%1</dir>").arg(folder);
    // Both values go in with one arg() call, so a percent sign in a folder name isn't taken for a
    // placeholder. The cache lies in the test's folder, away from the user's.
    return dir.writeFile(name, QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                              "<fontconfig>%1<cachedir>%2</cachedir></fontconfig>\n")
                                   .arg(dirs, dir.filePath(QStringLiteral("cache")))
                                   .toUtf8());
}

ScopedType1Face::ScopedType1Face(Format format, Variant variant, const QString& folder)
{
    QFile source(QString::fromLatin1(kSource));
    if (!source.open(QIODevice::ReadOnly)) {
        m_reason = QStringLiteral("no Type 1 face at %1").arg(QString::fromLatin1(kSource));
        return;
    }
    const QByteArray data = source.readAll();
    // The source is a T1 file: cleartext up to "eexec" and a line end, the
    // encrypted part in binary, then lines of zeros and "cleartomark".
    const qsizetype eexec = data.indexOf("eexec");
    const qsizetype zeros = data.indexOf(QByteArray(64, '0'), eexec);
    if (eexec < 0 || zeros < 0) {
        m_reason = QStringLiteral("%1 is not a T1 file").arg(QString::fromLatin1(kSource));
        return;
    }
    const qsizetype start = eexec + 6; // "eexec\r"
    // Indexed by the enum values, so both tables must keep the order of Format and Variant. Hex
    // with Restricted gives the family "Type One Sans HexRestricted".
    static const char* const kNames[] = {"Binary", "Hex", "Segments"};
    static const char* const kVariants[] = {"", "Restricted", "Seac"};
    const QByteArray kind = kNames[int(format)] + QByteArray(kVariants[int(variant)]);
    m_family = QStringLiteral("Type One Sans ") + QString::fromLatin1(kind);
    m_postScriptName = QStringLiteral("TypeOneSans-") + QString::fromLatin1(kind);

    QByteArray clear = data.left(start);
    clear.replace("/FullName (Nimbus Sans)", "/FullName (" + m_family.toLatin1() + ")");
    clear.replace("/FamilyName (Nimbus Sans)", "/FamilyName (" + m_family.toLatin1() + ")");
    clear.replace("/FontName /NimbusSans-Regular", "/FontName /" + m_postScriptName.toLatin1());
    // The added entry raises the dictionary's declared size from 12 to 13.
    if (variant == Variant::Restricted)
        clear.replace("/FontInfo 12 dict dup begin", "/FontInfo 13 dict dup begin\n/FSType 2 def");
    QByteArray encrypted = data.mid(start, zeros - start);
    if (variant == Variant::AccentBuiltFromTwo)
        encrypted = withAccentBuiltFromTwo(encrypted);
    const QByteArray trailer = data.mid(zeros);

    QByteArray file;
    const char* suffix = ".t1";
    switch (format) {
    case Format::Binary: file = clear + encrypted + trailer; break;
    case Format::Hex: {
        suffix = ".pfa";
        file = clear;
        const QByteArray hex = encrypted.toHex();
        // Each line takes 64 digits, which is 32 encrypted bytes.
        for (qsizetype at = 0; at < hex.size(); at += 64)
            file += hex.mid(at, 64) + '\n';
        file += trailer;
        break;
    }
    case Format::Segments:
        suffix = ".pfb";
        // Type 1 segments hold text and type 2 binary. The closing marker has no length, so
        // segment() isn't used for it.
        file = segment(1, clear) + segment(2, encrypted) + segment(1, trailer) + QByteArray("\x80\x03", 2);
        break;
    }
    m_file = folder.isEmpty() ? m_dir.writeFile(m_postScriptName + QLatin1String(suffix), file)
                              : writeInto(folder, m_postScriptName + QLatin1String(suffix), file);
    if (!FcInit()
        || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(m_file).constData()))) {
        m_reason = QStringLiteral("fontconfig refused %1").arg(m_file);
        // Makes ok() false, although the names were already set above.
        m_family.clear();
    }
}

ScopedType1Face::~ScopedType1Face()
{
    // This empties the whole application font set of the current configuration, not just this
    // file. The temporary folder is removed only afterwards, with the members.
    if (ok())
        FcConfigAppFontClear(nullptr);
}
