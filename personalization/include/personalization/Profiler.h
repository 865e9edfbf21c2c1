// Card profiling: a blank card's token is initialised through the card
// vendor's own PKCS#11 module (SO-PIN, user PIN and label from the token
// model's profiler XML) before the personalization writes to it.
#pragma once

#include "personalization/PersReport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace card_devices {
class CPcScReader;
}
class CTokenModel;

namespace personalization {


// What profiling takes of the token model. The transport codes are secret.
struct ProfilingModel {
    bool supportsProfiling = false;
    QString modelName;
    QByteArray profilerXml;
    QString transportPin, transportSoPin;
    ~ProfilingModel();
};
ProfilingModel ProfilingModelOf(const CTokenModel& model);

// The program log at level 6; may be empty.
using ProfilerLog = std::function<void(const QString&)>;

// Name and type of a profiler XML; false when it does not parse or lacks them.
bool CheckProfileXml(const QByteArray& xml, QString& name, QString& type);

class CProfiler {
public:
    virtual ~CProfiler() = default;
    virtual bool Init(const QString& modulePath) = 0;
    virtual bool Unload() = 0;
    virtual bool Profile(const card_devices::CPcScReader& reader, const QString& text) = 0;
    virtual bool ParseXML(const QString& text) = 0;
    virtual void Reset() = 0;
};

// The profiler of the "ProfileAse" scheme over the module's own functions.
class CProfilerAse : public CProfiler {
public:
    explicit CProfilerAse(ProfilerLog log = {});
    ~CProfilerAse() override;
    // Loads the module from an absolute path (no search path).
    bool Init(const QString& modulePath) override;
    bool Unload() override;
    bool Profile(const card_devices::CPcScReader& reader, const QString& text) override;
    bool ParseXML(const QString& text) override;
    void Reset() override;
    bool InitTokenAndPin(unsigned long slot);
    // The slot identifier at a position of the module's slot list; -1 outside it.
    long GetModuleSlot(int position);
    unsigned long GetLastResult() const { return m_lastResult; }
    long GetBaseSlot() const { return m_baseSlot; }
    // The label as C_InitToken gets it: 32 bytes, blank-padded.
    QByteArray GetLabel() const { return QByteArray(m_label, sizeof m_label); }

private:
    struct Api;
    void Log(const QString& line) const;
    void Wipe();

    ProfilerLog m_log;
    void* m_module = nullptr;
    Api* m_api = nullptr;
    unsigned char m_soPin[16];
    int m_soPinLength = 0;
    unsigned char m_userPin[16];
    int m_userPinLength = 0;
    char m_label[32];
    unsigned long m_lastResult = 0;
    long m_baseSlot = -1;
};

// Profiles the card in the reader when the model asks for it; the vendor
// module is the given path. Lines go to the report when there is one.
bool ProfileToken(IPersReport* report, const card_devices::CPcScReader* reader, const ProfilingModel* model,
                  const QString& modulePath, const ProfilerLog& log = {});

} // namespace personalization
