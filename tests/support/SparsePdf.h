#pragma once

// A large PDF file that costs no disk and no time to make: one A4 page
// that draws an uncompressed RGB image stream of about `bytes` bytes,
// whose data is a hole in the file (it reads as zeros, a black image).
// qpdf and poppler read it as it is.

#include <cstdint>
#include <string>

namespace SparsePdf {

// Writes the file; false when it cannot be written.
bool write(const std::string& path, std::uint64_t bytes);

} // namespace SparsePdf
