#include "pdflib/PdfIncrementalWriter_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfCopiesAside_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfEncryption_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "pdflib/PdfParameters_p.h"
#include "pdflib/PdfWriter_p.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <utility>

namespace {

// Bytes kept in memory before they go to the temporary file.
constexpr std::size_t kMemoryBudget = 1u << 20;
// Encrypted copies a flush may leave to be written behind it: a few tenths
// of a second of the cipher on a busy machine.
constexpr std::uint64_t kCopiesBehind = std::uint64_t(32) << 20;

std::string reference(int number)
{
    return std::to_string(number) + " 0 R";
}

// "1.7" as (1, 7); (0, 0) for anything else.
std::pair<int, int> versionOf(const std::string& text)
{
    int major = 0;
    int minor = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d.%d%c", &major, &minor, &end) != 2 || major < 0 || minor < 0)
        return {0, 0};
    return {major, minor};
}

// qpdf's readers of an object are not const: they may resolve it.
QPDFObjectHandle& readable(const QPDFObjectHandle& object)
{
    return const_cast<QPDFObjectHandle&>(object);
}

// The entries of a dictionary that are not null. A reference counts
// whatever it refers to.
std::map<std::string, QPDFObjectHandle> entriesOf(const QPDFObjectHandle& dictionary)
{
    std::map<std::string, QPDFObjectHandle> entries = readable(dictionary).getDictAsMap();
    std::erase_if(entries, [](auto& entry) { return !entry.second.isIndirect() && readable(entry.second).isNull(); });
    return entries;
}

// A key as written: most keys need no escape, and making a name object
// only to write it costs more than the rest of the entry.
std::string nameText(const std::string& key)
{
    const bool plain = std::all_of(key.begin() + (key.empty() ? 0 : 1), key.end(),
                                   [](char c) { return c > ' ' && c < 127 && !std::strchr("#()<>[]{}/%", c); });
    return plain ? key : QPDFObjectHandle::newName(key).unparse();
}

// Tokens are written as tightly as the syntax allows: a delimiter ends the
// token before it, so a space goes only between two other characters, and
// after an empty name ("/"), which would otherwise take what follows.
bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/';
}

void separate(std::string& text, bool nextIsDelimiter)
{
    const char last = text.empty() ? ' ' : text.back();
    if (last == '/' || (!nextIsDelimiter && !isDelimiter(last) && last != ' ' && last != '\n'))
        text += ' ';
}

// Whether a value, as written at `depth`, begins with a delimiter: a
// dictionary, an array, a string or a name; a reference begins with its
// number.
bool opensWithDelimiter(const QPDFObjectHandle& value, int depth)
{
    if (!value.isInitialized() || (value.isIndirect() && depth > 0))
        return false;
    switch (readable(value).getTypeCode()) {
    case ::ot_dictionary:
    case ::ot_array:
    case ::ot_string:
    case ::ot_name: return true;
    default: return false;
    }
}

// The bytes of a new document's /ID: fixed for tests, else random.
std::string documentId(bool deterministic)
{
    std::string id(16, '\0');
    if (deterministic) {
        for (std::size_t i = 0; i < id.size(); ++i)
            id[i] = static_cast<char>(0x31 + 17 * i);
        return id;
    }
    // Seeded once a thread: opening the random device for every document
    // costs more than a small document's writing.
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (char& byte : id)
        byte = static_cast<char>(random());
    return id;
}

// Stream data held in pieces: a stream of gigabytes grows without being
// copied to ever larger buffers, and its memory goes back at once when the
// page is given up.
class StreamPieces : public Pipeline
{
public:
    StreamPieces()
        : Pipeline("stream data", nullptr)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        m_size += length;
        while (length > 0) {
            if (pieces.empty() || pieces.back().size() >= kPiece) {
                pieces.emplace_back();
                pieces.back().reserve(std::min<std::size_t>(std::max<std::size_t>(length, 4096), kPiece));
            }
            std::string& last = pieces.back();
            const std::size_t taken = std::min(length, kPiece - last.size());
            last.append(reinterpret_cast<const char*>(data), taken);
            data += taken;
            length -= taken;
        }
    }
    void finish() override { }
    std::uint64_t size() const { return m_size; }

    std::vector<std::string> pieces;

private:
    static constexpr std::size_t kPiece = std::size_t(4) << 20;
    std::uint64_t m_size = 0;
};

[[noreturn]] void unwritable(const std::string& what)
{
    pdfFail(PdfErrInternal, PdfLibError::Category::Internal, "The output cannot be written: " + what);
}

// Writes direct values out as text; `reference` writes a reference to an
// indirect object met inside one (false: the value cannot be written), and
// `string`, when set, writes a string's bytes (encrypted).
struct ValueText {
    std::function<bool(const QPDFObjectHandle&, std::string&)> reference;
    std::function<void(const std::string&, std::string&)> string;
    const char* problem = "it refers to another object";

    bool dictionary(const QPDFObjectHandle& dictionary, std::string& text, int depth, const std::string& parent)
    {
        text += "<<";
        for (auto& [key, value] : entriesOf(dictionary)) {
            if (!parent.empty() && key == "/Parent")
                continue;
            separate(text, true);
            text += nameText(key);
            separate(text, opensWithDelimiter(value, depth + 1));
            if (!this->value(value, text, depth + 1))
                return false;
        }
        if (!parent.empty()) {
            separate(text, true);
            text += parent;
        }
        text += ">>";
        return true;
    }

    bool value(const QPDFObjectHandle& given, std::string& text, int depth)
    {
        QPDFObjectHandle& object = readable(given);
        // Direct objects nest no deeper than the parser and the copier allow.
        if (depth > PdfLimits::ObjectDepth) {
            problem = "objects nest too deep";
            return false;
        }
        if (!object.isInitialized()) {
            text += "null";
            return true;
        }
        if (object.isIndirect() && depth > 0)
            return reference(object, text);
        switch (object.getTypeCode()) {
        case ::ot_dictionary: return dictionary(object, text, depth, std::string());
        case ::ot_array: {
            text += '[';
            bool first = true;
            for (const QPDFObjectHandle& item : object.getArrayAsVector()) {
                if (!first)
                    separate(text, opensWithDelimiter(item, depth + 1));
                first = false;
                if (!value(item, text, depth + 1))
                    return false;
            }
            text += ']';
            return true;
        }
        case ::ot_null:
        case ::ot_reserved:
        case ::ot_uninitialized: text += "null"; return true;
        case ::ot_stream:
        case ::ot_destroyed: problem = "a stream inside another object"; return false;
        case ::ot_string:
            if (string) {
                string(object.getStringValue(), text);
                return true;
            }
            text += object.unparseResolved();
            return true;
        default: text += object.unparseResolved(); return true;
        }
    }
};

} // namespace

PdfIncrementalWriter::PdfIncrementalWriter(QPDF& out, std::unique_ptr<PdfOutputFile> file, std::string destination,
                                           const PdfParameters& parameters)
    : m_out(out)
    , m_destination(std::move(destination))
    , m_version(parameters.compatibilityText())
    , m_file(std::move(file))
    , m_id(documentId(parameters.deterministic))
    , m_encryption(PdfEncryption::make(parameters, m_id))
{
    emit("%PDF-" + m_version + "\n%\xbf\xf7\xa2\xfe\n");
    m_offsets.push_back(0);
    m_pagesNumber = int(m_offsets.size());
    if (m_encryption) {
        m_offsets.push_back(m_offset);
        m_encryptNumber = int(m_offsets.size());
        emit(std::to_string(m_encryptNumber) + " 0 obj\n" + m_encryption->dictionary() + "\nendobj\n");
    }
    m_pageParent = "/Parent " + reference(m_pagesNumber);
    QPDFObjectHandle root = m_out.getRoot();
    m_pagesNode = root.getKey("/Pages").getObjGen();
    // The catalogue is completed when the document closes.
    hold(root);
}

PdfIncrementalWriter::~PdfIncrementalWriter() = default;

void PdfIncrementalWriter::hold(const QPDFObjectHandle& object)
{
    const std::size_t id = std::size_t(object.getObjectID());
    if (id >= m_isHeld.size())
        m_isHeld.resize(id + 1);
    if (m_isHeld[id])
        return;
    m_isHeld[id] = true;
    m_held.push_back(object);
}

void PdfIncrementalWriter::copyStreamData(const QPDFObjectHandle& stream, std::shared_ptr<const PdfFilePieces> data)
{
    m_copies[stream.getObjectID()] = std::move(data);
}

void PdfIncrementalWriter::writeNow(const QPDFObjectHandle& object)
{
    numberOf(object);
    writeQueued();
}

void PdfIncrementalWriter::addPage(const QPDFObjectHandle& page)
{
    m_pendingPages.push_back(page);
}

bool PdfIncrementalWriter::isWritten(const QPDFObjectHandle& object) const
{
    const std::size_t id = std::size_t(object.getObjectID());
    return object.isIndirect() && id < m_written.size() && m_written[id];
}

int PdfIncrementalWriter::numberOf(const QPDFObjectHandle& object)
{
    const QPDFObjGen og = object.getObjGen();
    if (og == m_pagesNode)
        return m_pagesNumber;
    if (readable(object).getOwningQPDF() != &m_out)
        unwritable("an object of another document is referred to");
    const std::size_t id = std::size_t(og.getObj());
    if (id >= m_numbers.size()) {
        m_numbers.resize(id + 1 + id / 2);
        m_written.resize(m_numbers.size());
        m_isHeld.resize(std::max(m_isHeld.size(), m_numbers.size()));
    }
    if (m_numbers[id] == 0) {
        m_numbers[id] = newNumber();
        if (!m_isHeld[id])
            m_queue.emplace_back(object, 0);
    }
    return m_numbers[id];
}

int PdfIncrementalWriter::newNumber()
{
    m_offsets.push_back(0);
    return int(m_offsets.size());
}

void PdfIncrementalWriter::flush()
{
    std::vector<QPDFObjectHandle> pages;
    pages.swap(m_pendingPages);
    for (const QPDFObjectHandle& page : pages) {
        if (!page.isIndirect()) {
            // Not an object of the output document: numbered here, in the
            // order an indirect page would be, and gone once written.
            m_pageNumbers.push_back(newNumber());
            m_queue.emplace_back(page, m_pageNumbers.back());
            continue;
        }
        m_pageNumbers.push_back(numberOf(page));
        const std::size_t id = std::size_t(page.getObjectID());
        if (id >= m_isOwnPage.size())
            m_isOwnPage.resize(m_numbers.size());
        m_isOwnPage[id] = true;
    }
    pages.clear();
    writeQueued();
}

void PdfIncrementalWriter::writeQueued()
{
    while (!m_queue.empty()) {
        auto [object, number] = m_queue.front();
        m_queue.pop_front();
        writeObject(object, number != 0 ? number : numberOf(object));
    }
    // Copies of files go on behind the pages written, while the next pages
    // are made; at most a few megabytes of them are left behind
    // (a later page given up waits for those). A cancel while they are
    // written gives this flush up whole, so it comes before the let-go.
    if (m_copiesAside)
        m_copiesAside->drainTo(kCopiesBehind);
    // Let go of what was written: the output keeps its number and a stand-in
    // in its place (a null one would drop the entries that refer to it from
    // the objects made later). A dictionary that later pages may still
    // look into (shared resources, a form field) stays an empty dictionary;
    // a page of ours and a stream, which nothing reads once written, take
    // the smallest value qpdf has, since a merge of thousands of pages keeps
    // one for each. Not before the flush is complete, so that one stopped
    // half-way can be written again.
    for (const auto& [og, unread] : m_letGo)
        m_out.replaceObject(og, unread ? QPDFObjectHandle::newBool(false) : QPDFObjectHandle::newDictionary());
    m_letGo.clear();
    for (const std::size_t id : m_textsWritten)
        m_texts.erase(id);
    m_textsWritten.clear();
}

void PdfIncrementalWriter::rollBack(const Mark& mark)
{
    // Nothing may be written past the cut once it is made.
    if (m_copiesAside)
        m_copiesAside->abandonFrom(mark.offset);
    const std::uint64_t inFile = m_offset - m_buffer.size();
    if (mark.offset >= inFile) {
        m_buffer.resize(std::size_t(mark.offset - inFile));
    } else {
        m_buffer.clear();
        m_file->truncate(mark.offset);
    }
    m_offset = mark.offset;
    for (std::size_t id = 0; id < m_numbers.size(); ++id) {
        if (std::size_t(m_numbers[id]) > mark.objects) {
            m_numbers[id] = 0;
            m_written[id] = false;
        }
    }
    m_offsets.resize(mark.objects);
    m_pageNumbers.resize(mark.pages);
    m_queue.clear();
    m_pendingPages.clear();
    m_letGo.clear();
    m_textsWritten.clear();
}

void PdfIncrementalWriter::writeObject(QPDFObjectHandle object, int number)
{
    const bool indirect = object.isIndirect();
    const std::size_t id = std::size_t(object.getObjectID());
    if (indirect && m_written[id])
        return;
    m_offsets[std::size_t(number - 1)] = m_offset;
    m_current = number;
    std::string text = std::to_string(number) + " 0 obj\n";
    if (auto given = indirect ? m_texts.find(id) : m_texts.end(); given != m_texts.end()) {
        text += *given->second;
        text += "\nendobj\n";
        emit(text);
        m_textsWritten.push_back(id);
    } else if (object.isStream()) {
        writeStream(object, text);
    } else {
        const bool page = object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page");
        if (object.isDictionary())
            writeDictionary(object, text, 0, page ? m_pageParent : std::string());
        else
            writeValue(object, text, 0);
        text += "\nendobj\n";
        emit(text);
    }
    if (!indirect)
        return;
    m_written[id] = true;
    // Once the document is finishing, what was written goes with the document.
    if (!m_isHeld[id] && !m_finishing)
        m_letGo.emplace_back(object.getObjGen(), object.isStream() || (id < m_isOwnPage.size() && m_isOwnPage[id]));
}

void PdfIncrementalWriter::writeStream(QPDFObjectHandle stream, std::string& text)
{
    QPDFObjectHandle dict = stream.getDict();
    const auto copy = m_copies.find(stream.getObjectID());
    if (copy != m_copies.end()) {
        // Kept until copied: a copy stopped by a cancel may be made again.
        const std::shared_ptr<const PdfFilePieces> data = copy->second;
        if (m_encryption) {
            writeStreamHead(dict, text, false, m_encryption->cipherLength(data->length()));
            emitEncryptedCopy(data);
        } else {
            writeStreamHead(dict, text, false, data->length());
            emitCopy(data);
        }
        emit("\nendstream\nendobj\n");
        m_copies.erase(stream.getObjectID());
        return;
    }
    const bool filtered = !dict.getKey("/Filter").isNull();
    // Metadata stays readable, as other writers leave it.
    const bool metadata = dict.getKey("/Type").isNameAndEquals("/Metadata");
    const bool compress = stream.getFilterOnWrite() && !filtered && !metadata;
    StreamPieces data;
    {
        // Decoding an image or compressing a large stream may take long:
        // the bytes ask for a cancel as they come.
        Pl_Flate flate("compress", &data, Pl_Flate::a_deflate);
        PdfCancelPipeline checked(compress ? static_cast<Pipeline*>(&flate) : &data);
        if (!stream.pipeStreamData(&checked, nullptr, 0, qpdf_dl_none)) {
            pdfCheckCancelled(0);
            pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                    "The data of an object of the output cannot be read", m_destination);
        }
    }
    // A large stream goes to a slow disk (and through the cipher) for long:
    // a cancel is asked between its pieces, each encrypted as it goes out.
    const std::unique_ptr<PdfEncryption::Cipher> cipher = m_encryption ? m_encryption->cipher(m_current) : nullptr;
    writeStreamHead(dict, text, compress, cipher ? m_encryption->cipherLength(data.size()) : data.size());
    std::string out;
    for (std::string& piece : data.pieces) {
        pdfCheckCancelled(piece.size());
        if (cipher) {
            out.clear();
            cipher->update(piece.data(), piece.size(), out);
            emit(out);
        } else {
            emit(piece);
        }
        std::string().swap(piece);
    }
    if (cipher) {
        out.clear();
        cipher->finish(out);
        emit(out);
    }
    emit("\nendstream\nendobj\n");
}

// The dictionary of a stream of `length` bytes, through "stream"; with
// `compress` its filter becomes Flate.
void PdfIncrementalWriter::writeStreamHead(const QPDFObjectHandle& dict, std::string& text, bool compress,
                                           std::uint64_t length)
{
    text += "<<";
    for (auto& [key, value] : entriesOf(dict)) {
        if (key == "/Length" || (compress && (key == "/Filter" || key == "/DecodeParms")))
            continue;
        separate(text, true);
        text += nameText(key);
        separate(text, opensWithDelimiter(value, 1));
        writeValue(value, text, 1);
    }
    separate(text, true);
    if (compress)
        text += "/Filter/FlateDecode";
    text += "/Length " + std::to_string(length) + ">>\nstream\n";
    emit(text);
}

// Bytes of a source file as they stand: while the document is small they
// join the bytes held in memory; after that the threads of m_copiesAside
// copy them into the room left for them, several files at once.
void PdfIncrementalWriter::emitCopy(const std::shared_ptr<const PdfFilePieces>& data)
{
    if (data->bytes) {
        emit(*data->bytes);
        return;
    }
    const std::uint64_t length = data->length();
    const bool held = m_offset == m_buffer.size(); // nothing is in the file yet
    if (held && m_buffer.size() + length <= kMemoryBudget) {
        const auto file = PdfInputFile::openUnchanged(data->path, data->stamp);
        for (const auto& [offset, size] : data->pieces) {
            const std::string piece = file->read(offset, std::size_t(size));
            if (piece.size() != size)
                file->truncated();
            emit(piece);
        }
        return;
    }
    copyAside(nullptr, std::string(), data, length);
}

// The bytes of copied data encrypted with the key of the object written:
// bytes in memory at once, a file's on the threads of m_copiesAside, into
// the room left for them.
void PdfIncrementalWriter::emitEncryptedCopy(const std::shared_ptr<const PdfFilePieces>& data)
{
    std::unique_ptr<PdfEncryption::Cipher> cipher = m_encryption->cipher(m_current);
    std::string out;
    if (data->bytes) {
        cipher->update(data->bytes->data(), data->bytes->size(), out);
        cipher->finish(out);
        emit(out);
        return;
    }
    cipher->begin(out);
    copyAside(std::move(cipher), std::move(out), data, m_encryption->cipherLength(data->length()));
}

void PdfIncrementalWriter::copyAside(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
                                     const std::shared_ptr<const PdfFilePieces>& data, std::uint64_t length)
{
    spill();
    const std::uint64_t offset = m_file->reserve(length);
    m_offset += length;
    if (!m_copiesAside)
        m_copiesAside = std::make_unique<PdfCopiesAside>(*m_file);
    m_copiesAside->add(std::move(cipher), std::move(head), data, offset, length);
}

void PdfIncrementalWriter::waitForCopies()
{
    if (m_copiesAside)
        m_copiesAside->wait();
}

std::function<bool(const QPDFObjectHandle&, std::string&)> PdfIncrementalWriter::referenceWriter()
{
    return [this](const QPDFObjectHandle& object, std::string& out) {
        out += reference(numberOf(object));
        return true;
    };
}

std::function<void(const std::string&, std::string&)> PdfIncrementalWriter::stringWriter() const
{
    if (!m_encryption)
        return nullptr;
    return [this](const std::string& value, std::string& out) { writeString(value, out); };
}

void PdfIncrementalWriter::writeString(const std::string& value, std::string& text) const
{
    text += m_encryption->stringToken(m_current, value);
}

void PdfIncrementalWriter::writeDictionary(const QPDFObjectHandle& dictionary, std::string& text, int depth,
                                           const std::string& parent)
{
    ValueText writer{referenceWriter(), stringWriter()};
    if (!writer.dictionary(dictionary, text, depth, parent))
        unwritable(writer.problem);
}

void PdfIncrementalWriter::writeValue(const QPDFObjectHandle& object, std::string& text, int depth)
{
    ValueText writer{referenceWriter(), stringWriter()};
    if (!writer.value(object, text, depth))
        unwritable(writer.problem);
}

bool PdfIncrementalWriter::textOf(const QPDFObjectHandle& object, std::string& text)
{
    ValueText writer{[](const QPDFObjectHandle&, std::string&) { return false; }, nullptr};
    return writer.value(object, text, 0);
}

void PdfIncrementalWriter::writeAsText(const QPDFObjectHandle& object, std::shared_ptr<const std::string> text)
{
    assert(!m_encryption && "the strings of a text are not encrypted");
    m_texts[std::size_t(object.getObjectID())] = std::move(text);
}

void PdfIncrementalWriter::emit(const std::string& bytes)
{
    m_offset += bytes.size();
    if (bytes.size() >= kMemoryBudget / 2) {
        spill();
        m_file->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    if (m_buffer.size() + bytes.size() > kMemoryBudget)
        spill();
    m_buffer += bytes;
}

void PdfIncrementalWriter::emitPiece(std::string& text)
{
    constexpr std::size_t kPiece = 16 * 1024;
    if (text.size() >= kPiece) {
        emit(text);
        text.clear();
    }
}

void PdfIncrementalWriter::spill()
{
    m_file->write(reinterpret_cast<const unsigned char*>(m_buffer.data()), m_buffer.size());
    m_buffer.clear();
}

void PdfIncrementalWriter::finish(const std::string& version, const std::function<void()>& beforeCommit)
{
    m_finishing = true;
    flush();
    for (const QPDFObjectHandle& object : m_held)
        m_queue.emplace_back(object, 0);
    numberOf(m_out.getRoot());
    QPDFObjectHandle info = m_out.getTrailer().getKey("/Info");
    const int infoNumber = info.isIndirect() ? numberOf(info) : 0;
    writeQueued();

    // The page tree and the cross-reference table grow with the document:
    // they go out a piece at a time, never whole in memory.
    m_offsets[std::size_t(m_pagesNumber - 1)] = m_offset;
    std::string piece = std::to_string(m_pagesNumber) + " 0 obj\n<</Type/Pages/Kids[";
    for (std::size_t i = 0; i < m_pageNumbers.size(); ++i) {
        if (i > 0)
            piece += ' ';
        piece += reference(m_pageNumbers[i]);
        emitPiece(piece);
    }
    piece += "]/Count " + std::to_string(m_pageNumbers.size()) + ">>\nendobj\n";
    emit(piece);
    std::deque<int>().swap(m_pageNumbers);

    const std::uint64_t xref = m_offset;
    const std::size_t size = m_offsets.size() + 1;
    std::string table = "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    char line[24];
    for (const std::uint64_t offset : m_offsets) {
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        table += line;
        emitPiece(table);
    }
    table += "trailer\n<</Size " + std::to_string(size) + "/Root " + reference(numberOf(m_out.getRoot()));
    if (infoNumber)
        table += "/Info " + reference(infoNumber);
    table += trailer() + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    emit(table);
    spill();
    waitForCopies();

    // A page imported from a newer file raises the version in the header.
    const auto wanted = versionOf(version);
    if (wanted > versionOf(m_version)) {
        const std::string text = std::to_string(wanted.first) + "." + std::to_string(wanted.second);
        if (text.size() == m_version.size())
            m_file->patch(5, text);
    }
    beforeCommit();
    m_file->commit();
}

std::string PdfIncrementalWriter::trailer() const
{
    std::string text;
    if (m_encryption)
        text += "/Encrypt " + reference(m_encryptNumber);
    std::string hex;
    char digits[3];
    for (const char byte : m_id) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return text + "/ID[<" + hex + "><" + hex + ">]";
}
