#include "PdfFontSet_p.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <new>

PdfFontSet::PdfFontSet()
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw std::bad_alloc();
}

PdfFontSet::~PdfFontSet()
{
    m_fonts.clear(); // the faces go before their library
    FT_Done_FreeType(m_library);
}

int PdfFontSet::load(const QString& name, const QString& encoding, bool embed, QString* error)
{
    static const QStringList kEncodings{QStringLiteral("host"), QStringLiteral("winansi"), QStringLiteral("unicode"),
                                        QStringLiteral("auto"), QStringLiteral("builtin")};
    if (!kEncodings.contains(encoding, Qt::CaseInsensitive)) {
        *error = QStringLiteral("Encoding '%1' is not supported").arg(encoding);
        return -1;
    }
    const QString key = name + QLatin1Char('\n') + encoding.toLower();
    const auto it = m_handles.constFind(key);
    if (it != m_handles.cend())
        return *it;
    std::unique_ptr<PdfFont> font = PdfFont::load(m_library, name, embed, error);
    if (!font)
        return -1;
    m_fonts.push_back(std::move(font));
    const int handle = int(m_fonts.size() - 1);
    m_handles.insert(key, handle);
    return handle;
}

PdfFont* PdfFontSet::font(int handle) const
{
    return handle >= 0 && size_t(handle) < m_fonts.size() ? m_fonts[size_t(handle)].get() : nullptr;
}

void PdfFontSet::finish(QPDF& pdf, bool subset)
{
    for (const std::unique_ptr<PdfFont>& font : m_fonts)
        font->finish(pdf, subset);
}
