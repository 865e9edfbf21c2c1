// The batch import file on arbitrary bytes, in both code pages, as a
// subscriber file and as a list: a load refuses the file or gives records
// whose columns and tags the runs can use, never a crash.
#include "issuance/TxtDbase.h"
#include "remote/CliAttrValueBase.h"

#include "fuzz_input_file.h"

#include <array>
#include <memory>

namespace {

class Profile : public remote::ISubscriberProfile {
public:
    Profile()
    {
        m_attrs[0].label = QStringLiteral("commonName");
        m_attrs[1].label = QStringLiteral("email");
        m_attrs[1].position = 1;
        m_slots = {&m_attrs[0], &m_attrs[1]};
    }
    int GetId() const override { return 1; }
    QString GetName() const override { return QStringLiteral("Osoba"); }
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return m_slots; }

private:
    std::array<remote::SubscriberAttr, 2> m_attrs;
    std::array<const remote::SubscriberAttr*, 2> m_slots{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto profile = std::make_shared<const Profile>();
    const QString path = FuzzInputFile(data, size, "import.txt");
    for (const int conversion : {0, issuance::CTxtDbase::kUtf8}) {
        for (const bool listMode : {false, true}) {
            issuance::CTxtDbase db(nullptr, path, listMode);
            db.SetConversion(conversion);
            if (!listMode)
                db.SetSubscriberProfile(profile);
            if (!db.Load())
                continue;
            for (int n = 1; n < issuance::CTxtDbase::kMaxCertificates; ++n)
                db.GetCertificateColumns(n);
            for (int i = 0; i < db.GetRecordCount(); ++i) {
                db.GetRecord(i);
                QString text = QStringLiteral("$$commonName $$email $$Cert_1_CN");
                db.ReplaceRecordTags(text, i + 1);
                QString name = QStringLiteral("$$parentNodeName/$$commonName.p12");
                db.ReplaceRecordTags(name, i + 1, true);
            }
        }
    }
    return 0;
}
