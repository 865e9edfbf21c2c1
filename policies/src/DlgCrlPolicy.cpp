/*
 * Runs the two dialogs that create and change a CRL policy, on a base class that holds their
 * common controls and rules. A derived constructor sets up its form and hands the controls to
 * Bind; FillDialog then calls FillShared, which fills them from the stored values, if given, and
 * from the server. Scope, mode and generation kind decide which sections are enabled, and both the
 * checks and the sent values go by that state. CheckForm must succeed before ToSend, because it
 * sets the m_saved that ToSend reads.
 */
#include "policies/DlgCrlPolicy.h"

#include "ui_DlgModCrlPolicy.h"
#include "ui_DlgNewCrlPolicy.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/Tools.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "gui/WaitCursor.h"
#include "policies/CrlPeriod.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/ListInfo.h"
#include "vocabulary/Tables.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace policies {

namespace {

// These are ids, compared with the data of combo entries or with dictionary ids, not positions in
// a list.
constexpr int kAutomaticMode = 2;
constexpr int kFullAndDelta = 2;
constexpr int kPeriodicGeneration = 1, kScheduledGeneration = 2;
constexpr int kDeltaOnlyReaction = 3;
constexpr int kInfoBitmap = 816;

using gui::WaitCursor;

// A missing unit counts as 0 seconds, and the value is capped before it is narrowed to int.
int Seconds(const PeriodControls& p)
{
    const auto s = PeriodSeconds(p.value->text(), p.unit->currentIndex());
    return static_cast<int>(std::min<int64_t>(s.value_or(0), kMaxPeriodSeconds));
}

// The digits-only value edit and its spin, which writes its number into it.
void BindSpin(QLineEdit* edit, QSpinBox* spin)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    spin->setRange(0, kSpinMax);
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    // The signals are blocked so that the spin does not write back while the user types: "007"
    // sets the spin to 7 but stays "007" in the edit. Empty text and numbers above 32767 leave the
    // spin at its last value.
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok && v <= kSpinMax) {
            const QSignalBlocker block(spin);
            spin->setValue(v);
        }
    });
}

} // namespace

// Copies the record into plain values, with null texts as empty strings, so the dialogs do not
// depend on the record's lifetime.
CrlPolicyValues CrlPolicyValues::FromRecord(const CUlvCrlPol& r)
{
    const auto text = [](const char16_t* t) { return t ? QString::fromUtf16(t) : QString(); };
    CrlPolicyValues v;
    v.caId = r.GetCaId();
    v.name = text(r.GetName());
    v.description = text(r.GetDescription());
    v.mode = r.GetMode();
    v.reaction = r.GetRevocationReaction();
    v.delay = r.GetDelay();
    v.sort = r.GetEntryOrder();
    v.fullProfileId = r.GetFullProfileId();
    v.fullGenKind = r.GetFullGenMode();
    v.fullValidity = r.GetFullValidity();
    v.fullPeriod = r.GetFullGenPeriod();
    v.fullSchedule = text(r.GetFullGenSchedule());
    v.deltaProfileId = r.GetDeltaProfileId();
    v.deltaGenKind = r.GetDeltaGenMode();
    v.deltaValidity = r.GetDeltaValidity();
    v.deltaPeriod = r.GetDeltaGenPeriod();
    v.deltaSchedule = text(r.GetDeltaGenSchedule());
    v.publish = r.GetPublishAllowed() != 0;
    return v;
}

CDlgCrlPolicy::CDlgCrlPolicy(CRovDoc* doc, QWidget* parent, const QString& className,
                             std::optional<CrlPolicyValues> stored)
    : CRovDialog(doc, parent, className), m_stored(std::move(stored))
{
    SetIconId(733);
}

// Must run after setupUi, as it connects the form's widgets, and once per dialog, as a second call
// would double the connections.
void CDlgCrlPolicy::Bind(const Controls& c)
{
    m_c = c;
    setSizeGripEnabled(true);
    const struct {
        QComboBox* combo;
        QToolButton* info;
        int kind;
    } infos[] = {{c.ca, c.caInfo, 2}, {c.fullProfile, c.fullProfileInfo, 3}, {c.deltaProfile, c.deltaProfileInfo, 3}};
    for (const auto& i : infos) {
        // The lambdas copy the pointers out of the entry, since the table is gone when Bind
        // returns.
        connect(i.combo, &QComboBox::activated, this, [this, info = i.info] {
            SetModified();
            info->setEnabled(true);
        });
        connect(i.info, &QToolButton::clicked, this, [this, combo = i.combo, kind = i.kind] { ShowInfo(combo, kind); });
    }
    // activated fires for the user's choices and not for setCurrentIndex, so filling the combos
    // does not run these handlers; FillShared calls them itself at its end.
    connect(c.scope, &QComboBox::activated, this, &CDlgCrlPolicy::OnScopeChanged);
    connect(c.mode, &QComboBox::activated, this, &CDlgCrlPolicy::OnModeChanged);
    connect(c.genKind, &QComboBox::activated, this, &CDlgCrlPolicy::OnGenKindChanged);
    connect(c.deltaGenKind, &QComboBox::activated, this, &CDlgCrlPolicy::OnDeltaGenKindChanged);
    // The pointers must point into m_c, not into c: the lambdas keep them, and the callers pass a
    // temporary that ends with the call.
    for (const PeriodControls* p : {&m_c.fullValidity, &m_c.deltaValidity, &m_c.fullPeriod, &m_c.deltaPeriod}) {
        BindSpin(p->value, p->spin);
        connect(p->value, &QLineEdit::textChanged, this, [this, p] { RecomputePeriod(*p); });
        connect(p->unit, &QComboBox::currentIndexChanged, this, [this, p] { RecomputePeriod(*p); });
    }
    // The delay has no unit combo and no seconds label; its number is read as seconds.
    BindSpin(c.delay, c.delaySpin);
}

// Fills the form in a fixed order: texts, dictionaries, periods, server lists and last the enabled
// state that follows from them. With spinDelay the delay starts empty even if stored values are
// given; without it the stored delay is shown. A missing document or dictionary ends in an
// exception.
void CDlgCrlPolicy::FillShared(bool spinDelay)
{
    const WaitCursor wait;
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    const CrlPolicyValues* s = m_stored ? &*m_stored : nullptr;
    const CrlPolicyValues none;
    // Without stored values the default ones stand in, so the calls below need no case of their
    // own; the selections they make are cleared afterwards.
    const CrlPolicyValues& v = s ? *s : none;
    if (s) {
        m_c.name->setText(s->name);
        m_c.description->setPlainText(s->description);
        m_c.fullSchedule->setText(s->fullSchedule);
        m_c.deltaSchedule->setText(s->deltaSchedule);
        m_c.publish->setChecked(s->publish);
        if (!spinDelay)
            m_c.delay->setText(QString::number(s->delay));
    }

    // 1, 2: the static scope table and the server's dictionaries.
    m_c.scope->clear();
    for (const auto& item : vocabulary::g_RovCrlType.GetItems())
        m_c.scope->addItem(item.name, item.id);
    if (m_c.scope->count() == 0)
        ThrowGUIException();
    // The scope is not a stored value but follows from the delta profile: an id above 0 means full
    // and delta, otherwise scope 1. Without stored values nothing is selected.
    Select(m_c.scope, s ? (s->deltaProfileId > 0 ? kFullAndDelta : 1) : -1);
    CRovDictionaries& dicts = doc->Dictionaries();
    if (!dicts.crlModes.FillCombo(m_c.mode, v.mode) || !dicts.crlSorts.FillCombo(m_c.sort, v.sort) ||
        !dicts.crlGenTypes.FillCombo(m_c.genKind, v.fullGenKind) ||
        !dicts.crlGenTypes.FillCombo(m_c.deltaGenKind, v.deltaGenKind))
        ThrowGUIException();
    if (!s)
        for (QComboBox* combo : {m_c.mode, m_c.sort, m_c.genKind, m_c.deltaGenKind})
            combo->setCurrentIndex(-1);

    // 3: the information buttons start disabled.
    for (QToolButton* b : {m_c.caInfo, m_c.fullProfileInfo, m_c.deltaProfileInfo}) {
        b->setIcon(gui::TarnelIcon(kInfoBitmap));
        b->setEnabled(false);
    }

    // 4, 5: spins, empty values, sections off, the unit lists.
    for (const PeriodControls* p : {&m_c.fullValidity, &m_c.deltaValidity, &m_c.fullPeriod, &m_c.deltaPeriod}) {
        p->spin->setRange(0, kSpinMax);
        p->value->clear();
        p->unit->clear();
        // The position of a unit in the combo is passed to PeriodSeconds as the unit number, so
        // the text ids must stand in the order of its unit table.
        for (const uint32_t id : kPeriodUnitTextIds)
            p->unit->addItem(GetResString(id));
        p->unit->setCurrentIndex(-1);
    }
    if (spinDelay) {
        m_c.delaySpin->setRange(0, kSpinMax);
        m_c.delay->clear();
    }
    // The sections start off, and the handlers called at the end enable those that the selections
    // ask for.
    for (QGroupBox* g : {m_c.deltaGroup, m_c.fullPeriodGroup, m_c.fullScheduleGroup, m_c.deltaPeriodGroup,
                         m_c.deltaScheduleGroup})
        g->setEnabled(false);

    // 6: stored periods as value and unit.
    if (s) {
        const struct {
            const PeriodControls* p;
            int seconds;
        } periods[] = {{&m_c.fullValidity, s->fullValidity},
                       {&m_c.deltaValidity, s->deltaValidity},
                       {&m_c.fullPeriod, s->fullPeriod},
                       {&m_c.deltaPeriod, s->deltaPeriod}};
        for (const auto& period : periods) {
            // A stored 0 leaves value and unit blank instead of showing 0 seconds. Others are
            // split, so 7200 appears as 2 hours.
            if (period.seconds == 0)
                continue;
            QString value;
            int unit = kPeriodSeconds;
            PeriodFromSeconds(period.seconds, value, unit);
            period.p->unit->setCurrentIndex(unit);
            period.p->value->setText(value);
        }
        // Stored values name a CA, so its information can be shown at once; the profile buttons
        // wait until the user picks an entry.
        m_c.caInfo->setEnabled(true);
    }

    // 7: the CAs and profiles of the space; a failed call leaves its list empty.
    const BrixHandles h = doc->GetHandles();
    const int vspace = doc->GetVSpaceID();
    // Fills one combo from a remote call that returns a text and the number of its entries. The
    // result 0 means success, and a negative id leaves nothing selected.
    const auto fill = [&](QComboBox* combo, int select, auto call) {
        CDynBuff text;
        int count = 0;
        combo->clear();
        if (call(reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
            FillComboIdText(combo, ListTextView(text), count, select);
        if (select < 0)
            combo->setCurrentIndex(-1);
    };
    fill(m_c.ca, v.caId, [&](char16_t** t, int* n) {
        return brix_GetAllCaByVsID(h.connection, h.userContext, h.sessionContext, vspace, 1, t, n);
    });
    fill(m_c.fullProfile, v.fullProfileId, [&](char16_t** t, int* n) {
        return brix_GetX509ProfCRL(h.connection, h.userContext, h.sessionContext, vspace, t, n);
    });
    fill(m_c.deltaProfile, v.deltaProfileId, [&](char16_t** t, int* n) {
        return brix_GetX509ProfDeltaCRL(h.connection, h.userContext, h.sessionContext, vspace, t, n);
    });

    // 8: cue banners.
    m_c.name->setPlaceholderText(GetResString(IDS_CUE_POLICY_NAME));
    m_c.description->setPlaceholderText(GetResString(IDS_CUE_POLICY_DESCRIPTION));

    // 9: sections and seconds as the controls now say.
    OnScopeChanged();
    // m_opening has to stay true through the call above, so that the stored reaction is selected,
    // and be false after it, so that a later change of scope selects that scope's own reaction.
    m_opening = false;
    // OnScopeChanged returns early when no scope is selected, so the mode is applied here in that
    // case too.
    OnModeChanged();
    // The seconds are written directly, because RecomputePeriod does nothing while IsInitialized()
    // is false and would also mark the form as modified.
    for (const PeriodControls* p : {&m_c.fullValidity, &m_c.deltaValidity, &m_c.fullPeriod, &m_c.deltaPeriod}) {
        const auto seconds = PeriodSeconds(p->value->text(), p->unit->currentIndex());
        p->seconds->setText(seconds ? QString::number(*seconds) : QString());
    }
}

// Rebuilds the reactions, leaving out id 3 unless the scope has a delta part. If the wanted id is
// not in the list, nothing is selected and CheckForm asks for a choice.
void CDlgCrlPolicy::FillReactionCombo(bool deltaAllowed, int select)
{
    m_c.reaction->clear();
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    const auto& types = doc->Dictionaries().crlPublishTypes;
    if (!types.IsLoaded())
        return;
    int pos = 0, id = 0;
    QString name;
    types.GetStartPosition(pos);
    while (types.GetNext(pos, id, name))
        if (id != kDeltaOnlyReaction || deltaAllowed)
            m_c.reaction->addItem(name, id);
    Select(m_c.reaction, select);
}

void CDlgCrlPolicy::OnScopeChanged()
{
    const int scope = Selected(m_c.scope);
    if (scope < 0)
        return;
    // Outside the opening, the scope's id also serves as the reaction to select: scope 1 selects
    // reaction 1, scope 2 reaction 2.
    FillReactionCombo(scope == kFullAndDelta, m_opening && m_stored ? m_stored->reaction : scope);
    // The delta section must be switched before OnModeChanged, which leaves the delta controls
    // alone while the section is off.
    m_c.deltaGroup->setEnabled(scope == kFullAndDelta);
    OnModeChanged();
}

// Enables the generation controls in automatic mode, then lets the two kind handlers narrow this
// to the period or the schedule. In another mode the kind combos are off, so the handlers switch
// both sections off.
void CDlgCrlPolicy::OnModeChanged()
{
    const bool automatic = Selected(m_c.mode) == kAutomaticMode;
    if (m_c.deltaGroup->isEnabled()) {
        m_c.deltaPeriodGroup->setEnabled(automatic);
        m_c.deltaGenKindLabel->setEnabled(automatic);
        m_c.deltaGenKind->setEnabled(automatic);
    }
    m_c.fullPeriodGroup->setEnabled(automatic);
    m_c.genKindLabel->setEnabled(automatic);
    m_c.genKind->setEnabled(automatic);
    OnGenKindChanged();
    OnDeltaGenKindChanged();
}

void CDlgCrlPolicy::OnGenKindChanged()
{
    // A disabled combo keeps its selection, so its enabled state is tested first; -1 matches
    // neither kind and turns period and schedule off.
    const int kind = m_c.genKind->isEnabled() ? Selected(m_c.genKind) : -1;
    m_c.fullPeriodGroup->setEnabled(kind == kPeriodicGeneration);
    m_c.fullScheduleGroup->setEnabled(kind == kScheduledGeneration);
}

void CDlgCrlPolicy::OnDeltaGenKindChanged()
{
    // With the delta section off, the two groups below keep their last state, so readers must test
    // the delta section as well, as ToSend does.
    if (!m_c.deltaGroup->isEnabled())
        return;
    const int kind = m_c.deltaGenKind->isEnabled() ? Selected(m_c.deltaGenKind) : -1;
    m_c.deltaPeriodGroup->setEnabled(kind == kPeriodicGeneration);
    m_c.deltaScheduleGroup->setEnabled(kind == kScheduledGeneration);
}

void CDlgCrlPolicy::RecomputePeriod(const PeriodControls& p)
{
    if (!IsInitialized())
        return;
    // Without a unit there is no value and the label goes blank; with a unit, an empty number
    // shows 0.
    const auto seconds = PeriodSeconds(p.value->text(), p.unit->currentIndex());
    p.seconds->setText(seconds ? QString::number(*seconds) : QString());
    SetModified();
}

void CDlgCrlPolicy::ShowInfo(QComboBox* combo, int kind)
{
    if (!IsInitialized() || !GetDoc() || combo->currentIndex() < 0)
        return;
    // The kind is the number given in Bind's table, 2 for the CA and 3 for the two profiles.
    shell::CListInfo info(static_cast<shell::InfoKind>(kind), Selected(combo), GetDoc(), this);
    info.DoModal();
}

// Checks the form from top to bottom and stops at the first failure. With anyModeGenKind the
// generation kind must be chosen in every mode; without it, kind 1 is taken outside automatic
// mode. m_saved changes on success alone, so after a failure it still holds the result of an
// earlier check, if there was one.
bool CDlgCrlPolicy::CheckForm(bool anyModeGenKind, bool messages)
{
    // Returns false so that a check can report and leave in one statement. The focus moves even
    // when messages are off.
    const auto fail = [&](uint32_t id, QWidget* focus) {
        if (messages)
            AfxMessageBox(id, MB_OK | MB_ICONERROR);
        focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
        return false;
    };
    // A period's value and unit; false (reported) when one is missing or too long.
    const auto period = [&](const PeriodControls& p, uint32_t noValue, uint32_t noUnit) {
        if (p.value->text().isEmpty())
            return fail(noValue, p.value);
        if (p.unit->currentIndex() < 0)
            return fail(noUnit, p.unit);
        // The number 0 passes, as an empty text was turned down above and just the upper limit is
        // tested here.
        if (PeriodSeconds(p.value->text(), p.unit->currentIndex()).value_or(0) > kMaxPeriodSeconds)
            return fail(IDS_CRLPOL_PERIOD_TOO_LONG, p.value);
        return true;
    };
    const bool automatic = Selected(m_c.mode) == kAutomaticMode;
    CrlPolicyValues v;
    v.caId = Selected(m_c.ca);
    v.name = m_c.name->text();
    if (v.caId < 0)
        return fail(IDS_CRLPOL_NO_CA, m_c.ca);
    if (v.name.isEmpty())
        return fail(IDS_CRLPOL_NO_NAME, m_c.name);
    if (m_c.scope->currentIndex() < 0)
        return fail(IDS_CRLPOL_NO_SCOPE, m_c.scope);
    if ((v.mode = Selected(m_c.mode)) < 0)
        return fail(IDS_CRLPOL_NO_MODE, m_c.mode);
    if ((v.reaction = Selected(m_c.reaction)) < 0)
        return fail(IDS_CRLPOL_NO_REACTION, m_c.reaction);
    if ((v.sort = Selected(m_c.sort)) < 0)
        return fail(IDS_CRLPOL_NO_SORT, m_c.sort);
    if ((v.fullProfileId = Selected(m_c.fullProfile)) < 0)
        return fail(IDS_CRLPOL_NO_PROFILE, m_c.fullProfile);
    // The combo is read even when disabled: changing a policy that is not in automatic mode keeps
    // the kind shown in it, while creating one sends 1.
    v.fullGenKind = automatic || anyModeGenKind ? Selected(m_c.genKind) : 1;
    if (v.fullGenKind < 0)
        return fail(IDS_CRLPOL_NO_GEN_KIND, m_c.genKind);
    if (!period(m_c.fullValidity, IDS_CRLPOL_NO_VALIDITY, IDS_CRLPOL_NO_VALIDITY_UNIT))
        return false;
    // The period is needed just when its section is on, that is, with periodic generation in
    // automatic mode.
    if (m_c.fullPeriodGroup->isEnabled() &&
        !period(m_c.fullPeriod, IDS_CRLPOL_NO_PERIOD, IDS_CRLPOL_NO_PERIOD_UNIT))
        return false;
    // An empty delay is accepted and counts as 0.
    if (PeriodSeconds(m_c.delay->text(), kPeriodSeconds).value_or(0) > kMaxPeriodSeconds)
        return fail(IDS_CRLPOL_PERIOD_TOO_LONG, m_c.delay);
    // With the delta section off, kind 1 is kept and the delta controls are not checked, so
    // leftover entries there cannot block OK.
    v.deltaGenKind = 1;
    if (m_c.deltaGroup->isEnabled()) {
        if ((v.deltaProfileId = Selected(m_c.deltaProfile)) < 0)
            return fail(IDS_CRLPOL_NO_DELTA_PROFILE, m_c.deltaProfile);
        v.deltaGenKind = automatic || anyModeGenKind ? Selected(m_c.deltaGenKind) : 1;
        if (v.deltaGenKind < 0)
            return fail(IDS_CRLPOL_NO_DELTA_GEN_KIND, m_c.deltaGenKind);
        if (!period(m_c.deltaValidity, IDS_CRLPOL_NO_DELTA_VALIDITY, IDS_CRLPOL_NO_DELTA_VALIDITY_UNIT))
            return false;
        if (m_c.deltaPeriodGroup->isEnabled() &&
            !period(m_c.deltaPeriod, IDS_CRLPOL_NO_DELTA_PERIOD, IDS_CRLPOL_NO_DELTA_PERIOD_UNIT))
            return false;
    }
    v.description = m_c.description->toPlainText();
    // The schedules are taken as they stand, also when their section is off, so a stored schedule
    // is sent back unchanged.
    v.fullSchedule = m_c.fullSchedule->text();
    v.deltaSchedule = m_c.deltaSchedule->text();
    v.publish = m_c.publish->isChecked();
    // Validities, periods and the delay are not part of these values; ToSend reads them from the
    // controls.
    m_saved = v;
    return true;
}

// Call it just after a successful CheckForm, as it reads m_saved without a test. offPeriod is sent
// for a period whose section is off. Creating a policy of scope 1 thus sends delta profile 0,
// delta validity 0, delta kind 1 and delta period 1.
CDlgCrlPolicy::Sent CDlgCrlPolicy::ToSend(int offPeriod) const
{
    const bool delta = m_c.deltaGroup->isEnabled();
    Sent s{};
    s.deltaProfile = delta ? m_saved->deltaProfileId : 0;
    s.fullValidity = Seconds(m_c.fullValidity);
    s.deltaValidity = delta ? Seconds(m_c.deltaValidity) : 0;
    s.fullGenKind = m_saved->fullGenKind;
    s.fullPeriod = m_c.fullPeriodGroup->isEnabled() ? Seconds(m_c.fullPeriod) : offPeriod;
    s.deltaGenKind = m_saved->deltaGenKind;
    s.deltaPeriod = delta && m_c.deltaPeriodGroup->isEnabled() ? Seconds(m_c.deltaPeriod) : offPeriod;
    // CheckForm has already turned down a delay above the limit, so it is not capped here as the
    // periods are.
    s.delay = static_cast<int>(PeriodSeconds(m_c.delay->text(), kPeriodSeconds).value_or(0));
    return s;
}

// The shared controls of either form (both name them alike).
template <class Form>
CDlgCrlPolicy::Controls ControlsOf(Form& u)
{
    // The values are matched to the members of Controls by position. Many have the same type, so
    // two swapped widgets would still compile; a change of the order there must be repeated here.
    return {u.caCombo, u.scopeCombo, u.modeCombo, u.reactionCombo, u.sortCombo, u.fullProfileCombo, u.deltaProfileCombo,
            u.fullGenKindCombo, u.deltaGenKindCombo, u.caInfoButton, u.fullProfileInfoButton,
            u.deltaProfileInfoButton, u.nameEdit, u.delayEdit, u.fullScheduleEdit, u.deltaScheduleEdit, u.delaySpin,
            u.descriptionEdit, u.fullGenKindLabel, u.deltaGenKindLabel, u.deltaGroup, u.fullPeriodGroup,
            u.fullScheduleGroup, u.deltaPeriodGroup, u.deltaScheduleGroup,
            {u.fullValidityEdit, u.fullValiditySpin, u.fullValidityUnitCombo, u.fullValiditySecondsLabel},
            {u.deltaValidityEdit, u.deltaValiditySpin, u.deltaValidityUnitCombo, u.deltaValiditySecondsLabel},
            {u.fullPeriodEdit, u.fullPeriodSpin, u.fullPeriodUnitCombo, u.fullPeriodSecondsLabel},
            {u.deltaPeriodEdit, u.deltaPeriodSpin, u.deltaPeriodUnitCombo, u.deltaPeriodSecondsLabel}, u.publishCheck,
            u.okButton};
}

// The new policy.

CDlgNewCrlPolicy::CDlgNewCrlPolicy(CRovDoc* doc, QWidget* parent, int sourceId,
                                   std::optional<CrlPolicyValues> templateValues)
    : CDlgCrlPolicy(doc, parent, QStringLiteral("CDlgNewCrlPolicy"), std::move(templateValues)),
      m_ui(std::make_unique<Ui::DlgNewCrlPolicy>()),
      m_sourceId(sourceId)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewCrlPolicy"));
    Bind(ControlsOf(*m_ui));
    // An empty name cannot be checked on the server, so the button follows the text.
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        SetModified();
        m_ui->checkNameButton->setEnabled(!text.isEmpty());
    });
    connect(m_ui->checkNameButton, &QToolButton::clicked, this, &CDlgNewCrlPolicy::OnCheckName);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewCrlPolicy::CreatePolicy);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewCrlPolicy::reject);
}

CDlgNewCrlPolicy::~CDlgNewCrlPolicy() = default;

void CDlgNewCrlPolicy::FillDialog()
{
    FillShared(true);
    m_ui->checkNameButton->setIcon(gui::TarnelIcon(kCheckNameBitmap));
    // Filling in a template's name has just enabled the button through textChanged. It is switched
    // off again until the user edits the name.
    m_ui->checkNameButton->setEnabled(false);
}

void CDlgNewCrlPolicy::OnCheckName()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    // The result is ignored: this silent pass moves the focus to the first control that still
    // fails, and the name is checked on the server regardless. It is therefore read from the edit
    // below, not from m_saved.
    CheckForm(false, false);
    const QString name = m_ui->nameEdit->text();
    int exists = 0, result = 0;
    {
        // The inner block ends the wait cursor before a message box opens.
        const WaitCursor wait;
        const BrixHandles h = doc->GetHandles();
        result = brix_CheckCrlPolicyName(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), W(name),
                                         &exists);
    }
    if (result != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(FormatRes(IDS_CRLPOL_NAME_EXISTS, name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_CRLPOL_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
}

void CDlgNewCrlPolicy::CreatePolicy()
{
    CRovDoc* doc = GetDoc();
    CDynBuff guid;
    // Without a document or a new GUID nothing is sent, and the dialog stays open without a
    // message.
    if (!doc || !NewGuidString(guid))
        return;
    if (!CheckForm(false, true))
        return;
    const CrlPolicyValues& v = *m_saved;
    // A period whose section is off is created as 1, while ModifyPolicy sends 0.
    const Sent s = ToSend(1);
    const BrixHandles h = doc->GetHandles();
    int result = 0;
    {
        const WaitCursor wait;
        result = brix_CreateCrlPolicy(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                      guid.GetString(), v.caId, v.fullProfileId, s.deltaProfile, W(v.name),
                                      W(v.description), v.mode, v.reaction, s.delay, v.sort, s.fullValidity,
                                      s.deltaValidity, s.fullGenKind, s.fullPeriod, W(v.fullSchedule), s.deltaGenKind,
                                      s.deltaPeriod, W(v.deltaSchedule), static_cast<uint8_t>(v.publish ? 1 : 0));
    }
    if (result == 0) {
        AfxMessageBox(FormatRes(IDS_CRLPOL_CREATED, v.name), MB_OK | MB_ICONINFORMATION);
        accept();
        return;
    }
    int exists = 0;
    // The failed call does not say why, so the server is asked whether the name is taken. If it
    // is, the user is told so; if not, or if this call fails too, the general message appears.
    // Either way the dialog stays open for another try.
    if (brix_CheckCrlPolicyName(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), W(v.name),
                                &exists) == 0 &&
        exists)
        AfxMessageBox(FormatRes(IDS_CRLPOL_NAME_EXISTS, v.name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
}

// The change of a stored policy.

CDlgModCrlPolicy::CDlgModCrlPolicy(CRovDoc* doc, QWidget* parent, int policyId, bool caLocked,
                                   const CrlPolicyValues& stored)
    : CDlgCrlPolicy(doc, parent, QStringLiteral("CDlgModCrlPolicy"), stored),
      m_ui(std::make_unique<Ui::DlgModCrlPolicy>()),
      m_policyId(policyId),
      m_caLocked(caLocked)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgModCrlPolicy"));
    // The form has no button for checking the name, so just OK and cancel are connected beyond the
    // shared controls.
    Bind(ControlsOf(*m_ui));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgModCrlPolicy::ModifyPolicy);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgModCrlPolicy::reject);
}

CDlgModCrlPolicy::~CDlgModCrlPolicy() = default;

void CDlgModCrlPolicy::FillDialog()
{
    FillShared(false);
    // A locked CA stays selected in its disabled combo, so CheckForm still reads it and its
    // information stays available.
    m_c.ca->setEnabled(!m_caLocked);
    m_c.caInfo->setEnabled(true);
}

void CDlgModCrlPolicy::ModifyPolicy()
{
    CRovDoc* doc = GetDoc();
    // Passing true for anyModeGenKind makes the check read the generation kinds from the combos in
    // whatever mode is selected.
    if (!doc || !CheckForm(true, true))
        return;
    const CrlPolicyValues& v = *m_saved;
    const Sent s = ToSend(0);
    const BrixHandles h = doc->GetHandles();
    int result = 0;
    {
        const WaitCursor wait;
        // The policy is addressed by its id and the name is not sent, so a name changed in the
        // form appears in the closing message but is not stored.
        result = brix_ModifyCrlPolicy(h.connection, h.userContext, h.sessionContext, m_policyId, v.caId,
                                      v.fullProfileId, s.deltaProfile, W(v.description), v.mode, v.reaction, s.delay,
                                      v.sort, s.fullValidity, s.deltaValidity, s.fullGenKind, s.fullPeriod,
                                      W(v.fullSchedule), s.deltaGenKind, s.deltaPeriod, W(v.deltaSchedule),
                                      static_cast<uint8_t>(v.publish ? 1 : 0));
    }
    // After a failure the dialog stays open with the entries, so that OK can be tried again.
    if (result != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_CRLPOL_MODIFIED, v.name), MB_OK | MB_ICONINFORMATION);
    accept();
}

} // namespace policies
