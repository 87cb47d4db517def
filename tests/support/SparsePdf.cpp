/*
 * Builds a PDF as a text head and a text tail, with a gap between them where the image data
 * belongs. All offsets are computed in memory before the file is opened.
 */
#include "SparsePdf.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace SparsePdf {

bool write(const std::string& path, std::uint64_t bytes)
{
    const std::uint64_t width = 16384;
    // Rounds down to whole rows of 3 * 16384 = 49152 bytes: 1,000,000 bytes give 20 rows, or
    // 983,040 bytes.
    const std::uint64_t height = bytes / (3 * width);
    const std::uint64_t length = width * height * 3;
    std::vector<std::uint64_t> offsets;
    std::string head = "%PDF-1.4\n";
    auto object = [&](const std::string& body) {
        // The offset is noted before the text is added, and the count gives the number, so objects
        // must be added in the order their references assume.
        offsets.push_back(head.size());
        head += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 "
           "R >> >> >>");
    const std::string content = "q 595 0 0 842 0 0 cm /Im1 Do Q";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    offsets.push_back(head.size());
    head += "5 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height "
            + std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + std::to_string(length)
            + " >>\nstream\n";
    const std::uint64_t dataStart = head.size();
    std::string tail = "\nendstream\nendobj\n";
    const std::uint64_t xref = dataStart + length + tail.size();
    tail += "xref\n0 6\n0000000000 65535 f \n";
    char line[32];
    for (const std::uint64_t offset : offsets) {
        // Cross-reference entries must be exactly 20 bytes long, hence the space before the
        // newline.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        tail += line;
    }
    tail += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << head;
    // Seeking past the end writes nothing; the tail written there gives the file its full length.
    file.seekp(std::streamoff(dataStart + length));
    file << tail;
    file.close();
    return bool(file);
}

} // namespace SparsePdf
