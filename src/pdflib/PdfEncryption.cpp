/*
 * Derives a document's key and /Encrypt dictionary from its passwords, permissions and first ID,
 * then turns the plain bytes of each object into encrypted ones. make fixes the algorithm and the
 * document key once; cipher mixes that key with an object number and hands out a separate Cipher
 * for each string or stream. A Cipher starts itself on first use, takes data through update or
 * encryptInPlace, and must end with finish, which writes the AES padding. The output length has to
 * agree with cipherLength, since space can be reserved from it before anything is encrypted.
 */
#include "pdflib/PdfEncryption_p.h"

#include "pdflib/PdfParameters_p.h"
#include "pdflib/PdfSecurity_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

// The header declares m_chain and m_block with 16 bytes, so this size must stay equal to theirs.
constexpr std::size_t kBlock = QPDFCryptoImpl::rijndael_buf_size;

// The permission value /P: the bits readers clear for what is denied,
// numbered from 1 as the PDF reference numbers them, chosen exactly as
// qpdf's writer chooses them for the same denials at each revision.
int permissionValue(unsigned denied, int R)
{
    auto isDenied = [denied](unsigned bit) { return (denied & bit) != 0; };
    std::set<int> clear{1, 2};
    if (R == 2) {
        const std::pair<unsigned, int> words[] = {{PdfParameters::NoPrint, 3},
                                                  {PdfParameters::NoModify, 4},
                                                  {PdfParameters::NoCopy, 5},
                                                  {PdfParameters::NoAnnots, 6}};
        for (const auto& [word, bit] : words)
            if (isDenied(word))
                clear.insert(bit);
    } else {
        // NoPrint appears twice because it clears both bit 3 and bit 12; the set absorbs the
        // duplicate when NoHiresPrint is denied as well.
        const std::pair<unsigned, int> words[] = {
            {PdfParameters::NoPrint, 3},  {PdfParameters::NoPrint, 12},    {PdfParameters::NoHiresPrint, 12},
            {PdfParameters::NoModify, 4}, {PdfParameters::NoCopy, 5},      {PdfParameters::NoAnnots, 6},
            {PdfParameters::NoForms, 9},  {PdfParameters::NoAssemble, 11}, {PdfParameters::NoAccessible, 10}};
        for (const auto& [word, bit] : words)
            if (isDenied(word))
                clear.insert(bit);
        // With crypt filters readers always allow accessibility.
        if (R >= 4)
            clear.erase(10);
    }
    // Bit n has the value 1 << (n - 1), and all bits not listed stay set, so the result is
    // negative. With only NoPrint denied at revision 2, bits 1, 2 and 3 give the mask 7 and the
    // value -8.
    unsigned mask = 0;
    for (const int bit : clear)
        mask |= 1u << (bit - 1);
    return static_cast<int>(~mask);
}

std::string hexString(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "<";
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index before the table
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text + ">";
}

} // namespace

PdfEncryption::~PdfEncryption() = default;

std::unique_ptr<PdfEncryption> PdfEncryption::make(const PdfParameters& parameters, const std::string& id1)
{
    // Either password alone is enough to encrypt; callers must be ready for null when both are
    // empty.
    if (parameters.userPassword.empty() && parameters.masterPassword.empty())
        return nullptr;
    std::string user;
    std::string owner;
    pdfSecurityPasswords(parameters, user, owner);
    std::unique_ptr<PdfEncryption> e(new PdfEncryption);
    const int level = parameters.compatibility;
    // Level 13 and below gives a 5-byte RC4 key, 14 a 16-byte RC4 key, 15 the same key size
    // through crypt filters, and 16 and above AES.
    e->m_V = level <= 13 ? 1 : level == 14 ? 2 : 4;
    e->m_R = level <= 13 ? 2 : level == 14 ? 3 : 4;
    e->m_aes = level >= 16;
    e->m_staticIv = parameters.deterministic;
    const int keyBytes = e->m_R == 2 ? 5 : 16;
    const int P = permissionValue(parameters.deniedPermissions, e->m_R);
    std::string O;
    std::string U;
    QPDF::compute_encryption_O_U(user.c_str(), owner.c_str(), e->m_V, e->m_R, keyBytes, P, true, id1, O, U);
    const QPDF::EncryptionData data(e->m_V, e->m_R, keyBytes, P, O, U, "", "", "", id1, true);
    // Readers derive this key again from /P, /O and the first ID, so the values used here and
    // those written to the dictionary must be the same, or the password no longer opens the
    // document.
    e->m_key = QPDF::compute_encryption_key(user, data);

    std::string& d = e->m_dictionary;
    d = "<</Filter/Standard/V " + std::to_string(e->m_V) + "/R " + std::to_string(e->m_R) + "/Length "
        + std::to_string(keyBytes * 8) + "/P " + std::to_string(P) + "/O" + hexString(O) + "/U" + hexString(U);
    // One filter, StdCF, serves both streams and strings. Its /Length counts bytes, while the
    // /Length above counts bits.
    if (e->m_V == 4)
        d += std::string("/StmF/StdCF/StrF/StdCF/CF<</StdCF<</AuthEvent/DocOpen/CFM/") + (e->m_aes ? "AESV2" : "V2")
             + "/Length 16>>>>";
    d += ">>";
    return e;
}

// With AES, 0 or 15 bytes become 32, and 16 bytes become 48.
std::uint64_t PdfEncryption::cipherLength(std::uint64_t length) const
{
    // AES: the initialisation vector, then the data padded to whole blocks
    // (a full block of padding when it already fills them).
    return m_aes ? kBlock + (length / kBlock + 1) * kBlock : length;
}

std::unique_ptr<PdfEncryption::Cipher> PdfEncryption::cipher(int number) const
{
    std::string key = QPDF::compute_data_key(m_key, number, 0, m_aes, m_V, m_R);
    return std::unique_ptr<Cipher>(new Cipher(std::move(key), m_aes, m_staticIv));
}

std::string PdfEncryption::encrypt(int number, std::string_view plain) const
{
    std::string out;
    out.reserve(std::size_t(cipherLength(plain.size())));
    const std::unique_ptr<Cipher> c = cipher(number);
    c->update(plain.data(), plain.size(), out);
    c->finish(out);
    return out;
}

std::string PdfEncryption::stringToken(int number, std::string_view plain) const
{
    return hexString(encrypt(number, plain));
}

PdfEncryption::Cipher::Cipher(std::string key, bool aes, bool staticIv)
    : m_crypto(QPDFCryptoProvider::getImpl())
    , m_key(std::move(key))
    , m_aes(aes)
    , m_staticIv(staticIv)
{
}

PdfEncryption::Cipher::~Cipher()
{
    // The provider has a cipher context to release only once begin has run.
    if (!m_started)
        return;
    if (m_aes)
        m_crypto->rijndael_finalize();
    else
        m_crypto->RC4_finalize();
}

void PdfEncryption::Cipher::begin(std::string& out)
{
    // Makes repeated calls harmless: a second start would put another vector into the output and
    // restart the chain.
    if (m_started)
        return;
    m_started = true;
    const auto* key = reinterpret_cast<const unsigned char*>(m_key.data());
    if (!m_aes) {
        m_crypto->RC4_init(key, int(m_key.size()));
        return;
    }
    if (m_staticIv) {
        // Tests only: the vector qpdf's writer takes for a static one.
        for (std::size_t i = 0; i < kBlock; ++i)
            m_chain[i] = static_cast<unsigned char>(14 * (1 + i));
    } else {
        QUtil::initializeWithRandomBytes(m_chain, kBlock);
    }
    out.append(reinterpret_cast<const char*>(m_chain), kBlock);
    m_crypto->rijndael_init(true, key, m_key.size(), true, m_chain);
}

void PdfEncryption::Cipher::update(const char* data, std::size_t size, std::string& out)
{
    begin(out);
    if (!m_aes) {
        const std::size_t at = out.size();
        out.resize(at + size);
        m_crypto->RC4_process(reinterpret_cast<const unsigned char*>(data), size,
                              reinterpret_cast<unsigned char*>(out.data() + at));
        return;
    }
    // Counts the blocks first so that out grows once, and target is taken after the resize, which
    // may move the string's storage. With 10 bytes waiting and 30 new ones, 40 / 16 gives 2
    // blocks: the first takes 6 new bytes, the second 16, and 8 wait.
    const std::size_t blocks = (m_filled + size) / kBlock;
    std::size_t at = out.size();
    out.resize(at + blocks * kBlock);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    while (m_filled + size >= kBlock) {
        const std::size_t take = kBlock - m_filled;
        std::memcpy(m_block + m_filled, data, take);
        data += take;
        size -= take;
        m_filled = 0;
        m_crypto->rijndael_process(m_block, target + at);
        at += kBlock;
    }
    std::memcpy(m_block + m_filled, data, size);
    m_filled += size;
}

std::size_t PdfEncryption::Cipher::blockSize() const
{
    return m_aes ? kBlock : 1;
}

void PdfEncryption::Cipher::encryptInPlace(unsigned char* data, std::size_t size)
{
    const InPlace piece{this, data, size};
    encryptInPlace(std::span<const InPlace>(&piece, 1));
}

void PdfEncryption::Cipher::encryptInPlace(std::span<const InPlace> pieces)
{
    std::size_t longest = 0;
    for (const InPlace& piece : pieces) {
        Cipher& c = *piece.cipher;
        if (!c.m_aes) {
            if (!c.m_started) {
                // RC4 has no vector to emit, so this string stays empty. AES cannot start here,
                // because its vector would have nowhere to go.
                std::string none;
                c.begin(none);
            }
            // A stream cipher, byte by byte: the same buffer in and out (the
            // header's null for "in place" crashes the gnutls provider).
            c.m_crypto->RC4_process(piece.data, piece.size, piece.data);
            continue;
        }
        // Checked for every AES piece before any AES block is changed.
        if (!c.m_started || c.m_filled != 0 || piece.size % kBlock != 0)
            throw std::logic_error("encryptInPlace: not at a block's start");
        longest = std::max(longest, piece.size);
    }
    // The provider chains the blocks itself (CBC). It is not promised to
    // take the same block in and out, so each goes in from a copy (two
    // moves of a register).
    unsigned char block[kBlock];
    // Pieces of 48 and 16 bytes run as one block of each, then two more of the first. Two pieces
    // sharing a cipher would mix their blocks into one chain.
    for (std::size_t at = 0; at < longest; at += kBlock) {
        for (const InPlace& piece : pieces) {
            if (!piece.cipher->m_aes || at >= piece.size)
                continue;
            std::memcpy(block, piece.data + at, kBlock);
            piece.cipher->m_crypto->rijndael_process(block, piece.data + at);
        }
    }
}

void PdfEncryption::Cipher::finish(std::string& out)
{
    // Empty data still gets its vector and a padding block, the 32 bytes cipherLength promises.
    begin(out);
    if (!m_aes)
        return;
    // Padding as PKCS #5: every added byte holds the number added.
    const auto pad = static_cast<unsigned char>(kBlock - m_filled);
    // m_filled is below 16 here, so the padding is 1 to 16 bytes: 5 waiting bytes get 11 bytes of
    // value 11, and none waiting gives a full block of 16s.
    std::memset(m_block + m_filled, pad, pad);
    const std::size_t at = out.size();
    out.resize(at + kBlock);
    m_crypto->rijndael_process(m_block, reinterpret_cast<unsigned char*>(out.data() + at));
    m_filled = 0;
}
