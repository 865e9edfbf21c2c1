// Token models of a server: the model's fields and its model data (an XML
// description or a binary configuration block) parsed into slot mappings and
// PIN code rules.
#pragma once

#include "remote/BrixTraits.h"
#include "remote/UlvRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The rule for one PIN or SO-PIN code.
struct CCode_DATA {
    int source = 0;  // 0 keep, 1 the owner gives it, 2 the system generates it
    int syntax = 0;  // 0 ASCII numeric, 1 HEX binary, 2 HEX string
    int length = 4;  // 1 to 64
    int save = 1;
    int print = 1;
    // Puts every value out of range right; the number of corrections.
    int Validate();
};

class CTokenModel : public remote::CUlvRecord<brixfn::GetTokenModelByID> {
public:
    static constexpr int kXml = 0xA55A;
    static constexpr int kPkcs11Block = 0xFEDC;
    static constexpr int kCspBlock = 0xCDEF;
    // Bounds of the counts a model may give.
    static constexpr int kMaxSlots = 64;
    static constexpr int kMaxMappings = 256;

    explicit CTokenModel(IBrixDocument& doc) : CUlvRecord(doc) {}
    ~CTokenModel() override;
    // Fetches and parses; false when the call failed or the model data is refused.
    bool Load(int id);
    // Parses model data (also used on data not fetched); false when refused.
    bool ParseModelData(const QByteArray& data);

    int GetTokenType() const { return Out<"tokenType">(); }
    QString GetName() const { return Str(Text<"name">()); }
    QString GetDescription() const { return Str(Text<"description">()); }
    bool HasChip() const { return Out<"hasChip">() == 1; }
    bool HasMifare() const { return Out<"hasMifare">() == 1; }
    // The module library the server names; load it only through ResolvePkcs11Module.
    QString GetLibraryField() const { return Str(Text<"pkcs11Library">()); }
    // The transport codes as received; never copied, logged or shown.
    const char16_t* GetTransportSoPin() const { return Text<"transportSoPin">(); }
    const char16_t* GetTransportPin() const { return Text<"transportPin">(); }

    int GetKind() const { return m_kind; }
    bool IsCsp() const { return m_csp; }
    bool IsPkcs11() const { return m_pkcs11; }
    int GetVersion() const { return m_version; }
    int GetSlotCount() const { return m_slotCount; }
    int GetPinPolicy() const { return m_pinPolicy; }
    int GetSoPinPolicy() const { return m_soPinPolicy; }
    const std::vector<CCode_DATA>& GetPinCodes() const { return m_pins; }
    const std::vector<CCode_DATA>& GetSoPinCodes() const { return m_soPins; }
    bool IsDamaged() const { return m_damaged; }
    bool IsAutomatic() const { return m_automatic; }
    const QString& GetPkcs11Library() const { return m_pkcs11Library; }
    const QString& GetCspProvider() const { return m_cspProvider; }
    const QString& GetMifareType() const { return m_mifareType; }

    // Handle index to PKCS#11 slot.
    bool GetSlots(std::map<int, int>& slotMap) const;
    // New tokens are profiled before personalization, by the profiling definition.
    bool SupportsProfiling() const { return Out<"profileNewTokens">() == 1; }
    QByteArray GetProfilerData() const
    {
        const CDynBuff& b = Out<"profilingDefinition">().buffer;
        return QByteArray(b.GetCharData(), b.GetSize());
    }
    // The name and type of the profiling definition; false when it has none.
    bool GetProfilerInfo(QString& name, QString& type) const;
    // Appends the model's description for the operator; the transport codes
    // are masked.
    void GetSummary(QString& text) const;

    bool CanPrintObverse() const { return m_front; }
    bool CanPrintReverse() const { return m_back; }
    bool HasGraphicPersonalization() const { return Out<"graphicPersonalization">() != 0 && (m_front || m_back); }
    bool HasProfiler() const { return HasMifare() && !m_mifareType.isEmpty(); }
    bool UsesStockCodes() const { return Out<"transportPinsFromStock">() == 1; }
    bool MatchSlotsBySubstring() const { return m_virtualReaders; }
    bool HasMapBlock() const { return HasChip() && (m_csp || m_pkcs11); }

    // The module to load for this model: a path of the allowed list that the
    // model's library names (the same file, or a bare file name equal to the
    // allowed path's). False with the refusal message otherwise.
    bool ResolvePkcs11Module(const QStringList& allowed, QString& path, QString& message) const;

private:
    static QString Str(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
    void Reset();
    bool ParseBlock(const QByteArray& data);
    bool ParseXml(const QByteArray& data);
    void AppendMapping(QString& text) const;

    int m_kind = 0;
    bool m_csp = false, m_pkcs11 = false, m_front = false, m_back = false, m_virtualReaders = false;
    int m_version = 0, m_blockSize = 0, m_slotCount = 0, m_pinPolicy = 0, m_soPinPolicy = 0;
    std::map<int, int> m_mapping;
    std::vector<CCode_DATA> m_pins, m_soPins;
    bool m_damaged = false, m_automatic = true;
    QString m_pkcs11Library, m_cspProvider, m_mifareType;
};

// The PKCS#11 modules this workstation lets a token model load: the
// profile's "HSM\AllowedPkcs11" list (paths separated by ";"), or, when it
// is not set, the modules the profile itself names (account, terminal and
// personalization token).
QStringList AllowedPkcs11Modules(const QString& profileName);
