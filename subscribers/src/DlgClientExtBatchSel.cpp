/*
 * Asks for a client profile and one of that profile's search keys, and keeps both in m_data when
 * accepted. The constructor restores a remembered choice from the registry, FillDialog loads the
 * profiles, and FillKeys replaces the key list to suit the selected profile. The keys depend on
 * the profile, so they are fetched again when the user picks another one. OnOK refuses to close
 * until both combos have a selection.
 */
#include "subscribers/DlgClientExtBatchSel.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_DlgClientExtBatchSel.h"

CDlgClientExtBatchSel::CDlgClientExtBatchSel(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgClientExtBatchSel")),
      m_ui(std::make_unique<Ui::DlgClientExtBatchSel>())
{
    m_ui->setupUi(this);
    SetIconId(733);
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CDlgClientExtBatchSel"));
    // -1 means no choice: the unsigned default 0xFFFFFFFF becomes -1 when cast to int.
    m_data.m_iCbxProfile = static_cast<int>(reg.ReadDword(u"", u"m_iCbxProfile", static_cast<uint32_t>(-1)));
    m_data.m_iCbxKey = static_cast<int>(reg.ReadDword(u"", u"m_iCbxKey", static_cast<uint32_t>(-1)));
    m_data.m_strCbxKey = reg.ReadString(u"", u"m_strCbxKey", QString());
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CDlgClientExtBatchSel::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgClientExtBatchSel::reject);
    connect(m_ui->profileCombo, &QComboBox::activated, this, [this] {
        FillKeys();
        SetModified();
    });
}

CDlgClientExtBatchSel::~CDlgClientExtBatchSel() = default;

void CDlgClientExtBatchSel::FillDialog()
{
    GetToolTip().AddToolsById();
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int count = 0;
    m_ui->profileCombo->clear();
    if (brix_AccountClientProfileList(h.connection, h.userContext, h.sessionContext, GetDoc()->GetOperID(), 1,
                                      reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0) {
        FillComboList(m_ui->profileCombo, ListTextView(text), count, false, m_data.m_iCbxProfile);
        // Sorting moves rows, so the remembered profile is looked up again by its id; an id that
        // is not listed gives -1 and no selection.
        m_ui->profileCombo->model()->sort(0);
        m_ui->profileCombo->setCurrentIndex(m_ui->profileCombo->findData(m_data.m_iCbxProfile));
    }
    // Selecting in code does not emit activated, so the keys must be loaded here explicitly.
    FillKeys();
    if (!m_data.m_strCbxKey.isEmpty())
        m_ui->keyCombo->setCurrentIndex(m_ui->keyCombo->findText(m_data.m_strCbxKey, Qt::MatchStartsWith));
}

void CDlgClientExtBatchSel::FillKeys()
{
    m_ui->keyCombo->clear();
    const int index = m_ui->profileCombo->currentIndex();
    // Overwrites the remembered profile too, with -1 when nothing is selected, and the key query
    // below uses that value.
    m_data.m_iCbxProfile = index < 0 ? -1 : m_ui->profileCombo->itemData(index).toInt();
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    if (brix_GetClientSearchAttrs(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                  GetDoc()->GetRaID(), m_data.m_iCbxProfile,
                                  reinterpret_cast<char16_t**>(text.GetDataRef())) != 0)
        return;
    QStringList keys;
    // U+001F separates the keys and empty pieces are dropped, so A, separator, B, separator yields
    // two keys.
    for (QStringView key : ListTextView(text).split(u'\x1F', Qt::SkipEmptyParts))
        keys << key.toString();
    keys.sort(Qt::CaseInsensitive);
    m_ui->keyCombo->addItems(keys);
    // Qt selects the first item added to an empty combo; this undoes it, so that a key has to be
    // picked.
    m_ui->keyCombo->setCurrentIndex(-1);
}

void CDlgClientExtBatchSel::OnOK()
{
    const bool messages = GetShowValidationMessages();
    if (m_ui->profileCombo->currentIndex() < 0) {
        if (messages)
            AfxMessageBox(IDS_EXT_BATCH_NO_PROFILE, MB_OK | MB_ICONERROR);
        m_ui->profileCombo->setFocus();
        return;
    }
    m_data.m_iCbxProfile = m_ui->profileCombo->currentData().toInt();
    if (m_ui->keyCombo->currentIndex() < 0) {
        if (messages)
            AfxMessageBox(IDS_EXT_BATCH_NO_KEY, MB_OK | MB_ICONERROR);
        m_ui->keyCombo->setFocus();
        return;
    }
    m_data.m_iCbxKey = 0;
    m_data.m_strCbxKey = m_ui->keyCombo->currentText();
    done(QDialog::Accepted);
}
