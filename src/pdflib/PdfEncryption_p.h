#pragma once

// Encryption of an output document that is written as it goes: the keys
// and the /Encrypt dictionary of the standard security handler, computed by
// qpdf's routines, and the ciphers of qpdf's crypto provider (RC4, or AES
// 128-bit in CBC mode with a random initialisation vector) for the strings
// and streams of each object, keyed by its object number. The values are
// those qpdf's own writer gives the same parameters (see pdfApplySecurity).
//
// Not thread-safe; the ciphers it hands out may each be used on any one
// thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class QPDFCryptoImpl;
struct PdfParameters;

class PdfEncryption
{
public:
    // The encryption `parameters` ask for (their compatibility level,
    // passwords and permissions; pdfCheckSecurity has passed them) for a
    // document whose first /ID string is `id1`; null without a password.
    static std::unique_ptr<PdfEncryption> make(const PdfParameters& parameters, const std::string& id1);
    ~PdfEncryption();
    PdfEncryption(const PdfEncryption&) = delete;
    PdfEncryption& operator=(const PdfEncryption&) = delete;

    // The /Encrypt dictionary as written (itself never encrypted).
    const std::string& dictionary() const { return m_dictionary; }
    // Bytes that `length` bytes take once encrypted.
    std::uint64_t cipherLength(std::uint64_t length) const;

    // Encrypts one string or stream of an object, in pieces of any size.
    class Cipher
    {
    public:
        ~Cipher();
        Cipher(const Cipher&) = delete;
        Cipher& operator=(const Cipher&) = delete;
        // Starts the cipher, appending what comes before the data (AES's
        // initialisation vector, made here); update and finish start it
        // when this was not called.
        void begin(std::string& out);
        // Encrypts `size` bytes at `data` and appends them to `out`; with
        // AES the initialisation vector comes first, and bytes that do not
        // fill a block wait for the next call.
        void update(const char* data, std::size_t size, std::string& out);
        // Encrypts the `size` bytes at `data` where they are, for large
        // copies: no buffer of its own, no copy. With AES, call begin first;
        // `size` is whole blocks and no bytes of update may be waiting.
        void encryptInPlace(unsigned char* data, std::size_t size);
        // Bytes of one cipher for encryptInPlace.
        struct InPlace {
            Cipher* cipher;
            unsigned char* data;
            std::size_t size;
        };
        // encryptInPlace for each of `pieces`, each with its own cipher,
        // their blocks in turn: one chain's blocks wait for each other in
        // the processor, another chain's do not, so two or three chains
        // take little longer than one.
        static void encryptInPlace(std::span<const InPlace> pieces);
        // What encryptInPlace takes whole: AES's block, 1 for RC4.
        std::size_t blockSize() const;
        // Appends the rest (AES: the last block with its padding).
        void finish(std::string& out);

    private:
        friend class PdfEncryption;
        Cipher(std::string key, bool aes, bool staticIv);

        std::shared_ptr<QPDFCryptoImpl> m_crypto;
        std::string m_key;
        bool m_aes = false;
        bool m_staticIv = false;
        bool m_started = false;
        unsigned char m_chain[16] = {}; // the initialisation vector, then the last block
        unsigned char m_block[16] = {};
        std::size_t m_filled = 0; // bytes waiting in m_block
    };
    // A cipher for the strings or streams of object `number` (generation 0).
    std::unique_ptr<Cipher> cipher(int number) const;
    // `plain`, a string or stream of object `number`, encrypted whole.
    std::string encrypt(int number, std::string_view plain) const;
    // A string of object `number` as written: encrypted, in hexadecimal
    // ("<...>").
    std::string stringToken(int number, std::string_view plain) const;

private:
    PdfEncryption() = default;

    int m_V = 0;
    int m_R = 0;
    bool m_aes = false;
    bool m_staticIv = false;
    std::string m_key; // the document's key
    std::string m_dictionary;
};
