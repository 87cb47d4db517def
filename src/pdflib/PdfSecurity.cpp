/*
 * Turns the passwords and denied permissions of the parameters into encryption settings on a qpdf
 * writer. pdfCheckSecurity has to run first: it rejects a password with no PDFDocEncoding form,
 * while pdfSecurityPasswords later converts the same texts and ignores whether that worked.
 * pdfApplySecurity then picks the encryption revision from the compatibility level and hands over
 * the converted passwords.
 */
#include "pdflib/PdfSecurity_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfParameters_p.h"

#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

namespace {

void checkPassword(const std::string& password, const char* which)
{
    std::string encoded;
    if (!pdfDocEncodedPassword(password, encoded))
        pdfFail(PdfErrPasswordEncoding, PdfLibError::Category::Password,
                std::string("The ") + which
                    + " holds characters that a PDF password cannot hold (only PDFDocEncoding: Latin letters, "
                      "digits and common signs); please choose another password");
}

} // namespace

// qpdf puts '?' in place of each character it cannot convert and returns false, so `encoded` is
// filled either way and only the result tells whether it stands for the password given.
bool pdfDocEncodedPassword(const std::string& utf8, std::string& encoded)
{
    return QUtil::utf8_to_pdf_doc(utf8, encoded, '?');
}

// The conversion results are ignored here. A password that has not passed pdfCheckSecurity would
// silently become one with question marks in it.
void pdfSecurityPasswords(const PdfParameters& parameters, std::string& user, std::string& owner)
{
    pdfDocEncodedPassword(parameters.userPassword, user);
    pdfDocEncodedPassword(parameters.masterPassword, owner);
    // With user password "abc" and no master password, both come out as "abc"; with only a master
    // password, `user` stays empty and the file opens without asking.
    if (owner.empty())
        owner = user;
}

void pdfCheckSecurity(const PdfParameters& parameters)
{
    checkPassword(parameters.userPassword, "user password");
    checkPassword(parameters.masterPassword, "master password");
    // Without a master password the owner password would equal the user's, and whoever opens the
    // file as owner is not bound by the permissions.
    if (parameters.deniedPermissions != 0 && parameters.masterPassword.empty())
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Permissions need a master password");
}

void pdfApplySecurity(QPDFWriter& writer, const PdfParameters& parameters)
{
    if (parameters.userPassword.empty() && parameters.masterPassword.empty())
        return;
    std::string user;
    std::string owner;
    pdfSecurityPasswords(parameters, user, owner);
    const unsigned denied = parameters.deniedPermissions;
    // The parameters hold what is denied, qpdf asks what is allowed: a set bit becomes false, and
    // a mask of 0 allows everything.
    auto allowed = [denied](unsigned bit) { return (denied & bit) == 0; };
    // R2 has only four permissions, so the other bits have no effect at this level.
    if (parameters.compatibility <= 13) {
        writer.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), allowed(PdfParameters::NoPrint),
                                                 allowed(PdfParameters::NoModify), allowed(PdfParameters::NoCopy),
                                                 allowed(PdfParameters::NoAnnots));
        return;
    }
    // NoPrint wins when both print bits are set; NoHiresPrint alone still leaves low-resolution
    // printing.
    const qpdf_r3_print_e print = !allowed(PdfParameters::NoPrint)        ? qpdf_r3p_none
                                  : !allowed(PdfParameters::NoHiresPrint) ? qpdf_r3p_low
                                                                          : qpdf_r3p_full;
    const bool accessibility = allowed(PdfParameters::NoAccessible);
    const bool extract = allowed(PdfParameters::NoCopy);
    const bool assemble = allowed(PdfParameters::NoAssemble);
    const bool annotate = allowed(PdfParameters::NoAnnots);
    const bool forms = allowed(PdfParameters::NoForms);
    const bool modify = allowed(PdfParameters::NoModify);
    if (parameters.compatibility == 14) {
        writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble,
                                                 annotate, forms, modify, print);
        return;
    }
    // Level 15 gives R4 with RC4, level 16 and above R4 with AES. The `true` before it has the
    // metadata encrypted too.
    const bool aes = parameters.compatibility >= 16;
    writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate,
                                             forms, modify, print, true, aes);
}
