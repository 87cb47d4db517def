#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// File names as the file system holds them: bytes, mostly UTF-8. A name is
// carried in a QString; each byte that is not part of valid UTF-8 becomes
// the lone surrogate U+DC80..U+DCFF, which valid UTF-8 can never give, so
// Decode and Encode round-trip every byte string. Qt's own file classes
// turn such bytes into U+FFFD and lose them: every path that may hold a
// user's name reaches the file system through Encode (or the calls below).
namespace LocalFileName {

QString Decode(const QByteArray& bytes);
QString Decode(const char* bytes);
QByteArray Encode(const QString& name);

// True when the name holds a byte that is not valid UTF-8.
bool HoldsRawBytes(const QString& name);

// The text a user is shown: each raw byte and each control character as
// "\xFF" (two upper-case hex digits), so "a\xFF.pdf" and "a\xFE.pdf" stay
// apart; everything else as it is.
QString Display(const QString& name);

// What lstat/stat say of a path; `exists` false when nothing is there,
// and for a path holding a zero byte (the calls below too).
struct Status {
    bool exists = false;
    bool isFolder = false; // the target of a link counts
    bool isFile = false; // a regular file, or a link to one
    bool isLink = false;
    quint64 size = 0;
    QDateTime lastWriteTime;
};
Status Stat(const QString& path);

bool Exists(const QString& path);
bool IsFolder(const QString& path);
bool IsFile(const QString& path);
// The path with links and "." and ".." resolved; empty when it does not exist.
QString CanonicalPath(const QString& path);

} // namespace LocalFileName

namespace LocalFileName {

// A "file://" URL of the path's bytes, percent-encoded, as text/uri-list
// carries it between programs; and back. FromFileUrl gives an empty text
// for anything but a local file URL, and for one whose path holds a zero
// byte ("%00"), which names no file.
QByteArray ToFileUrl(const QString& path);
QString FromFileUrl(const QByteArray& url);

} // namespace LocalFileName
