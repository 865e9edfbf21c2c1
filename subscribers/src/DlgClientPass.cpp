/*
 * Checks knowledge of a code by asking for the characters at randomly chosen positions. FillDialog
 * draws the positions and shows one edit for each; typing moves the focus on through OnEditChange,
 * and filling the last edit starts OnCheck once none is empty. m_positions, m_edits and m_empty
 * share the same slot index, and slots below m_n are the ones in use. OnCheck records the outcome
 * in m_checked and m_verified, which OnClose turns into the dialog's result.
 */
#include "subscribers/DlgClientPass.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "subscribers/Texts.h"
#include "core/RovException.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"

#include "ui_DlgClientPass.h"

#include <QKeyEvent>
#include <QRandomGenerator>

#include <algorithm>

namespace subscribers {

// draw(k) must return a number from 0 to k - 1. With pinLength 6 and n 2, draws of 3 and 0 swap 4
// to the front and then keep 2, giving positions 4 and 2: 1-based, distinct and unsorted. Entries
// past n stay 0, which OnCheck does not accept as a position.
std::array<int, kMaxPinPositions> ChoosePinPositions(int pinLength, int n, const std::function<int(int)>& draw)
{
    std::array<int, kMaxPinPositions> positions{};
    n = std::clamp(n, 0, std::min(pinLength, kMaxPinPositions));
    // A partial shuffle of 1..length: every set of positions equally likely.
    std::vector<int> pool(static_cast<size_t>(pinLength));
    for (int i = 0; i < pinLength; ++i)
        pool[static_cast<size_t>(i)] = i + 1;
    for (int i = 0; i < n; ++i) {
        const int j = i + draw(pinLength - i);
        std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(j)]);
        positions[static_cast<size_t>(i)] = pool[static_cast<size_t>(i)];
    }
    return positions;
}

} // namespace subscribers

namespace {
// Label ids run on from here, so id 6613 belongs to slot 1.
constexpr int kFirstLabel = 6612;
} // namespace

CDlgClientPass::CDlgClientPass(const QString& pin, int n, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgClientPass")),
      m_ui(std::make_unique<Ui::DlgClientPass>()),
      m_pin(pin),
      m_n(std::clamp(n, 0, subscribers::kMaxPinPositions))
{
    m_ui->setupUi(this);
    m_labels = {m_ui->charLabel1, m_ui->charLabel2, m_ui->charLabel3, m_ui->charLabel4,
                m_ui->charLabel5, m_ui->charLabel6, m_ui->charLabel7, m_ui->charLabel8};
    m_arrows = {m_ui->arrowLabel1, m_ui->arrowLabel2, m_ui->arrowLabel3, m_ui->arrowLabel4,
                m_ui->arrowLabel5, m_ui->arrowLabel6, m_ui->arrowLabel7, m_ui->arrowLabel8};
    m_edits = {m_ui->charEdit1, m_ui->charEdit2, m_ui->charEdit3, m_ui->charEdit4,
               m_ui->charEdit5, m_ui->charEdit6, m_ui->charEdit7, m_ui->charEdit8};
    m_empty.fill(true);
    for (int i = 0; i < subscribers::kMaxPinPositions; ++i) {
        m_labels[static_cast<size_t>(i)]->hide();
        m_arrows[static_cast<size_t>(i)]->hide();
        m_edits[static_cast<size_t>(i)]->hide();
        m_edits[static_cast<size_t>(i)]->installEventFilter(this);
        connect(m_edits[static_cast<size_t>(i)], &QLineEdit::textChanged, this, [this, i] { OnEditChange(i); });
    }
    m_ui->checkButton->installEventFilter(this);
    connect(m_ui->checkButton, &QPushButton::clicked, this, &CDlgClientPass::OnCheck);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgClientPass::OnClose);
}

CDlgClientPass::~CDlgClientPass()
{
    m_pin.fill(QChar(u'\0'));
    // Clearing an edit can still run OnEditChange, which returns at the empty slot, so no focus
    // moves and no check starts here.
    for (QLineEdit* e : m_edits)
        e->clear();
}

// A slot in use is red while its edit is empty and green once filled; ids outside the slots get
// neither colour.
bool CDlgClientPass::IsRedLabel(int id)
{
    const int slot = id - kFirstLabel;
    return slot >= 0 && slot < m_n && m_empty[static_cast<size_t>(slot)];
}

bool CDlgClientPass::IsGreenLabel(int id)
{
    const int slot = id - kFirstLabel;
    return slot >= 0 && slot < m_n && !m_empty[static_cast<size_t>(slot)];
}

void CDlgClientPass::FillDialog()
{
    setWindowTitle(FormatString(windowTitle(), {FormatArg(m_n), FormatArg(static_cast<int>(m_pin.size()))}));
    if (m_pin.size() < 4) {
        AfxMessageBox(IDS_CLIENT_PASS_TOO_SHORT, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    m_positions = subscribers::ChoosePinPositions(static_cast<int>(m_pin.size()), m_n, [](int k) {
        return static_cast<int>(QRandomGenerator::system()->bounded(static_cast<quint32>(k)));
    });
    for (int i = 0; i < subscribers::kMaxPinPositions; ++i) {
        const auto s = static_cast<size_t>(i);
        const bool used = i < m_n;
        m_labels[s]->setText(used ? QString::number(m_positions[s]) + subscribers::ResText(IDS_CLIENT_PASS_CHAR) : QString());
        m_labels[s]->setVisible(used);
        m_arrows[s]->setVisible(used);
        m_edits[s]->setVisible(used);
        OnEditChange(i);
    }
    if (m_n > 0)
        m_edits[0]->setFocus();
}

void CDlgClientPass::OnEditChange(int slot)
{
    const auto s = static_cast<size_t>(slot);
    // m_empty must be up to date before the colours are applied, because IsRedLabel and
    // IsGreenLabel read it.
    m_empty[s] = m_edits[s]->text().isEmpty();
    gui::ApplyLabelColors(this, *this);
    if (m_empty[s] || !IsInitialized())
        return;
    // On to the next position, or the check after the last one.
    if (slot + 1 < m_n) {
        m_edits[s + 1]->setFocus();
        m_edits[s + 1]->selectAll();
        return;
    }
    // The last slot can be filled while an earlier one is empty; go back to the first gap instead
    // of letting OnCheck report it.
    for (int i = 0; i < m_n; ++i)
        if (m_empty[static_cast<size_t>(i)]) {
            m_edits[static_cast<size_t>(i)]->setFocus();
            return;
        }
    OnCheck();
    if (m_verified)
        m_ui->closeButton->setFocus();
    else
        m_edits[0]->setFocus();
}

// Lets Backspace and Delete walk backwards: in a filled edit they work as usual, in an empty one
// they clear the previous edit and go there, and on the check button they clear the last one.
// Returning true swallows the key, returning false lets the edit handle it.
bool CDlgClientPass::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return CRovDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return CRovDialog::eventFilter(watched, event);
    if (watched == m_ui->checkButton) {
        if (m_n > 0) {
            m_edits[static_cast<size_t>(m_n - 1)]->clear();
            m_edits[static_cast<size_t>(m_n - 1)]->setFocus();
        }
        return true;
    }
    for (int i = 0; i < m_n; ++i) {
        QLineEdit* edit = m_edits[static_cast<size_t>(i)];
        if (watched != edit)
            continue;
        if (!edit->text().isEmpty())
            return false;
        if (i > 0) {
            m_edits[static_cast<size_t>(i - 1)]->clear();
            m_edits[static_cast<size_t>(i - 1)]->setFocus();
        }
        return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

void CDlgClientPass::OnCheck()
{
    for (int i = 0; i < m_n; ++i)
        if (m_edits[static_cast<size_t>(i)]->text().isEmpty()) {
            AfxMessageBox(IDS_CLIENT_PASS_EMPTY, MB_OK | MB_ICONERROR);
            m_edits[static_cast<size_t>(i)]->setFocus();
            return;
        }
    bool match = true;
    // Positions are 1-based: with code 4821 and position 3 the typed character must be 2. An edit
    // holding more than one character fails the match.
    for (int i = 0; i < m_n; ++i) {
        const QString typed = m_edits[static_cast<size_t>(i)]->text();
        const int position = m_positions[static_cast<size_t>(i)];
        match = match && typed.size() == 1 && position >= 1 && position <= m_pin.size() &&
                typed[0] == m_pin[position - 1];
    }
    m_checked = true;
    // The latest check counts, so a failed one overrides an earlier success.
    m_verified = match;
    AfxMessageBox(match ? IDS_CLIENT_VERIFIED : IDS_CLIENT_NOT_VERIFIED,
                  MB_OK | (match ? MB_ICONINFORMATION : MB_ICONERROR));
}

void CDlgClientPass::OnClose()
{
    // Closing without a completed check is neither yes nor no but Rejected.
    done(m_verified ? kIdYes : m_checked ? kIdNo : QDialog::Rejected);
}
