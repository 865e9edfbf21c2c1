/*
 * Connects extension records with their editors and their XML. Factories are registered under a
 * name and create an editor on request; the three Run functions then add, change or just render a
 * record with it. Element fragments carry a placeholder for the critical attribute, which
 * ApplyCritical replaces with 1 or 0. The label and value lookups treat raw DER records apart from
 * the other kinds.
 */
#include "editors/ExtDlgBase.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace editors {

using vocabulary::CExtDlgDER_DATA;

const ExtKindInfo* FindExtKind(int32_t kind)
{
    // Kinds count from 1 and the table from 0, so kind 1 is entry 0 and kind 0 is out of range.
    // The table must stay in kind order.
    if (kind < 1 || kind > int32_t(kExtKinds.size()))
        return nullptr;
    return &kExtKinds[size_t(kind - 1)];
}

namespace {

const CExtDlgDER_DATA* AsRaw(const CExtDlgBase_DATA& record)
{
    return record.GetKind() == vocabulary::ExtDER ? dynamic_cast<const CExtDlgDER_DATA*>(&record) : nullptr;
}

} // namespace

QString GetLabel(const CExtDlgBase_DATA& record)
{
    if (const auto* raw = AsRaw(record))
        return QStringLiteral("%1 : %2").arg(QStringLiteral("DER"), raw->oid);
    const ExtKindInfo* info = FindExtKind(record.GetKind());
    return info ? QString::fromLatin1(info->label) : GetResString(IDS_EXT_KIND_UNKNOWN);
}

QString GetExtensionName(const CExtDlgBase_DATA& record)
{
    const auto* raw = AsRaw(record);
    return raw ? raw->name : GetResString(IDS_NONE_CAPITAL);
}

QString GetValueText(const CExtDlgBase_DATA& record)
{
    const auto* raw = AsRaw(record);
    return raw ? raw->der : GetResString(IDS_NONE_CAPITAL);
}

bool HasValue(const CExtDlgBase_DATA& record, QString& text)
{
    // The text is written only when the result is false; for a raw record the caller's string
    // stays as it was.
    if (AsRaw(record))
        return true;
    text = GetResString(IDS_NONE);
    return false;
}

QString ExtOpenTag(const QString& element, bool childLines)
{
    return u"\t\t<"_s + element + QString::fromUtf16(kCriticalPlaceholder) + (childLines ? u">\n"_s : u">"_s);
}

QString ExtCloseTag(const QString& element, bool childLines)
{
    // Pass the same childLines as to ExtOpenTag: with true the closing tag stands on its own
    // indented line, with false it follows the value directly.
    return (childLines ? u"\t\t</"_s : u"</"_s) + element + u">\n"_s;
}

QString ExtEmptyElement(const QString& element)
{
    return u"\t\t<"_s + element + QString::fromUtf16(kCriticalPlaceholder) + u"/>\n"_s;
}

QString ApplyCritical(QString fragment, bool critical)
{
    return fragment.replace(QString::fromUtf16(kCriticalPlaceholder),
                            critical ? u" critical=\"1\""_s : u" critical=\"0\""_s);
}

CExtDlgBase::CExtDlgBase(QWidget* parent, const QString& className) : CRovDialog(nullptr, parent, className)
{
    SetIconId(730);
}

std::optional<ExtEditResult> RunExtAdd(CExtDlgBase& editor)
{
    if (editor.DoModal() != IDOK)
        return std::nullopt;
    ExtEditResult result;
    if (editor.XmlFromRecord()) {
        // XML is generated from the record here, so the record has to exist first. The other
        // branch takes the XML from the editor itself. Either way a result is returned even if
        // valid is false.
        result.record = editor.CreateRecord();
        result.valid = editor.GetXmlOf(result.xml, *result.record);
    } else {
        result.valid = editor.GetXml(result.xml);
        result.record = editor.CreateRecord();
    }
    return result;
}

bool RunExtModify(CExtDlgBase& editor, CExtension& row)
{
    if (!row.m_record || !editor.Load(row.m_record.get()) || editor.DoModal() != IDOK)
        return false;
    // Store must precede the XML, because GetXmlOf reads the stored record.
    editor.Store(row.m_record.get());
    QString xml;
    row.m_bValid = editor.XmlFromRecord() ? editor.GetXmlOf(xml, *row.m_record) : editor.GetXml(xml);
    row.m_strXml = xml;
    return true;
}

ExtEditResult RunExtShow(CExtDlgBase& editor, const CExtDlgBase_DATA& stored)
{
    ExtEditResult result;
    // The editor loads a clone, not the stored record, and the dialog is never opened.
    result.record = stored.Clone();
    editor.Load(result.record.get());
    result.valid = editor.XmlFromRecord() ? editor.GetXmlOf(result.xml, *result.record) : editor.GetXml(result.xml);
    return result;
}

namespace {

std::map<QString, ExtEditorFactory>& Editors()
{
    static std::map<QString, ExtEditorFactory> editors;
    return editors;
}

} // namespace

void RegisterExtEditor(const QString& name, ExtEditorFactory factory)
{
    Editors()[name] = std::move(factory);
}

std::unique_ptr<CExtDlgBase> CreateExtEditor(const QString& name, QWidget* parent)
{
    const auto it = Editors().find(name);
    // An unknown name gives a null pointer, which the caller has to test for.
    return it == Editors().end() ? nullptr : it->second(parent);
}

bool HasExtEditor(const QString& name)
{
    return Editors().count(name) != 0;
}

} // namespace editors
