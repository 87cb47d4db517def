#include "app/listmode/CListFileNames.h"

#include "platform/LocalFileName.h"

#include <QtGlobal>

#include <limits>

void CListFileNames::Reserve(qsizetype bytes, qsizetype count)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(size_t(count));
}

void CListFileNames::Append(QByteArrayView name)
{
    // The names come from a file of at most 256 MB.
    Q_ASSERT(m_bytes.size() + name.size() <= std::numeric_limits<quint32>::max());
    // The reader refuses a list whose names hold one: it would end the path early.
    Q_ASSERT(!name.contains('\0'));
    m_bytes.append(name);
    m_ends.push_back(quint32(m_bytes.size()));
}

QByteArrayView CListFileNames::At(qsizetype index) const
{
    const quint32 start = index == 0 ? 0 : m_ends.at(size_t(index - 1));
    return QByteArrayView(m_bytes.constData() + start, m_ends.at(size_t(index)) - start);
}

QString CListFileNames::PathAt(qsizetype index, const QString& folder, bool absolute) const
{
    const QByteArrayView name = At(index);
    const QString decoded = LocalFileName::Decode(QByteArray::fromRawData(name.data(), name.size()));
    return absolute && name.startsWith('/') ? decoded : folder + decoded;
}
