// The extension records' kinds, the editor frame every extension editor
// derives from, the row object of the extensions page and the three ways the
// page drives an editor (add, modify, show a stored record).
#pragma once

#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace editors {

using vocabulary::CExtDlgBase_DATA;

// One extension kind: its number, label, editor, dialog and XML element.
struct ExtKindInfo {
    int32_t kind;
    const char* label;
    const char* editorClass;
    int dialogId;
    const char* caption;
    const char* element;
};

inline constexpr std::array<ExtKindInfo, 15> kExtKinds = {{
    {1, "AIA", "CExtDlgAIA", 217, "Authority Information Access", "authorityInfoAccess"},
    {2, "AKI", "CExtDlgAKI", 219, "Authority Key Identifier", "authorityKeyIdentifier"},
    {3, "BC", "CExtDlgBC", 220, "Basic Constraints", "basicConstraints"},
    {4, "CDP", "CExtDlgCDP", 221, "CRL Disribution Points", "cRLDistributionPoints"},
    {5, "CP", "CExtDlgCP", 223, "Certificate Policies", "certificatePolicies"},
    {6, "DER", "CExtDlgDER", 225, "Rozszerzenie DER", "extension"},
    {7, "EKU", "CExtDlgEKU", 226, "Extended Key Usage", "extKeyUsage"},
    {8, "FCRL", "CExtDlgfCRL", 227, "Freshest CRL", "freshestCRL"},
    {9, "HIC", "CExtDlgHIC", 228, "Hold Instruction Code", "holdInstructionCode"},
    {10, "IDP", "CExtDlgIDP", 229, "Issuing Distribution Point", "issuingDistributionPoint"},
    {11, "KU", "CExtDlgKU", 231, "Key Usage", "keyUsage"},
    {12, "QCS", "CExtDlgQcStatement", 234, "QcStatements", "qcStatements"},
    {13, "SDA", "CExtDlgSDA", 235, "Subject Directory Attributes", "subjectDirectoryAttributes"},
    {14, "SIA", "CExtDlgSIA", 236, "Subject Information Access", "subjectInfoAccess"},
    {15, "SKI", "CExtDlgSKI", 237, "SubjectKeyIdentifier", "subjectKeyIdentifier"},
}};

// The kind's entry; null outside 1 to 15.
const ExtKindInfo* FindExtKind(int32_t kind);

// The label of the kind ("Nieznany" outside 1 to 15); for the raw kind "DER : <oid>".
QString GetLabel(const CExtDlgBase_DATA& record);
// "Brak", or the raw kind's extension name.
QString GetExtensionName(const CExtDlgBase_DATA& record);
// "Brak", or the raw kind's value.
QString GetValueText(const CExtDlgBase_DATA& record);
// The raw kind has a value; any other kind sets text to "brak" and answers false.
bool HasValue(const CExtDlgBase_DATA& record, QString& text);

// The fragment's placeholder that only the extensions page fills in.
inline constexpr char16_t kCriticalPlaceholder[] = u" critical=\"%d\"";
// "\t\t<element critical=\"%d\">" (and a line feed when children follow).
QString ExtOpenTag(const QString& element, bool childLines);
// "\t\t</element>\n" after child lines, "</element>\n" after a text body.
QString ExtCloseTag(const QString& element, bool childLines);
// "\t\t<element critical=\"%d\"/>\n" of an extension without content.
QString ExtEmptyElement(const QString& element);
// Every placeholder becomes critical="1" or critical="0".
QString ApplyCritical(QString fragment, bool critical);

// One row of the extensions page; deleting it deletes its record.
struct CExtension {
    CExtension(QString name, QString xml, int32_t id, std::unique_ptr<CExtDlgBase_DATA> record, bool valid)
        : m_strName(std::move(name)), m_strXml(std::move(xml)), m_iId(id), m_record(std::move(record)),
          m_bValid(valid) {}
    QString m_strName;
    QString m_strXml;
    int32_t m_iId;
    std::unique_ptr<CExtDlgBase_DATA> m_record;  // none for the extensions without content
    bool m_bValid;
};

// The frame of every extension editor: a modal dialog without a session
// document whose working state the data exchange fills; Load, Store, GetXml
// and CreateRecord work on the working state alone, so GetXml also serves an
// editor that was never shown.
class CExtDlgBase : public CRovDialog {
    Q_OBJECT
public:
    // className is the editor's class name ("CExtDlgAIA"); the icon is 730.
    CExtDlgBase(QWidget* parent, const QString& className);

    // Copies the record into the working state; false, nothing changed, without a record.
    virtual bool Load(const CExtDlgBase_DATA* record) = 0;
    // Writes the working state into the record; false without a record.
    virtual bool Store(CExtDlgBase_DATA* record) = 0;
    // Writes the fragment of the working state into xml (passed empty) and
    // tells whether the content is complete by the editor's rules.
    virtual bool GetXml(QString& xml) = 0;
    // The record built from the working state after OK; a list kind hands
    // its items over and keeps none.
    virtual std::unique_ptr<CExtDlgBase_DATA> CreateRecord() = 0;
    // An editor that writes its fragment from a record (the issuing
    // distribution point) answers true and overrides GetXmlOf.
    virtual bool XmlFromRecord() const { return false; }
    virtual bool GetXmlOf(QString& xml, const CExtDlgBase_DATA& /*record*/) { return GetXml(xml); }
};

// Copies a record's values into another of its class.
template <class Record>
void AssignRecord(Record& to, const Record& from)
{
    to = from;
}
// The raw kind's copy leaves its editor text behind.
inline void AssignRecord(vocabulary::CExtDlgDER_DATA& to, const vocabulary::CExtDlgDER_DATA& from)
{
    to.name = from.name;
    to.oid = from.oid;
    to.der = from.der;
    to.SetCritical(from.IsCritical());
}

// An editor whose working state is a record of its kind.
template <class Record>
class CExtDlgRecord : public CExtDlgBase {
public:
    using CExtDlgBase::CExtDlgBase;

    bool Load(const CExtDlgBase_DATA* record) override
    {
        const auto* own = dynamic_cast<const Record*>(record);
        if (!own)
            return false;
        AssignRecord(m_data, *own);
        return true;
    }
    bool Store(CExtDlgBase_DATA* record) override
    {
        auto* own = dynamic_cast<Record*>(record);
        if (!own)
            return false;
        AssignRecord(*own, m_data);
        return true;
    }
    std::unique_ptr<CExtDlgBase_DATA> CreateRecord() override
    {
        auto record = std::make_unique<Record>();
        if constexpr (std::is_same_v<Record, vocabulary::CExtDlgDER_DATA>)
        {
            AssignRecord(*record, m_data);
            record->SetCritical(false);
        } else
            std::swap(*record, m_data);
        return record;
    }
    Record& Data() { return m_data; }
    const Record& Data() const { return m_data; }

protected:
    Record m_data;
};

// What an editor produced for a row: the fragment, its valid flag and the record.
struct ExtEditResult {
    QString xml;
    bool valid = false;
    std::unique_ptr<CExtDlgBase_DATA> record;
};

// Add: runs the editor; on OK the fragment and a new record, otherwise nothing.
std::optional<ExtEditResult> RunExtAdd(CExtDlgBase& editor);
// Modify: loads the row's record, runs the editor; on OK stores into the
// record and replaces the row's fragment and valid flag. False when the row is unchanged.
bool RunExtModify(CExtDlgBase& editor, CExtension& row);
// Show a stored profile: a copy of the reader's record, the editor's
// fragment and valid flag without showing the editor.
ExtEditResult RunExtShow(CExtDlgBase& editor, const CExtDlgBase_DATA& stored);

// The editors by extension name (as in the name tables: "keyUsage", ...,
// "DER"); a name without an editor gives null.
using ExtEditorFactory = std::function<std::unique_ptr<CExtDlgBase>(QWidget* parent)>;
void RegisterExtEditor(const QString& name, ExtEditorFactory factory);
std::unique_ptr<CExtDlgBase> CreateExtEditor(const QString& name, QWidget* parent);
bool HasExtEditor(const QString& name);

} // namespace editors
