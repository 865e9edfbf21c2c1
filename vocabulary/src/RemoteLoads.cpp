// What the request-content builder and the X.509 profile store read from the
// server through the session's connection.
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/X509Prof.h"

#include "core/ListText.h"
#include "remote/UlvRecord.h"

namespace vocabulary {

namespace {

// One call of F for an identifier, its outputs read by name.
template <class F>
class PolicyRecord : public remote::CUlvRecord<F> {
public:
    explicit PolicyRecord(IBrixDocument& doc) : remote::CUlvRecord<F>(BrixSource(doc)) {}
    using remote::CUlvRecord<F>::Out;
};

// Copies the characters out, so the result does not depend on the buffer's lifetime.
QString WideText(const CDynBuff& buffer)
{
    return ListTextView(buffer).toString();
}

// The call object that reads two outputs of F for a policy; none without a session.
template <class Call, class F, remote::OutName First, remote::OutName Second>
Call TwoOutputs(IBrixDocument* doc)
{
    // An empty call object stands for "no session"; the receiver has to test for it before
    // calling.
    if (!doc)
        return {};
    // The lambda keeps the bare document pointer, so it must not be called after the document is
    // gone.
    return [doc](int32_t id, auto* first, auto* second) {
        PolicyRecord<F> r(*doc);
        r.Load(id);
        *first = r.template Out<First>();
        *second = r.template Out<Second>();
        // Both outputs are assigned whatever the server answered, so the result code decides
        // whether they mean anything.
        return r.GetResult();
    };
}

QString FetchError(const char* what, int result)
{
    // For example, what = "GetCertPolicyMapXml" and result 5 give "GetCertPolicyMapXml: the server
    // answered 5".
    return QStringLiteral("%1: the server answered %2").arg(QLatin1String(what)).arg(result);
}

} // namespace

bool IdReqInterface::LoadPolicyPeriods()
{
    return LoadPolicyPeriods(
        TwoOutputs<PeriodsCall, brixfn::GetCertPolicyPeriods, "certValidity", "keyUsagePeriod">(m_pDoc));
}

bool IdReqInterface::LoadPublishAndArchive()
{
    return LoadPublishAndArchive(
        TwoOutputs<PublishCall, brixfn::GetCertPolicyPublishAndArch, "out1", "archiveKey">(m_pDoc));
}

bool IdReqInterface::LoadPolicyXml()
{
    // Drops the message of an earlier load, so a success does not leave an old error behind.
    m_strError.clear();
    if (!m_pDoc)
        return Refuse(QStringLiteral("no session"));
    // Two server calls in a fixed order: the map is requested only after the profile arrived, and
    // nothing is parsed until both succeeded. The first failure ends the load with the name of the
    // call and its code.
    PolicyRecord<brixfn::GetCertPolicyProfileXml> profile(*m_pDoc);
    profile.Load(m_iPolicyId);
    if (profile.GetResult() != 0)
        return Refuse(FetchError("GetCertPolicyProfileXml", profile.GetResult()));
    PolicyRecord<brixfn::GetCertPolicyMapXml> map(*m_pDoc);
    map.Load(m_iPolicyId);
    if (map.GetResult() != 0)
        return Refuse(FetchError("GetCertPolicyMapXml", map.GetResult()));
    return LoadPolicyProfile(g_RovXmlCertPolicy, WideText(profile.Out<"profileXml">()),
                             WideText(map.Out<"mapXml">()));
}

CRovX509Prof::FetchCall X509ProfFetch(IBrixDocument& doc)
{
    // Captures the document by reference: the returned call must not outlive it.
    return [&doc](int32_t id, CRovX509Prof::Fetched& out) {
        PolicyRecord<brixfn::GetX509ProfByID> r(doc);
        r.Load(id);
        // On failure out is left untouched and the server's code is passed on.
        if (r.GetResult() != 0)
            return r.GetResult();
        const remote::UlvBytes& xml = r.Out<"profileXml">();
        // The profile XML is decoded from raw bytes as UTF-8 with an explicit length, unlike the
        // name and description, which go through WideText.
        out.xml = QString::fromUtf8(xml.buffer.GetCharData(), xml.buffer.GetSize());
        out.type = r.Out<"profTypeId">();
        out.name = WideText(r.Out<"name">());
        out.description = WideText(r.Out<"description">());
        return 0;
    };
}

} // namespace vocabulary
