#pragma once

// The parameters of a library object (PDF_set_parameter, PDF_set_value):
// document-wide settings and the settings of the pages still to be begun.

#include <array>
#include <string>

struct PdfParameters {
    // Compatibility as ten times the version: 13, 14, 15 or 16.
    int compatibility = 16;
    std::string userPassword; // UTF-8, checked when the document begins
    std::string masterPassword;
    // Permission words given ("noprint" ...), as bits of PermissionBit.
    unsigned deniedPermissions = 0;
    enum PermissionBit : unsigned {
        NoPrint = 1,
        NoModify = 2,
        NoCopy = 4,
        NoAnnots = 8,
        NoAssemble = 16,
        NoAccessible = 32,
        NoForms = 64,
        NoHiresPrint = 128,
    };

    bool imageWarning = true;
    bool pdiWarning = false;
    bool fontWarning = true;

    std::string base;
    bool hideToolbar = false;
    bool hideMenubar = false;
    bool hideWindowUI = false;
    bool displayDocTitle = false;
    std::string openActionFit; // "" none, else "fitwidth" ...
    std::string openMode; // "" none, else "none", "bookmarks" ...

    // Pages begun from now on.
    std::string transition; // "" none, else "blinds" ...
    double duration = 0;
    std::array<double, 4> cropBox{0, 0, 0, 0};

    bool userCoordinates = false;
    bool autoSubsetting = true;
    bool deterministic = false;

    // Sets a text parameter; throws PdfLibError (PdfErrParameter) on an
    // unknown key or a bad value and then changes nothing.
    void set(std::string_view key, std::string_view value);
    // Sets a numeric parameter (PDF_set_value); throws likewise.
    void setValue(std::string_view key, double value);
    // Compatibility as text ("1.6").
    std::string compatibilityText() const;
};
