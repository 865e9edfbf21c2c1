/*
 * Registers a token request for one subscriber. FillDialog lists the token policies of the profile
 * and builds a grid of the subscriber's attributes, OnFocusChanged previews the picture or file of
 * the focused row, and OnOK turns the grid into a TokenRequestValues and sends it to the server.
 * The grid ties the steps together: each attribute row carries a pointer to its SubscriberAttr,
 * and picture and file rows also have a custom item holding the content. m_items, filled while the
 * grid is built, decides which rows are collected.
 */
#include "requests/DlgRequestClient.h"

#include "ui_DlgRequestClient.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/ListFillers.h"
#include "gui/PropertyGridItems.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/AttrValueGrid.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"


namespace requests {

namespace {

constexpr int kClientIconId = 736;
constexpr int kPicture = 9, kBinaryFile = 10;
// These columns map to the five binary slots of a request by subtracting the first: column 101 is
// slot 0 and column 105 is slot 4. brix_AddTokenRequest takes exactly these five, so widening the
// range means changing that call too.
constexpr int kFirstBinaryKey = 101, kLastBinaryKey = 105;
constexpr int kStatusNew = 201;

// Makes a deep copy, so the bytes stay valid after the grid item that held them is gone. An empty
// buffer gives an empty array, which OnOK sends as a null pointer.
QByteArray Bytes(const CDynBuff& buffer)
{
    return buffer.GetSize() > 0 ? QByteArray(buffer.GetCharData(), buffer.GetSize()) : QByteArray();
}

} // namespace

// Sorts the rows into one text and five binary slots. A picture or file row whose column is
// outside the binary range adds nothing, since neither type falls in the text range of 1 to 8. If
// a file cannot be read, collecting stops with unread set and the values incomplete, so the caller
// has to test unread before using the rest.
TokenRequestValues CollectRequestValues(const CPropertyGridModel& grid, const std::vector<int32_t>& items)
{
    TokenRequestValues values;
    for (const int32_t item : items) {
        // The cast is unchecked: an item value in this grid has to be a SubscriberAttr or null.
        // Rows with null are skipped.
        const auto* attr = static_cast<const remote::SubscriberAttr*>(grid.GetItemValue(item));
        if (!attr)
            continue;
        const bool binaryKey = attr->column >= kFirstBinaryKey && attr->column <= kLastBinaryKey;
        if (attr->dataType == kPicture && binaryKey) {
            if (const auto* picture = dynamic_cast<const CPictItem*>(grid.GetCustomItem(item)))
                values.binaries[size_t(attr->column - kFirstBinaryKey)] = Bytes(picture->m_content);
        } else if (attr->dataType == kBinaryFile && binaryKey) {
            if (const auto* file = dynamic_cast<const CBinaryItem*>(grid.GetCustomItem(item))) {
                QString why;
                // An empty optional means the read failed, with the cause in why. That differs
                // from an empty array, which is a valid value and leaves the slot empty.
                std::optional<QByteArray> data = file->Value(&why);
                if (!data) {
                    values.unread = subscribers::AttrFailure{item, why};
                    return values;
                }
                values.binaries[size_t(attr->column - kFirstBinaryKey)] = std::move(*data);
            }
        } else if (attr->dataType >= 1 && attr->dataType <= 8) {
            QString text;
            // Each attribute becomes its column number, the unit separator 0x1F, its text and the
            // record separator 0x1E. Column 12 with the text "blue" gives "12", 0x1F, "blue",
            // 0x1E, and the records follow one another in grid order.
            if (grid.GetItemText(item, text))
                values.text += QStringLiteral("%1%2%3%4").arg(attr->column).arg(QChar(0x1F)).arg(text).arg(QChar(0x1E));
        }
    }
    return values;
}

CDlgRequestClient::CDlgRequestClient(int32_t subscriberId, int32_t profileId, int32_t requestKind, CRovDoc* doc,
                                     QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgRequestClient")), m_ui(std::make_unique<Ui::DlgRequestClient>()),
      m_subscriberId(subscriberId), m_profileId(profileId), m_requestKind(requestKind)
{
    m_ui->setupUi(this);
    SetIconId(kClientIconId);
    connect(m_ui->valueGrid, &CPropertyGrid::FocusChanged, this, [this](int32_t item) { OnFocusChanged(item); });
    connect(m_ui->registerButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgRequestClient::~CDlgRequestClient() = default;

void CDlgRequestClient::FillDialog()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    CPropertyGridModel& grid = m_ui->valueGrid->Model();
    grid.SetSectionsHidden(2);
    const auto profile = ObjectCaches(*doc).clientProfile.Get(*doc, m_profileId);
    m_ui->profileLabel->setText(profile ? FormatText(u"(ID:%d) %s[%s]", profile->GetId(), profile->GetName(),
                                                     profile->GetDescription())
                                        : QString());
    const BrixHandles h = doc->GetHandles();
    CDynBuff text;
    int count = 0;
    // The call returns the policies as one list text and their number in count. If it fails, the
    // combo box is not filled and OnOK cannot get past its policy check.
    if (brix_ActiveTokenPolicyList(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), m_profileId,
                                   reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        FillComboList(m_ui->policyCombo, ListTextView(text), count, true, -1);
    // A combo box selects its first entry by itself when it is filled. Clearing the selection
    // makes the operator choose a policy deliberately, which OnOK insists on.
    m_ui->policyCombo->setCurrentIndex(-1);
    m_ui->previewFrame->hide();
    m_ui->pictureView->hide();
    m_ui->binaryView->hide();
    m_ui->descriptionLabel->clear();
    // -1 stands for no subscriber: nothing is loaded, no attribute grid is built, and the register
    // button below stays disabled.
    if (m_subscriberId != -1) {
        CUlvClient subscriber(*doc, 0, 0, 1);
        subscriber.Load(m_subscriberId);
        if (subscriber.GetResult() == 0 && profile) {
            // The profile is set once the first load has succeeded, and the reload then runs with
            // it in place. The grid has to be built after that.
            subscriber.SetProfile(profile);
            subscriber.Reload();
            BuildAttrGrid(subscriber, grid, m_items, m_custom, false);
            // The files the subscriber has go with the request unless replaced.
            for (const int32_t item : m_items) {
                const auto* attr = static_cast<const remote::SubscriberAttr*>(grid.GetItemValue(item));
                auto* file = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(item));
                // The value is looked up by the attribute's position, not its column. Only a file
                // row with a non-empty value and a successful allocation is copied into, so the
                // memcpy has a buffer of the right size.
                const CliAttrValueBase::Value* v = attr ? subscriber.GetValue(attr->position) : nullptr;
                if (file && v && !v->bytes.isEmpty() && file->m_content.Alloc(int32_t(v->bytes.size())))
                    std::memcpy(file->m_content.GetBytes(), v->bytes.constData(), size_t(v->bytes.size()));
            }
        }
    }
    m_ui->registerButton->setEnabled(m_subscriberId != -1);
}

void CDlgRequestClient::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Both views are cleared and hidden before anything is loaded, so the preview of the previous row
// cannot remain beside the new description. A row without an attribute returns earlier and leaves
// the display as it was.
void CDlgRequestClient::OnFocusChanged(int32_t item)
{
    const CPropertyGridModel& grid = m_ui->valueGrid->Model();
    const auto* attr = static_cast<const remote::SubscriberAttr*>(grid.GetItemValue(item));
    if (!attr)
        return;
    m_ui->descriptionLabel->setText(attr->description);
    m_ui->pictureView->Clear();
    m_ui->pictureView->hide();
    m_ui->binaryView->Clear();
    m_ui->binaryView->hide();
    bool shown = false;
    if (attr->dataType == kPicture) {
        if (const auto* picture = dynamic_cast<const CPictItem*>(grid.GetCustomItem(item)); picture && picture->m_loaded)
            m_ui->pictureView->SetPicture(picture->m_picture);
        shown = m_ui->pictureView->HasPicture();
        m_ui->pictureView->setVisible(shown);
    } else if (attr->dataType == kBinaryFile) {
        // The preview is read from the item's path. Content held only in m_content, such as the
        // bytes FillDialog copies in, does not appear through this branch.
        if (const auto* file = dynamic_cast<const CBinaryItem*>(grid.GetCustomItem(item)); file && !file->m_path.isEmpty())
            m_ui->binaryView->LoadFile(file->m_path);
        shown = m_ui->binaryView->HasData();
        m_ui->binaryView->setVisible(shown);
    }
    if (shown)
        m_ui->previewFrame->setTitle(attr->label);
    m_ui->previewFrame->setVisible(shown);
}

void CDlgRequestClient::OnOK()
{
    if (m_ui->policyCombo->currentIndex() < 0) {
        // Only the message depends on this setting. The focus change and the refusal happen either
        // way.
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_OPT_NO_PRINTER_TYPE, MB_OK | MB_ICONWARNING);
        m_ui->policyCombo->setFocus();
        return;
    }
    m_policy = m_ui->policyCombo->currentData().toInt();
    m_policyText = m_ui->policyCombo->currentText();
    const TokenRequestValues values = CollectRequestValues(m_ui->valueGrid->Model(), m_items);
    if (values.unread) {
        subscribers::ShowAttrFailure(m_ui->valueGrid->Model(), *values.unread);
        return;
    }
    // Kept in a named variable because the call below receives a pointer into it; values likewise
    // has to live until the call returns.
    const std::u16string attrText = values.text.toStdU16String();
    // An empty slot goes out as a null pointer with size 0, so the server call can tell it from
    // real content.
    auto data = [&](size_t i) { return values.binaries[i].isEmpty() ? nullptr : values.binaries[i].constData(); };
    auto size = [&](size_t i) { return int(values.binaries[i].size()); };
    CRovDoc* doc = GetDoc();
    const BrixHandles h = doc->GetHandles();
    int requestId = 0;
    const int result = brix_AddTokenRequest(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                            m_requestKind, m_policy, 0, m_subscriberId, attrText.c_str(), data(0),
                                            size(0), data(1), size(1), data(2), size(2), data(3), size(3), data(4),
                                            size(4), u"", kStatusNew, &requestId);
    // On failure the dialog stays open with its input intact and m_requestId is not touched, so
    // the operator can try again.
    if (result != 0) {
        AfxMessageBox(IDS_TOKEN_REQUEST_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    m_requestId = requestId;
    AfxMessageBox(FormatRes(IDS_TOKEN_REQUEST_REGISTERED, requestId), MB_OK | MB_ICONINFORMATION);
    CRovDialog::done(IDOK);
}

} // namespace requests
