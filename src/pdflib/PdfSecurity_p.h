#pragma once

// Passwords and permissions of the output document.

#include <string>

class QPDFWriter;
struct PdfParameters;

// Checks the passwords and permissions of `parameters` before the document
// begins: each password must be representable in PDFDocEncoding (error 1108,
// naming which password) and permissions need a master password.
void pdfCheckSecurity(const PdfParameters& parameters);

// Sets the encryption of a document written whole by qpdf's writer (fast
// web view) that the compatibility level implies when a password is given: 1.3 RC4 40-bit (R2), 1.4 RC4 128-bit (R3), 1.5 RC4 128-bit with
// crypt filters (R4), 1.6 AES 128-bit (R4). Nothing without a password.
void pdfApplySecurity(QPDFWriter& writer, const PdfParameters& parameters);

// The user and owner passwords of `parameters` as PDFDocEncoding; the owner
// password is the user's when none is given.
void pdfSecurityPasswords(const PdfParameters& parameters, std::string& user, std::string& owner);

// A UTF-8 password as PDFDocEncoding bytes; false when it cannot be.
bool pdfDocEncodedPassword(const std::string& utf8, std::string& encoded);
