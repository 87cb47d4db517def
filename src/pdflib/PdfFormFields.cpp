/*
 * Carries form fields from source pages into one interactive form for the output. addWidgets()
 * copies a page's widgets, climbs from each to its top-level field and lists that field once per
 * source. The SourceState remembers what was listed, so all pages of one source must share the
 * same one. documentClosing() joins the collected fields, fonts and defaults into /AcroForm.
 */
#include "pdflib/PdfFormFields_p.h"

#include "pdflib/PdfObjectCopier_p.h"

#include <qpdf/QPDF.hh>

namespace {

// Parents followed up from a widget: real forms nest a few levels.
constexpr int kFieldDepth = 64;

// The top-level field that `widget` belongs to: itself when it is a field
// of its own (a widget merged with its field), else its highest parent.
// Uninitialised for a widget of no field.
QPDFObjectHandle topField(QPDFObjectHandle widget)
{
    QPDFObjectHandle field = widget;
    std::set<QPDFObjGen> seen{widget.getObjGen()};
    for (int depth = 0; depth < kFieldDepth; ++depth) {
        QPDFObjectHandle parent = field.getKey("/Parent");
        // The set of visited objects ends a /Parent chain that loops back on itself; the depth
        // limit bounds a very long one.
        if (!parent.isDictionary() || !parent.isIndirect() || !seen.insert(parent.getObjGen()).second)
            break;
        field = parent;
    }
    // Nothing was climbed and the widget has neither name nor field type, so it is a plain
    // annotation without a field.
    if (field.getObjGen() == widget.getObjGen() && !widget.hasKey("/T") && !widget.hasKey("/FT"))
        return {};
    // A direct object has no object number of its own, and addWidgets() tells fields apart by that
    // number.
    return field.isIndirect() ? field : QPDFObjectHandle();
}

} // namespace

PdfFormFields::PdfFormFields(PdfDocument& document)
    : m_document(document)
    , m_fields(QPDFObjectHandle::newArray())
    , m_fonts(QPDFObjectHandle::newDictionary())
{
}

void PdfFormFields::addWidgets(PdfObjectCopier& copier, QPDF& source, const std::vector<QPDFObjectHandle>& widgets,
                               QPDFObjectHandle target, SourceState& state)
{
    if (widgets.empty())
        return;
    // Settings are taken only from a source that brings at least one widget, and once however many
    // of its pages follow.
    if (!state.settingsTaken) {
        state.settingsTaken = true;
        takeSettings(copier, source);
    }
    QPDFObjectHandle annotations = target.getKey("/Annots");
    if (!annotations.isArray()) {
        annotations = QPDFObjectHandle::newArray();
        target.replaceKey("/Annots", annotations);
    }
    for (const QPDFObjectHandle& widget : widgets) {
        QPDFObjectHandle copy = copier.copy(widget);
        if (!copy.isIndirect())
            copy = m_document.output().makeIndirectObject(copy);
        // A widget written with another page of its field stays as it was.
        if (!m_document.isWritten(copy))
            copy.replaceKey("/P", target);
        annotations.appendItem(copy);
        // The climb uses the source widget, not the copy, because state.fields holds object
        // numbers of the source. A field with three widgets passes the insert once and is listed
        // once.
        QPDFObjectHandle field = topField(widget);
        if (field.isInitialized() && state.fields.insert(field.getObjGen()).second)
            addField(copier.copy(field));
    }
}

void PdfFormFields::takeSettings(PdfObjectCopier& copier, QPDF& source)
{
    QPDFObjectHandle form = source.getRoot().getKey("/AcroForm");
    if (!form.isDictionary())
        return;
    QPDFObjectHandle need = form.getKey("/NeedAppearances");
    // One source asking for it is enough; a later source without the flag does not clear it.
    m_needAppearances = m_needAppearances || (need.isBool() && need.getBoolValue());
    if (!m_defaultAppearance.isInitialized() && form.getKey("/DA").isString())
        m_defaultAppearance = form.getKey("/DA").shallowCopy();
    QPDFObjectHandle resources = form.getKey("/DR");
    QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    if (!fonts.isDictionary())
        return;
    for (auto& [name, font] : fonts.getDictAsMap()) {
        // The first source to use a resource name keeps it: a second source's font under the same
        // name is not copied.
        if (m_fonts.hasKey(name) || !font.isDictionary())
            continue;
        QPDFObjectHandle copy = copier.copy(font);
        // Written now, while its source is read: the form is written last.
        if (copy.isIndirect())
            m_document.writeNow(copy);
        m_fonts.replaceKey(name, copy);
    }
}

void PdfFormFields::addField(QPDFObjectHandle field)
{
    // Listed before the name is looked at, so a field without /T still joins the form. The rename
    // below reaches the listed entry, since both handles refer to one object.
    m_fields.appendItem(field);
    QPDFObjectHandle title = field.getKey("/T");
    if (!title.isString())
        return;
    const std::string name = title.getUTF8Value();
    std::string unique = name;
    // The insert both tests and reserves the name. With "Name" and "Name_2" taken, a further
    // "Name" tries both and settles on "Name_3".
    for (int n = 2; !m_names.insert(unique).second; ++n)
        unique = name + "_" + std::to_string(n);
    if (unique != name)
        field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique));
}

void PdfFormFields::documentClosing()
{
    // Without a listed field the output gets no /AcroForm, even if settings were taken from a
    // source.
    if (m_fields.getArrayNItems() == 0)
        return;
    QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
    form.replaceKey("/Fields", m_fields);
    if (m_needAppearances)
        form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
    if (m_defaultAppearance.isInitialized())
        form.replaceKey("/DA", m_defaultAppearance);
    if (!m_fonts.getKeys().empty()) {
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", m_fonts);
        form.replaceKey("/DR", resources);
    }
    m_document.output().getRoot().replaceKey("/AcroForm", form);
}
