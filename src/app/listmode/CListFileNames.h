#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The selected names of a list file, their bytes one after another in one
// block and where each ends. A name costs its bytes and four more: a list
// file holds up to 256 MB of names (millions of them), and a text object
// and a file record for each would cost many times the file.
class CListFileNames
{
public:
    // Room for names of `bytes` bytes in all and `count` names, taken from
    // memory only as it is written.
    void Reserve(qsizetype bytes, qsizetype count);
    void Append(QByteArrayView name);

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QByteArrayView At(qsizetype index) const;

    // The full path of name `index`: `folder` (ending in "/" when not
    // empty) and the name, or the name alone when `absolute` names are
    // allowed and it starts with "/".
    QString PathAt(qsizetype index, const QString& folder, bool absolute) const;

private:
    QByteArray m_bytes;
    std::vector<quint32> m_ends;
};
