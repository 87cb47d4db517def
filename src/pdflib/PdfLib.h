#pragma once

// The PDF library layer: writes PDF documents from images and pages of other
// PDF files, driven by C-style calls with option lists.
//
// Objects. A `PDF` object is made by PDF_new and freed by PDF_delete. Objects
// share no mutable state: several may be used at the same time on different
// threads, each by one thread at a time.
//
// Units. Lengths and coordinates are PDF points (1/72 inch) with the origin at
// the lower-left corner of the page; angles are degrees, counter-clockwise.
//
// Texts. Every `const char*` text is UTF-8 and NUL-terminated (the `len`
// arguments are kept for the callers' sake and must be 0). File names are the
// file system's bytes. Texts returned by the library stay valid until the next
// call on the same object.
//
// Option lists. Options are separated by blanks; each is a key followed by
// its value, joined by "=" or blanks ("fitmethod meet", "page=3"), a list in
// braces ("boxsize {538.3 785.3}"), or a bare key that means "true"
// ("adjustpage"). Keys and keywords compare without regard to case. A value
// that may hold blanks, braces or anything the user typed must be brace-quoted
// with PdfLibQuote ("password={a b}"). Numbers use "." as decimal point,
// whatever the locale. An unknown key, a repeated key or a bad value is an
// error (PdfLibError, category Internal).
//
// Errors. A failing call throws PdfLibError and remembers it as the object's
// last error (PDF_get_errnum, PDF_get_errmsg). After an error the object only
// accepts the finishing calls PDF_end_page, PDF_close_image,
// PDF_close_pdi_page, PDF_close_pdi, PDF_close and PDF_delete; PDF_close then
// writes nothing. With the parameters "imagewarning", "pdiwarning" or
// "fontwarning" set to "false" a failing load or open does not throw: it
// returns -1 and keeps the error as the last error, and the object stays
// usable. A load that fails because the destination cannot be written
// (1012, 1014, 1018: a load may write what it loaded) always throws, and
// the document is failed: a full disk is never taken for a bad source.
//
// Files. The destination is written to a temporary file in the destination's
// folder that PDF_close renames over the destination when complete (an
// existing file keeps its permissions, and the temporary file is never more
// open than it while it is written; the file is replaced only after the new
// content is on the disk; a symbolic link stays and its file gets the
// document, except that in a sticky, world-writable folder such as /tmp a
// link is followed only when we or the folder's owner made it, as the
// kernel itself follows links there). The folder is the one
// PDF_begin_document found: a folder on the path that is moved, or swapped
// for a link, while the document is written still gets the file, and no
// other folder is written into. Until then an existing destination is
// untouched; a document that fails, is closed after an error or is deleted
// without PDF_close leaves no file behind. Without linearisation (with or
// without encryption), finished pages are written in batches while the document
// grows (every 256 pages, or when 64 closed source files wait for their
// pages to be written), so memory stays flat however many pages and files
// it takes; a smaller document is written whole by PDF_close. A source PDF
// file, and an image file, is read until the pages that use it are
// written: at the latest by PDF_close.
//
// Error numbers the callers rely on:
//   1012 the destination cannot be created (PDF_get_errreason says why);
//   1014 the destination cannot be written (PDF_get_errreason says why,
//        except for a full disk);
//   1018 the destination's name was taken while the document was written
//        and no other name was given (see PDF_set_placement);
//   1432 a JPEG 2000 image needs compatibility "1.5" or above;
//   2152 an imported PDF file needs a higher compatibility level;
//   2402 a font file was refused by the object's font file source (see
//        PDF_set_font_file_source);
//   3204 a source PDF file needs its password (none given, or a wrong one);
//   9100 the call stopped because the object's cancel check asked it to
//        (category Cancelled; see PDF_set_cancel_check).
// Other failures have the numbers of PdfLibErrorNumber with a message that
// names what failed and which file.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The library object, opaque to callers.
struct PDF;
class CTargetFolder;

// Error numbers (see above for the ones callers test).
enum PdfLibErrorNumber : int {
    PdfErrCannotCreate = 1012, // destination cannot be created
    PdfErrCannotWrite = 1014, // destination cannot be written
    PdfErrCannotOpenInput = 1016, // an input file cannot be opened or read
    PdfErrNameTaken = 1018, // the destination's name was taken meanwhile
    PdfErrValue = 1102, // an argument outside its range or not one of its words
    PdfErrOptionList = 1104, // option list: syntax, unknown key, bad value
    PdfErrParameter = 1106, // unknown parameter or bad parameter value
    PdfErrPasswordEncoding = 1108, // a password PDFDocEncoding cannot hold
    PdfErrNeedsPdf15 = 1432, // JPEG 2000 below compatibility 1.5
    PdfErrScope = 2100, // call not allowed in the object's state
    PdfErrBadHandle = 2104, // image, document or page handle not valid
    PdfErrPdiVersion = 2152, // imported PDF newer than the compatibility
    PdfErrFont = 2400, // font not found, unreadable, or not to be embedded
    PdfErrFontRefused = 2402, // the font file source refused a font file
    PdfErrImageUnknown = 2502, // image type not recognised
    PdfErrImageDamaged = 2504, // image file damaged or truncated
    PdfErrImageUnsupported = 2506, // image variant not supported
    PdfErrImagePage = 2508, // requested TIFF page does not exist
    PdfErrImageTooLarge = 2510, // image above PdfLimits::ImagePixels
    PdfErrNotImplemented = 2900, // call not available in this build
    PdfErrPdiDamaged = 3200, // source PDF damaged or not a PDF file
    PdfErrPdiPage = 3202, // source page does not exist
    PdfErrPdiPassword = 3204, // source PDF needs its password
    PdfErrPdiInfoMode = 3206, // pages of an information-mode document
    PdfErrInternal = 9000, // anything else (a fault of the layer)
    PdfErrCancelled = 9100, // stopped on request (PDF_set_cancel_check)
};

// Budgets that keep a hostile or damaged file from taking unbounded memory,
// time or stack. Past one of them the file (or the page) is refused with a
// PdfLibError of category Unsupported (an image "too large") or Damaged
// (the other limits) whose message names the limit and the file.
namespace PdfLimits {
// Decoded pixels of one image (a TIFF page, an image decoded to RGBA).
inline constexpr long long ImagePixels = 16384LL * 16384;
// Decoded bytes of the content of one imported page.
inline constexpr long long ContentBytes = 256LL << 20;
// Levels of a source's page tree, counted from its root.
inline constexpr int PageTreeDepth = 256;
// Pages of one source document (each page node is visited once: a node
// listed twice is not counted again).
inline constexpr int DocumentPages = 1000000;
// Levels of objects under an imported page (its resources, forms, fonts)
// and objects copied with one page.
inline constexpr int ObjectDepth = 1000;
inline constexpr long long PageObjects = 2000000;
} // namespace PdfLimits

// The one exception type of the layer.
class PdfLibError : public std::exception
{
public:
    enum class Category { Password, Damaged, Unsupported, InputOutput, Internal, Cancelled };

    PdfLibError(int number, Category category, std::string message, std::string apiName = std::string(),
                std::string file = std::string(), int page = 0)
        : m_number(number)
        , m_category(category)
        , m_message(std::move(message))
        , m_apiName(std::move(apiName))
        , m_file(std::move(file))
        , m_page(page)
    {
    }

    int number() const noexcept { return m_number; }
    Category category() const noexcept { return m_category; }
    // UTF-8 text that says what failed and, where there is one, which file.
    const std::string& message() const noexcept { return m_message; }
    // The PDF_* call that failed ("PDF_load_image").
    const std::string& apiName() const noexcept { return m_apiName; }
    // Context: the file concerned (empty when none) and the 1-based page (0 when none).
    const std::string& file() const noexcept { return m_file; }
    int page() const noexcept { return m_page; }
    const char* what() const noexcept override { return m_message.c_str(); }
    // Why, in words for a message that names the file before them, where
    // the layer knows ("it is not a regular file"); empty otherwise.
    const std::string& reason() const noexcept { return m_reason; }

    void setApiName(std::string name) { m_apiName = std::move(name); }
    void setReason(std::string reason) { m_reason = std::move(reason); }

private:
    int m_number;
    Category m_category;
    std::string m_message;
    std::string m_apiName;
    std::string m_file;
    int m_page;
    std::string m_reason;
};

// Brace-quotes `text` for an option list so that it stays one value whatever
// it holds: "a b" gives "{a b}", braces and backslashes are escaped with a
// backslash. Use it for every value the user typed (passwords, names).
std::string PdfLibQuote(std::string_view text);

// ---------------------------------------------------------------------------
// Objects and errors

// A new library object; null only when memory is exhausted. Never throws.
// The first call also tunes the C library's allocator for the process,
// where it is the one that runs (builds without tcmalloc; tcmalloc keeps
// freed blocks of itself): blocks up to 32 MB come from the heap, and up
// to 64 MB of freed heap is kept, so that the per-image buffers of the
// writer are reused instead of being faulted in anew for every image.
PDF* PDF_new();
// Frees the object with its images, imported documents and an unfinished
// document (whose destination is left untouched). Null is allowed. Never throws.
void PDF_delete(PDF* p);

// Lets the long work of the object's calls stop on request: decoding,
// converting and compressing an image, parsing a source PDF file and copying
// its objects, copying stream data and writing the document all ask `check`
// often (several times a second at most, on the calling thread) and stop
// once it returns true, with a PdfLibError of number 9100 and category
// Cancelled, thrown whatever the warning parameters say. A cancel leaves
// the document as it was before the call, so it may go on or be closed:
//   - a load or open (PDF_load_image, PDF_open_pdi, PDF_open_pdi_page) adds
//     nothing;
//   - PDF_end_page gives up the page it ends (the pages ended before it stay;
//     while `check` is set, each page is written as it ends, so the long work
//     of a page is done by the PDF_end_page that ends it);
//   - PDF_close of a document written as it grows writes the rest without
//     asking `check` (what is left is small); PDF_close of a document written
//     whole at the close (encryption, linearisation) stops, leaves no file
//     and the destination as it was, and the document is given up.
// An empty `check` (the default) never stops. Never throws.
void PDF_set_cancel_check(PDF* p, std::function<bool()> check);
// Receives the progress, 0 to 100, of a document written whole by PDF_close
// (encryption, linearisation), on the calling thread as the writing goes on;
// an empty `progress` (the default) receives none. Never throws.
void PDF_set_write_progress(PDF* p, std::function<void(int percent)> progress);

// Where the object reads font files. Without a source (the default) a font
// file is read where the font catalogue or the standard fonts' folder has
// it. With one, the source is asked first, on the calling thread, inside
// the call that needs the file (PDF_load_font, or PDF_fit_textline for a
// face that stands in for characters), each time a document reads a font
// file; `fontFile` is the file's path (the file system's bytes). Its answer:
//   Read       the layer reads `file` (a copy the caller made, the same
//              bytes) in place of the font file, whole, at once, and never
//              again after that;
//   Refused    the call fails with error 2402 (category InputOutput) and
//              `message` (UTF-8) as its message, thrown whatever
//              "fontwarning" says: a font that cannot be read now is no
//              font that is missing, so no other face is taken for it;
//   Cancelled  the call stops as a cancel does (9100).
// An empty `source` reads font files where they are again. Never throws.
struct PdfFontFileAnswer {
    enum class Kind { Read, Refused, Cancelled };
    Kind kind = Kind::Read;
    std::string file;
    std::string message;
};
using PdfFontFileSource = std::function<PdfFontFileAnswer(const std::string& fontFile)>;
void PDF_set_font_file_source(PDF* p, PdfFontFileSource source);

// Where the object's system calls on the files it reads in place run:
// source PDF files (PDF_open_pdi and every later read of them, while the
// document is written too) and images (PDF_load_image, and the writing of
// image data embedded as the file holds it). Without a gate (the default)
// they run on the calling thread. With one, each such call (an open, a
// file's status, a read of up to 16 MB) is handed to `run` with the file's
// path (the file system's bytes), on the calling thread, with `cancelled`,
// which says whether the object's call is asked to stop (ask it on the
// calling thread). `run` runs `call` once, anywhere, and answers:
//   Done       `call` ran to its end;
//   Refused    it did not end, or never ran (its disk does not answer):
//              the object's call fails as for a file that cannot be read,
//              error 1016 (category InputOutput) with `message` (UTF-8) as
//              the reason;
//   Cancelled  the object's call stops as a cancel does (9100).
// `call` owns what it touches, so `run` may stop waiting for it and leave
// it to end on its own. A read calls `answered` (when set) on the thread
// that runs it each time its disk answers a piece of it (128 KB at most),
// so that a slow disk is told from one that stopped. `leave` (when set)
// takes the closes of files, run anywhere and never waited for. An empty
// `run` makes the calls where they are asked again. Never throws.
struct PdfFileCallAnswer {
    enum class Kind { Done, Refused, Cancelled };
    Kind kind = Kind::Done;
    std::string message;
};
struct PdfFileGate {
    std::function<PdfFileCallAnswer(const std::string& path, std::function<void()> call,
                                    const std::function<bool()>& cancelled)>
        run;
    std::function<void()> answered;
    std::function<void(const std::string& path, std::function<void()> call)> leave;
};
void PDF_set_file_gate(PDF* p, PdfFileGate gate);

// Number of the last error (0 when none). Never throws.
int PDF_get_errnum(PDF* p);
// Message of the last error, UTF-8 ("" when none). Never throws.
const char* PDF_get_errmsg(PDF* p);
// Why the last error happened, UTF-8, without the file ("" when the layer
// has no more to say than its number): for 1012 the reason the destination
// is refused ("a folder on its path is a link that another user made in a
// shared folder"). Never throws.
const char* PDF_get_errreason(PDF* p);
// Whether the document begun has failed: an error was thrown since it
// began (a full disk, say), so PDF_close will write nothing. Null and an
// object without a document give false. Never throws.
bool PDF_document_failed(PDF* p);

// ---------------------------------------------------------------------------
// Documents and pages

// Begins the document. `filename` is the destination, or "" for a document
// kept in memory that PDF_close discards. `len` must be 0. Options:
//   pagelayout=default|singlepage|onecolumn|twocolumnleft|twocolumnright|twopageleft|twopageright
//   linearize=true|false   (fast web view)
// The destination's folder must exist and be writable. The temporary file is
// made now, without a name where the file system allows (nothing shows in
// the folder until PDF_close), and a destination the folder cannot take (a
// folder that cannot take the temporary file, a name or path too long, a
// link planted by another user in a shared folder) gives -1 with error 1012. Returns 1, or -1 on
// failure (the last error tells why). Throws on a
// bad option list, when a document is already begun, when a password cannot
// be held in PDFDocEncoding (1108) and for permissions without a master
// password (1106); nothing is begun then.
int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist);

// Begins the document as PDF_begin_document does, in `folder`, the
// destination's folder as the caller opened it (platform/CTargetFolder.h):
// `filename` is the destination as messages name it, and only its last name
// is looked for in `folder`. Nothing on the path is looked up again, so a
// folder moved or swapped for a link after the caller opened it changes
// nothing; the folder is held until the document ends. A name that ends in
// "/" or names a folder gives -1 with error 1012.
int PDF_begin_document_in(PDF* p, const CTargetFolder& folder, const char* filename, const char* optlist);

// How PDF_close puts the finished file in place; set before the document
// begins. With `replace` (the default) the file replaces whatever has the
// destination's name. Without, it takes the name only while nothing has it:
// when something took the name while the document was written,
// `nameTaken` is called on the calling thread with that name and gives
// another name in the same folder to try (a bounded number of times; it
// sets `replace` to replace what has that name), or "" to give the
// document up, which makes PDF_close throw 1018 and leave no file. A file
// system without the exclusive rename or hard links (NFS, FUSE file systems
// such as FAT) gets a plain rename right after a look that the name is
// free; where the file was put in place by a link and its temporary name
// could not be removed, PDF_close throws 1014 saying so (the file is in
// place; the temporary name is removed with the document where it can be).
// Never throws.
using PdfNameTaken = std::function<std::string(const std::string& takenName, bool& replace)>;
void PDF_set_placement(PDF* p, bool replace, PdfNameTaken nameTaken);

// Writes the document (with the encryption and linearisation asked for) to
// the destination and ends it; a page still open is ended first. A document
// in memory is discarded. After an earlier error nothing is written and
// nothing is thrown. Throws 2100 for a document without pages, 1012 when the
// temporary file cannot be created, 1014 when it cannot be written or renamed,
// 1016 when an image file changed or vanished since it was loaded (the
// destination then keeps its old content and no temporary file remains; the
// document is then given up).
void PDF_close(PDF* p);

// Begins a page of `width` x `height` points (each 1 to 14400). Throws when a
// page is already open or no document is begun.
void PDF_begin_page(PDF* p, double width, double height);
// Ends the open page. Does nothing when no page is open. When it completes
// a batch of pages (see "Files" above), they are written: it then throws
// what PDF_close would (1012, 1014, 1016, 3200 for source data that cannot
// be read), and the document is given up.
void PDF_end_page(PDF* p);

// Document and page parameters (keys without regard to case):
//   compatibility     "1.3" | "1.4" | "1.5" | "1.6"  (before PDF_begin_document;
//                     default "1.6"). With a password it also chooses the
//                     encryption: 1.3 RC4 40-bit, 1.4 RC4 128-bit, 1.5 RC4
//                     128-bit with crypt filters, 1.6 AES 128-bit.
//   userpassword, masterpassword  (before PDF_begin_document; UTF-8, must be
//                     representable in PDFDocEncoding, else error 1108)
//   permissions       words "noprint nomodify nocopy noannots noassemble
//                     noaccessible noforms nohiresprint" (needs a master
//                     password; the last four need compatibility 1.4 or above
//                     and are ignored at 1.3; at 1.5 and 1.6 readers always
//                     allow accessibility, so "noaccessible" has no effect)
//   imagewarning, pdiwarning, fontwarning  "true" | "false": whether a
//                     failing load or open throws ("true") or returns -1
//                     ("false"). Defaults: imagewarning "true", fontwarning
//                     "true", pdiwarning "false".
//   base              base URI of the document's links
//   hidetoolbar, hidemenubar, hidewindowui, displaydoctitle  "true" | "false"
//   openaction        "type fitwidth|fitheight|fitwindow|fitvisible|fitvisiblewidth|fitvisibleheight"
//                     (an option list; the first page is shown that way)
//   openmode          "none" | "bookmarks" | "thumbnails" | "fullscreen"
//   transition        "none" | "blinds" | "box" | "cover" | "dissolve" | "fade" |
//                     "fly" | "glitter" | "push" | "replace" | "split" |
//                     "uncover" | "wipe"  (for the open page and those begun after it)
//   usercoordinates   "true" | "false"  (link rectangles in the current
//                     coordinates rather than the page's)
//   autosubsetting    "true" | "false"  (font subsetting)
//   deterministic     "true" | "false"  (tests only: fixed /ID and dates; the
//                     environment variable VELMORA_PDF_DETERMINISTIC=1 sets it
//                     for every new object)
// Throws on an unknown key or a bad value; nothing is changed then.
void PDF_set_parameter(PDF* p, const char* key, const char* value);

// Numeric parameters:
//   duration          seconds each page is shown in full-screen mode (for the
//                     open page and those begun after it; 0 for none)
//   CropBox/llx, CropBox/lly, CropBox/urx, CropBox/ury  crop box of the open
//                     page and those begun after it, in points (all four 0: none)
// Throws on an unknown key or a bad value.
double PDF_get_value(PDF* p, const char* key, double modifier);
void PDF_set_value(PDF* p, const char* key, double value);
// PDF_get_value keys: "pagewidth", "pageheight" of the open page (after any
// "adjustpage" fit), else of the last page; 0 before the first page.
// `modifier` must be 0.

// Document information: key "Creator", "Author", "Subject", "Title" or
// "Keywords" (or any other name, kept as a custom entry); value UTF-8. Written
// as PDFDocEncoding where that holds the text, else as UTF-16BE, so nothing is
// lost. Throws on an empty key or "Producer"/"CreationDate"/"ModDate".
void PDF_set_info(PDF* p, const char* key, const char* value);

// ---------------------------------------------------------------------------
// Images

// Loads an image file and returns its handle (0 or above), or -1 when it
// cannot be loaded and "imagewarning" is "false" (the default is "true":
// throw). `imagetype`: "jpeg", "jpeg2000", "bmp", "gif", "png", "tiff" or
// "auto" (recognised by content, never by name). `len` must be 0. Options:
//   page=N                 1-based page of a TIFF file (default 1)
//   honoriccprofile=true|false  embed an ICC profile of the file (default true)
// JPEG and JPEG 2000 data are embedded as they are; the other formats are
// embedded losslessly. Alpha becomes a soft mask (a JP2 opacity channel too,
// beside the copied data; a bare codestream of RGB and alpha is decoded).
// The orientation a JPEG (EXIF) or TIFF file records is applied by turning
// the image where it is placed, never by re-encoding it; PDF_fit_image then
// places the image as its viewers show it. A JPEG's resolution comes from
// JFIF, else EXIF, else Photoshop data. A 16-bit PNG with a transparent
// colour is written at 8 bits with its mask (renderers disagree on 16-bit
// colour keys). The file must stay in place until its pages are written (at
// the latest by PDF_close), which reads it again. Errors: 1016 (cannot read), 2502 (not of that type), 2504
// (damaged), 2506 (unsupported variant), 2510 (too large: its header
// promises more pixels than PdfLimits::ImagePixels; refused before any of
// its data is read), 2508 (no such page), 1432 (JPEG 2000
// below 1.5). Needs a begun document.
int PDF_load_image(PDF* p, const char* imagetype, const char* filename, int len, const char* optlist);

// Places the image on the open page with its reference point at (x, y) in
// the current coordinates. Options (as composed by the engine):
//   boxsize {w h}          the fit box, lower-left at (x, y)
//   position {h v}         percentages (0 left/bottom, 50 centre, 100
//                          right/top) of the point of the object that meets the
//                          same point of the box (default {0 0})
//   fitmethod nofit|clip|meet|slice|entire  (default nofit; meet, slice and
//                          entire need a box; clip and slice clip to the box)
//   scale s | scale {sx sy}  scaling for nofit and clip (default 1)
//   dpi d | dpi {dx dy}    resolution of the image; 0 takes the file's (72
//                          when the file has none)
//   orientate north|west|south|east  turns the object 0, 90, 180, 270 degrees
//                          counter-clockwise before fitting
//   adjustpage             the page's upper-right corner is moved to the
//                          object's (page size = object when placed at 0 0)
// Throws when no page is open or the handle is not an open image.
void PDF_fit_image(PDF* p, int image, double x, double y, const char* optlist);
// Releases the handle; the image stays in the document where it was placed.
// Ignores handles that are not open.
void PDF_close_image(PDF* p, int image);

// ---------------------------------------------------------------------------
// Imported PDF pages

// Opens a PDF file for import and returns its document handle (0 or above),
// or -1 when it cannot be opened and "pdiwarning" is "false" (the default is
// "false": return -1; "true": throw). Note the argument order: file name,
// options, then `len` (0). Options:
//   password=TEXT          the owner password, or the user password when the
//                          file allows assembling (inserting, rotating and
//                          deleting pages) with it; a file that does not
//                          needs its owner password for its pages (3204,
//                          whose message says so), not for "infomode"
//   infomode=true|false    open only to read information (page count,
//                          document information); pages cannot be imported
// Errors: 3204 (needs a password, or a wrong one), 3200 (damaged, or not a
// PDF, or a page tree past PdfLimits), 1016 (cannot read; also a FIFO, a
// device or a folder, refused before anything is read). Damage that can be
// repaired is repaired quietly. Needs a begun document.
int PDF_open_pdi(PDF* p, const char* filename, const char* optlist, int len);
// The same with the arguments of the newer call: file name, `len` (0), options.
int PDF_open_pdi_document(PDF* p, const char* filename, int len, const char* optlist);

// Opens page `pagenumber` (1-based) of an imported document as a page handle,
// or -1 (with "pdiwarning" "false"). `optlist` must be empty. The page keeps
// its rotation (/Rotate taken modulo 360, so -90 and 450 turn it as 270 and
// 90 do); its crop box is what is placed, else its media box, else a Letter
// page (612 x 792) when it has neither. What its printable annotations
// other than form fields show (appearance streams: stamps, notes) is drawn
// into the page; those annotations and links are not imported. Its form
// fields come along as fields where the page becomes an output page as it
// is (placed whole, unturned, scale 1, on a blank page that grows to it, as
// the tools do; once a document): their widgets with their appearances go
// on the page, their fields into the document's form (a top-level field
// whose name a field of another source has taken is renamed "Name_2", ...;
// NeedAppearances of any source holds for the document). Placed any other
// way, what its visible fields show is drawn into the page. Errors: 3202 (no such page),
// 3206 (information-mode document), 2152 (the file's PDF version is above the
// compatibility level), 3200 (a page whose objects or content go past
// PdfLimits). The page's streams are copied as stored, read from the source
// when the document is written. Needs a begun document.
int PDF_open_pdi_page(PDF* p, int doc, int pagenumber, const char* optlist);
// Places the page like PDF_fit_image (same options; dpi does not apply).
void PDF_fit_pdi_page(PDF* p, int page, double x, double y, const char* optlist);
// Releases a page handle. Ignores handles that are not open.
void PDF_close_pdi_page(PDF* p, int page);
// Releases a document handle; when pages of it were placed, its file is
// still read until they are written (see "Files" above), and then let go.
// Ignores handles that are not open.
void PDF_close_pdi(PDF* p, int doc);

// Numeric value of an imported document: key "/Root/Pages/Count" gives the
// page count (each page listed in the page tree once, whatever /Count says). `page` must be -1, `reserved` 0. Throws on another key.
double PDF_get_pdi_value(PDF* p, const char* key, int doc, int page, int reserved);
// Text of an imported document: "/Info/Title", "/Info/Author",
// "/Info/Subject", "/Info/Keywords" (or any "/Info/Name") decoded to UTF-8;
// "" when absent. `page` must be -1, `reserved` 0. The text stays valid until
// the next call on the object.
const char* PDF_get_pdi_parameter(PDF* p, const char* key, int doc, int page, int reserved);

// Parsed source files shared by the documents of one job. A file imported
// into many documents one after another (the parts of a split, a page count
// read before the pages are placed) is then read and parsed once: each
// PDF_open_pdi of an object given the cache first looks there for the same
// file, unchanged since it was parsed (size, time, inode), opened with the
// same password. A document holds the files it opened alone and hands them
// back when it is closed or deleted (not after an error); the cache keeps the
// `files` handed back last, open, and closes and frees them when the last
// holder of the cache lets it go. Thread-safe; a parsed file is used by one document at a time.
class PdfSourceCache;
std::shared_ptr<PdfSourceCache> PDF_new_source_cache(int files);
// Lets the object's later PDF_open_pdi calls use `cache`, for every document
// of the object (nullptr: none, the default). Never throws.
void PDF_set_source_cache(PDF* p, std::shared_ptr<PdfSourceCache> cache);

// ---------------------------------------------------------------------------
// Graphics state (on the open page)

// Saves and restores the graphics state (current coordinates, colour, font).
// PDF_restore without a matching PDF_save throws.
void PDF_save(PDF* p);
void PDF_restore(PDF* p);
// Moves the origin of the current coordinates to (tx, ty).
void PDF_translate(PDF* p, double tx, double ty);
// Turns the current coordinates by `phi` degrees counter-clockwise.
void PDF_rotate(PDF* p, double phi);

// ---------------------------------------------------------------------------
// Text, fonts and links

// Loads a font into the document and returns its handle (0 or above).
// `fontname`: one of the 14 standard fonts by its PDF name ("Helvetica-Bold",
// "Times-Roman", "Courier", "Symbol", "ZapfDingbats", ...), or an installed
// TrueType, OpenType or Type 1 face by the name the font catalogue gives it
// (PdfFontCatalog.h: "DejaVu Sans", "DejaVu Sans,Bold"). `len` must be 0.
// `encoding`: "host", "winansi", "unicode", "auto" or "builtin": a standard
// font is always written in WinAnsiEncoding (Symbol and ZapfDingbats in their
// own) and never embedded. Another face that is not embedded is written the
// same way under its PostScript name, which readers without the face
// substitute, and text beyond WinAnsiEncoding is drawn from an embedded
// subset of the face; an embedded face is written as Unicode (Identity-H
// with a ToUnicode map). A Type 1 face keeps one byte a character: embedded,
// it is written in WinAnsiEncoding with its program, and text beyond that
// encoding is drawn from the same program under codes of its own (255
// glyphs a font resource, as many resources as the text needs). So every
// character the face has is shown, on any reader. Options:
//   embedding=true|false   embed the face (default false); with the
//                          parameter "autosubsetting" (default true) only
//                          the glyphs the pages use are embedded (a Type 1
//                          program stays whole where its layout is not the
//                          usual one)
//   standinfaces=true|false  for a standard font (default false): a line
//                          with characters beyond WinAnsiEncoding is drawn
//                          in the installed TrueType or OpenType face that
//                          fontconfig finds for them in the font's style,
//                          embedded, in place of "?" (for a default font
//                          standing in for a face that is not installed)
// A character that a TrueType, OpenType or Type 1 face lacks is drawn from
// the installed face that fontconfig finds for it (embedded, a subset with
// "autosubsetting"), and so is one the stand-in face lacks; a character no
// installed face has shows the face's missing-glyph box, which readers
// copy out as U+FFFD (a standard font shows "?" for it).
// Loading the same name, encoding and standinfaces again gives the same
// handle, and the first load's embedding decision holds. The font file is read once; the
// font objects are written by PDF_close. Error 2400 when the font is not
// installed, cannot be read, or its licence forbids embedding it: thrown, or
// -1 when "fontwarning" is "false" (default "true"). Needs a begun document.
int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist);
// Sets the current font and its size in points (above 0, at most 10000) for
// the following text on the open page. The font is part of the graphics
// state (PDF_save/PDF_restore) and is reset when a page begins. Throws 2104
// on a handle that is not a loaded font, 1102 on a bad size.
void PDF_setfont(PDF* p, int font, double fontsize);
// Places one line of text (UTF-8; `len` must be 0) at (x, y) in the current
// coordinates, in the current font and fill colour. The line's own box is
// its advance width (the font's widths, no kerning) by the font's height
// from descender to ascender, grown to its glyphs' outlines where they reach
// further, so a fitted line keeps its ink inside the fit box. Options:
//   boxsize {w h}, position {h v}, fitmethod nofit|clip|meet|slice|entire,
//   scale, orientate   as for PDF_fit_image; "meet" scales the line so it
//                      fills the box in one direction and stays inside it
//   underline, overline, strikeout=true|false   lines in the fill colour
//   textrendering 0..7  the PDF text rendering mode (0 fill, 1 stroke,
//                      2 fill and stroke, 3 invisible: no lines either)
// A standard font shows a character outside WinAnsiEncoding as "?"; another
// face shows a character it lacks as its missing-glyph box. An empty text
// draws nothing. Throws 2100 when no font is set on this page.
void PDF_fit_textline(PDF* p, const char* text, int len, double x, double y, const char* optlist);
// Sets the colour for the following drawing on the open page: `fstype`
// "fill", "stroke" or "fillstroke"; `colorspace` "rgb" (c1..c3), "gray" (c1)
// or "cmyk" (c1..c4), each from 0 to 1; unused values are ignored. Part of
// the graphics state. Throws 1102 on another word or a value out of range.
void PDF_setcolor(PDF* p, const char* fstype, const char* colorspace, double c1, double c2, double c3, double c4);
// Adds a link annotation to the web address `url` (UTF-8) over the rectangle
// on the open page. With the parameter "usercoordinates" "true" the corners
// are in the current coordinates and the annotation covers their bounding
// box on the page; else they are page coordinates. The address is stored
// 7-bit clean: bytes outside printable ASCII (blanks, control characters,
// UTF-8 sequences) become %XX escapes; nothing else is changed. Throws 1102
// on an empty address or a coordinate that is not finite.
void PDF_add_weblink(PDF* p, double llx, double lly, double urx, double ury, const char* url);
// Border of the links added after it, on every page until changed: `style`
// "solid" or "dashed", `width` in points (0 for none; default solid, 1).
void PDF_set_border_style(PDF* p, const char* style, double width);
// Border colour of the links added after it, each from 0 to 1 (default black).
void PDF_set_border_color(PDF* p, double red, double green, double blue);
// Dash pattern of dashed link borders: `b` points of dash and `w` points of
// gap (default 3 and 3; not both 0).
void PDF_set_border_dash(PDF* p, double b, double w);
