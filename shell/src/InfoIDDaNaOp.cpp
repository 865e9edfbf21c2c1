/*
 * Shows the id, creation time, name and description of one type record in a dialog. FillDialog
 * calls the LoadInfo of the derived class, which fetches the record and hands it to SetTexts; the
 * strings kept there are then put into the widgets. Two of the derived classes share LoadByCall,
 * the third reads through a CUlvX509ProfType object.
 */
#include "shell/InfoIDDaNaOp.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "ui_InfoIDDaNaOp.h"

#include <functional>

namespace shell {
namespace {

// A null pointer becomes an empty string, so a record without a description shows an empty field.
QString Wide(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// A type record read by one call with the created time, name and description.
using TypeCall = int (*)(brixapi_t*, uint32_t, uint32_t, int, int64_t*, char16_t**, char16_t**);

}  // namespace

CInfoIDDaNaOp::CInfoIDDaNaOp(int objectId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QString()), m_ui(std::make_unique<Ui::InfoIDDaNaOp>()), m_objectId(objectId)
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CInfoIDDaNaOp::~CInfoIDDaNaOp() = default;

void CInfoIDDaNaOp::FillDialog()
{
    GetToolTip().AddToolsById();
    // Stopping here keeps members that no load has filled out of the widgets; a message, where
    // there is one, comes from LoadInfo.
    if (!LoadInfo(m_objectId))
        return;
    m_ui->idEdit->setText(m_id);
    m_ui->createdEdit->setText(m_created);
    m_ui->nameEdit->setText(m_name);
    m_ui->descriptionEdit->setPlainText(m_description);
}

// Wide copies the texts, so the caller's buffers may go as soon as this returns. The id comes from
// m_objectId, the same value FillDialog gives to LoadInfo.
void CInfoIDDaNaOp::SetTexts(int64_t created, const char16_t* name, const char16_t* description)
{
    m_id = QString::number(m_objectId);
    m_created.clear();
    FormatDateTime(created, m_created, QString());
    m_name = Wide(name);
    m_description = Wide(description);
}

namespace {

// Returns false without a document or on a non-zero result code. On success take runs before the
// return, while the two buffers that hold the texts still exist, so it must copy what it wants to
// keep.
bool LoadByCall(CRovDoc* doc, TypeCall call, int id,
                const std::function<void(int64_t, const char16_t*, const char16_t*)>& take)
{
    if (!doc)
        return false;
    const BrixHandles h = doc->GetHandles();
    CDynBuff name, description;
    // Reaches take as -1 if a successful call writes no time.
    int64_t created = -1;
    if (call(h.connection, h.userContext, h.sessionContext, id, &created,
             reinterpret_cast<char16_t**>(name.GetDataRef()),
             reinterpret_cast<char16_t**>(description.GetDataRef())) != 0)
        return false;
    take(created, name.GetString(), description.GetString());
    return true;
}

}  // namespace

bool CInfoCaType::LoadInfo(int objectId)
{
    // Set before the load, so the title is right even when the load fails.
    setWindowTitle(GetResString(IDS_INFO_CA_TYPE_TITLE));
    if (LoadByCall(GetDoc(), &brix_GetCaTypeByID, objectId,
                   [this](int64_t c, const char16_t* n, const char16_t* d) { SetTexts(c, n, d); }))
        return true;
    AfxMessageBox(IDS_INFO_CA_TYPE_FAILED, MB_OK | MB_ICONERROR);
    return false;
}

bool CInfoVSpaceDataType::LoadInfo(int objectId)
{
    setWindowTitle(GetResString(IDS_INFO_VSPACE_DATA_TYPE_TITLE));
    if (LoadByCall(GetDoc(), &brix_GetVSpaceDataTypeByID, objectId,
                   [this](int64_t c, const char16_t* n, const char16_t* d) { SetTexts(c, n, d); }))
        return true;
    AfxMessageBox(IDS_INFO_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    return false;
}

bool CInfoX509ProfType::LoadInfo(int objectId)
{
    setWindowTitle(GetResString(IDS_INFO_X509_PROF_TYPE_TITLE));
    if (!GetDoc())
        return false;
    const BrixHandles h = GetDoc()->GetHandles();
    CUlvX509ProfType type(h.connection, h.userContext, h.sessionContext);
    type.Load(objectId);
    if (type.GetResult() != 0)
        return false;
    // Has to happen while type is still in scope, as its texts are handed over as plain pointers.
    SetTexts(type.GetCreated(), type.GetName(), type.GetDescription());
    return true;
}

}  // namespace shell
