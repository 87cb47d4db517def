#pragma once

// The images of a document (PDF_load_image, PDF_fit_image, PDF_close_image).

#include <memory>
#include <string>
#include <unordered_map>

#include <qpdf/QPDFObjectHandle.hh>

class PdfDocument;
struct PdfImageInfo;

class PdfImages
{
public:
    explicit PdfImages(PdfDocument& document);
    ~PdfImages();

    // Returns the new handle; throws on failure (the caller applies
    // "imagewarning").
    int load(const std::string& type, const std::string& filename, const char* optlist);
    void fit(int image, double x, double y, const char* optlist);
    void close(int image);

private:
    struct Entry {
        QPDFObjectHandle xobject;
        int pixelWidth = 0;
        int pixelHeight = 0;
        double dpiX = 0; // 0: unknown
        double dpiY = 0;
        int orientation = 1; // as PdfImageSource::orientation
    };
    Entry& entry(int image);

    PdfDocument& m_document;
    // The open images by handle; a closed one leaves nothing behind.
    std::unordered_map<int, Entry> m_entries;
    int m_nextHandle = 0;
    std::shared_ptr<std::string> m_scratch = std::make_shared<std::string>();
};
