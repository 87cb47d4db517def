#pragma once

// Writes an unlinearised output document while it grows: each
// finished page, with every object it reaches that is not written yet, goes
// to the file as a batch is flushed, gets its object number there, and is
// let go in the output document (a small stand-in takes its place: nothing
// may read or change it after). A page nothing refers to may be a direct
// dictionary, never an object of the output document: qpdf keeps a table
// entry for every object a document ever had, which a merge of many pages
// would otherwise fill. The page tree, the catalogue, the document information and the
// objects held back (fonts, completed when the document closes) are written
// by finish, followed by the cross-reference table and the trailer. With a
// password each object's strings and streams are encrypted as the object is
// written (PdfEncryption), with the /Encrypt dictionary written first.
//
// The bytes stay in memory up to a budget; past it they go to the temporary
// file beside the destination (PdfOutputFile), so a small document is
// written in one go when it is finished. A writer destroyed before finish
// has completed leaves no file behind and the destination as it was.

#include "pdflib/PdfEncryption_p.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFObjGen.hh>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class PdfCopiesAside;
class PdfOutputFile;
class QPDF;
struct PdfFilePieces;
struct PdfParameters;

class PdfIncrementalWriter
{
public:
    // `out`: the output document (its root and its /Pages node, which
    // stays empty: the pages are added here); `file`: the temporary file of
    // `destination`; `parameters`: the header's version (compatibility),
    // the encryption (passwords and permissions, checked by
    // pdfCheckSecurity) and whether the /ID is fixed (deterministic).
    PdfIncrementalWriter(QPDF& out, std::unique_ptr<PdfOutputFile> file, std::string destination,
                         const PdfParameters& parameters);
    ~PdfIncrementalWriter();
    PdfIncrementalWriter(const PdfIncrementalWriter&) = delete;
    PdfIncrementalWriter& operator=(const PdfIncrementalWriter&) = delete;

    // Keeps the indirect `object` of the output from being written before
    // finish: pages refer to it by its number meanwhile.
    void hold(const QPDFObjectHandle& object);
    // Appends a finished page (a dictionary of the output); it is written by
    // the next flush. A direct one gets its number then, and nothing of it
    // stays once it is written; an indirect one (a page something refers
    // to) keeps its place in the output document as any written object.
    void addPage(const QPDFObjectHandle& page);
    int pendingPages() const { return int(m_pendingPages.size()); }
    int pageCount() const { return int(m_pageNumbers.size()); }
    // When `stream` (of the output, with its filter set) is written, `data`
    // is copied into the file as it stands, in place of the stream's own
    // data, and its length is written in the dictionary.
    void copyStreamData(const QPDFObjectHandle& stream, std::shared_ptr<const PdfFilePieces> data);
    // Writes the indirect `object` and what it reaches now, ahead of the
    // pages that will refer to it; throws as flush does.
    void writeNow(const QPDFObjectHandle& object);
    // Whether `object` of the output was written (and so let go).
    bool isWritten(const QPDFObjectHandle& object) const;
    // The value of `object` (indirect, of any document) as the writer
    // writes it, appended to `text`, when nothing in it refers to another
    // indirect object (a font's dictionary and widths, a colour space);
    // false otherwise (`text` then holds a part).
    static bool textOf(const QPDFObjectHandle& object, std::string& text);
    // The indirect `object` of the output is written as `text` (made by
    // textOf) instead of its own value, which is then never read: a copied
    // object need not be built in the output to be written. Not for an
    // encrypted document, whose strings are encrypted as they are written.
    void writeAsText(const QPDFObjectHandle& object, std::shared_ptr<const std::string> text);

    // Writes the pages added since the last flush and what they reach.
    // Throws what the stream data throws (a source that cannot be read,
    // damaged data), 1012 when the temporary file cannot be created and
    // 1014 when it cannot be written.
    void flush();
    // Where the document stood between two flushes; rollBack(mark) takes
    // it back there after a flush stopped on a cancel: the pages and objects
    // that flush wrote are gone from the file, and may be written again.
    struct Mark {
        std::uint64_t offset = 0;
        std::size_t objects = 0;
        std::size_t pages = 0;
    };
    Mark mark() const { return {m_offset, m_offsets.size(), m_pageNumbers.size()}; }
    void rollBack(const Mark& mark);

    // Writes the rest of the document with `version` at least (a higher
    // version than the header's is written into it), runs `beforeCommit`,
    // which may throw to keep the file from replacing the destination, and
    // renames the file over the destination. Throws as flush does.
    void finish(const std::string& version, const std::function<void()>& beforeCommit);
    bool encrypted() const { return m_encryption != nullptr; }

private:
    int numberOf(const QPDFObjectHandle& object);
    int newNumber();
    void writeQueued();
    void writeObject(QPDFObjectHandle object, int number);
    void writeStream(QPDFObjectHandle stream, std::string& text);
    void writeStreamHead(const QPDFObjectHandle& dict, std::string& text, bool compress, std::uint64_t length);
    void emitCopy(const std::shared_ptr<const PdfFilePieces>& data);
    void emitEncryptedCopy(const std::shared_ptr<const PdfFilePieces>& data);
    // Leaves room for `length` bytes of the copy of `data` (encrypted by
    // `cipher`, when given, behind `head`) and has the threads write them.
    void copyAside(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
                   const std::shared_ptr<const PdfFilePieces>& data, std::uint64_t length);
    void waitForCopies();
    // Strings are written encrypted, as hexadecimal, with the key of the
    // object being written.
    void writeString(const std::string& value, std::string& text) const;
    std::function<bool(const QPDFObjectHandle&, std::string&)> referenceWriter();
    std::function<void(const std::string&, std::string&)> stringWriter() const;
    void writeValue(const QPDFObjectHandle& object, std::string& text, int depth);
    void writeDictionary(const QPDFObjectHandle& dictionary, std::string& text, int depth, const std::string& parent);
    void emit(const std::string& bytes);
    // Emits `text` and empties it once it has grown to a piece worth writing.
    void emitPiece(std::string& text);
    void spill();
    std::string trailer() const;

    QPDF& m_out;
    std::string m_destination;
    std::string m_version;
    std::unique_ptr<PdfOutputFile> m_file;
    std::string m_buffer; // bytes not yet in the file
    std::uint64_t m_offset = 0; // bytes written so far, the buffer's included
    // Both grow with the document: in blocks, never copied whole to grow.
    std::deque<int> m_numbers; // by object id of the output: its number (0: none yet)
    std::vector<bool> m_written; // by object id of the output
    std::deque<std::uint64_t> m_offsets; // by number - 1
    // Numbered, to be written: an indirect object (its number is by its id)
    // or a direct page with its number.
    std::deque<std::pair<QPDFObjectHandle, int>> m_queue;
    std::vector<QPDFObjectHandle> m_held;
    std::vector<bool> m_isHeld; // by object id of the output
    std::vector<QPDFObjectHandle> m_pendingPages;
    std::unordered_map<std::size_t, std::shared_ptr<const std::string>> m_texts; // by object id of the output
    std::unordered_map<int, std::shared_ptr<const PdfFilePieces>> m_copies; // by object id of the output
    std::deque<int> m_pageNumbers; // by page, in blocks as the tables above
    int m_pagesNumber = 0; // the page tree's root
    QPDFObjGen m_pagesNode; // the output's own /Pages node, written as ours
    std::string m_pageParent; // "/Parent N 0 R"
    bool m_finishing = false; // written objects are no longer let go
    std::string m_id; // the /ID's bytes, made first: the encryption keys use them
    std::unique_ptr<PdfEncryption> m_encryption; // null without a password
    int m_encryptNumber = 0; // the /Encrypt dictionary's
    int m_current = 0; // the number of the object being written
    // Encrypted copies of files under way; goes before the file it writes.
    std::unique_ptr<PdfCopiesAside> m_copiesAside;
    // Written, let go once the flush is complete; true: nothing reads it again.
    std::vector<std::pair<QPDFObjGen, bool>> m_letGo;
    std::vector<bool> m_isOwnPage; // by object id of the output: a page added by addPage
    std::vector<std::size_t> m_textsWritten; // ids whose text goes once the flush is complete
};
