#pragma once

#include <QString>

#include <vector>

// One range of a typed page-number list: its first and last page as the
// user typed them (trimmed, at most 9 characters). A text reads as the value
// of its leading decimal digits, 0 when it does not begin with a digit.
struct PageRangeRecord {
    QString First;
    QString Last;

    int FirstValue() const { return ReadValue(First); }
    int LastValue() const { return ReadValue(Last); }
    static int ReadValue(const QString& text);

    friend bool operator==(const PageRangeRecord&, const PageRangeRecord&) = default;
};
