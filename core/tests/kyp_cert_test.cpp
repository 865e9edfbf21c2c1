// Certificates, CRLs, names, extensions, attributes and QC statements
// through the wrappers, checked with openssl x509, crl and asn1parse.
#include "KypTestSupport.h"

#include <QDateTime>

namespace {

// What openssl asn1parse prints for the DER.
std::string Asn1Parse(const Scratch& scratch, const Bytes& der)
{
    // The same file is overwritten at each call, which works because openssl has finished with it
    // before the text is returned.
    const std::string path = scratch("parse.der");
    WriteBytes(path, der);
    return Openssl({"asn1parse", "-inform", "DER", "-in", path});
}

// Runs one of the library's write functions on a new buffer and returns the bytes. The caller's
// lambda binds the object, so one helper serves names, extensions, attributes and statements. A
// failed write is recorded and the test goes on with whatever the buffer holds.
template <class Write>
Bytes Encoded(Write&& write)
{
    Cbuffer buffer;
    buffer.Create();
    EXPECT_EQ(write(buffer.GetHandle()), KYP_OK);
    return BytesOf(buffer);
}

// Looks for each part on its own, in no particular order, and prints the whole text when one is
// missing.
void ExpectAll(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

} // namespace

TEST(KypCertificates, CertificatesAndCrlsRoundTripLikeTheCommandLine)
{
    const auto& p = Pki();
    Scratch scratch;
    CommandLineCa ca(scratch);
    const std::string crlPem = ca.Crl();
    // The first field serves as the openssl subcommand and also selects the wrapper class below.
    const struct {
        const char* tool;
        std::string pem;
    } cases[] = {{"x509", p.operator_cert}, {"crl", crlPem}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string toolDer = scratch("tool.der"), toolPem = scratch("tool.pem");
        Openssl({c.tool, "-in", c.pem, "-outform", "DER", "-out", toolDer});
        Openssl({c.tool, "-inform", "DER", "-in", toolDer, "-outform", "PEM", "-out", toolPem});
        const std::string mineDer = scratch("mine.der"), minePem = scratch("mine.pem");
        const bool isCert = std::string(c.tool) == "x509";
        // Reads with the format left to the wrapper and writes in the one asked for. The ASSERTs
        // leave only this lambda, so after a failed read the comparisons below still run and fail
        // in turn.
        auto roundTrip = [&](const std::string& in, const std::string& out, int format) {
            if (isCert) {
                Cx509cert cert;
                ASSERT_TRUE(cert.NewFile(in.c_str()));
                ASSERT_TRUE(cert.WriteFile(out.c_str(), format));
            } else {
                Cx509crl crl;
                ASSERT_TRUE(crl.NewFile(in.c_str()));
                ASSERT_TRUE(crl.WriteFile(out.c_str(), format));
            }
        };
        roundTrip(c.pem, mineDer, KYP_FORMAT_DER);
        // Starts from the wrapper's own DER, so this step shows that NewFile also takes DER and
        // not just PEM.
        roundTrip(mineDer, minePem, KYP_FORMAT_PEM);
        EXPECT_EQ(ReadBytes(mineDer), ReadBytes(toolDer));
        EXPECT_EQ(ReadBytes(minePem), ReadBytes(toolPem));
    }
}

TEST(KypCertificates, ReadingReplacesOrEmptiesTheWrapper)
{
    const auto& p = Pki();
    Cx509cert cert;
    EXPECT_EQ(cert.GetNotAfter(), nullptr);
    ASSERT_TRUE(cert.NewFile(p.ca_cert.c_str()));
    ASSERT_TRUE(cert.NewFile(p.operator_cert.c_str()));  // frees the CA certificate first
    const int64_t* end = cert.GetNotAfter();
    ASSERT_NE(end, nullptr);
    // openssl prints a line such as "notAfter=2030-01-02 03:04:05Z". Cutting after the equals
    // sign, trimming the newline and putting a T for the space gives 2030-01-02T03:04:05Z, which
    // Qt reads as UTC.
    std::string out = Openssl({"x509", "-noout", "-enddate", "-dateopt", "iso_8601", "-in", p.operator_cert});
    const QString iso = QString::fromStdString(out.substr(out.find('=') + 1)).trimmed().replace(u' ', u'T');
    EXPECT_EQ(*end, QDateTime::fromString(iso, Qt::ISODate).toSecsSinceEpoch()) << out;

    // A failed read does not keep the former certificate: the operator's one is gone and the
    // wrapper is empty.
    EXPECT_FALSE(cert.NewFile("/nonexistent/cert.pem"));
    EXPECT_FALSE(cert.IsSet());
    const Bytes junk{0x30, 0x01, 0x00};
    Cx509crl crl;
    EXPECT_FALSE(crl.NewMem(junk.data(), 3, KYP_FORMAT_DER));
    CVCert cv;
    EXPECT_FALSE(cv.NewMem(junk.data(), 3));
    // This method throws where NewMem returns false. The result code stays readable in the wrapper
    // after the exception.
    EXPECT_THROW(cv.cvcert_new_file("/nonexistent/cv.cvcert"), RovAPIException);
    EXPECT_EQ(cv.GetLastResult(), KYP_ERR_FILE_OPEN);
}

TEST(KypCertificates, NameAndExtensionsPrintAsBuilt)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Scratch scratch;
    Cdistname name;
    name.Create();
    EXPECT_EQ(status.texts, std::vector<QString>{QStringLiteral("Trwa tworzenie nowego podmiotu")});
    AddRdns(name, {{KYP_OID_COUNTRY_NAME, KYP_ASN1_PRINTABLESTRING, "PL"},
                   {KYP_OID_ORGANIZATION_NAME, KYP_ASN1_UTF8STRING, "Urząd"},
                   {KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Jan Kowalski"}});
    EXPECT_EQ(name.GetLength(), 3);
    ExpectAll(Asn1Parse(scratch, Encoded([&](buffer_t* b) { return distname_write_buf(name.GetHandle(), b); })),
              {":countryName", "PRINTABLESTRING   :PL", ":organizationName", ":commonName",
               "UTF8STRING        :Jan Kowalski"});
    // Removes the entries but keeps the name object, whose length can still be asked.
    name.ClearRdn();
    EXPECT_EQ(name.GetLength(), 0);

    Cextensions list;
    list.Create();
    Cextension ext;
    buffer_t* usage = buffer_new_mem("\x03\x02\x07\x80", 4);
    // The extension starts with another OID and as not critical; the two setters below change
    // both, and the printed list shows the changed values.
    ASSERT_EQ(extension_new_id(ext.GetHandleRef(), KYP_OID_SUBJECT_KEY_IDENTIFIER, 0, usage), KYP_OK);
    // The buffer is freed before the list is encoded, yet its bytes still appear in the dump, so
    // the extension does not depend on it.
    buffer_free(&usage);
    ext.SetOid(KYP_OID_KEY_USAGE);
    ext.SetCritical(1);
    list.AddExt(ext);
    // Adding hands the extension to the list and empties the wrapper, so just one of them frees
    // it.
    EXPECT_FALSE(ext.IsSet());
    Cextension kept;
    buffer_t* der = buffer_new_mem("\x30\x03\x01\x01\xFF", 5);
    ASSERT_EQ(extension_new_id(kept.GetHandleRef(), KYP_OID_BASIC_CONSTRAINTS, 0, der), KYP_OK);
    buffer_free(&der);
    // With keep set the wrapper holds on to its handle after the extension is added, and for a
    // while both it and the list point to one object.
    kept.SetKeep(true);
    list.AddExt(kept);
    EXPECT_TRUE(kept.IsSet());
    // This has to be set before the wrapper is destroyed; otherwise it would free an extension
    // that the list has already freed in ClearExt.
    kept.SetNotOwned(true);  // the list frees it
    EXPECT_EQ(extensions_get_length(list.GetHandle()), 2);
    // The BOOLEAN is the critical flag of the key usage, 255 being DER's true. The extension
    // values appear as hex because they are wrapped in octet strings.
    ExpectAll(Asn1Parse(scratch, Encoded([&](buffer_t* b) { return extensions_write_buf(list.GetHandle(), b); })),
              {":X509v3 Key Usage", "BOOLEAN           :255", "[HEX DUMP]:03020780",
               ":X509v3 Basic Constraints", "[HEX DUMP]:30030101FF"});
    list.ClearExt();
    EXPECT_EQ(extensions_get_length(list.GetHandle()), 0);
}

TEST(KypCertificates, QcSignatureTypeStatements)
{
    Scratch scratch;
    const std::string oid = oid_id_to_oid(KYP_OID_QC_SIGNATURE_TYPE);
    // Names are matched with their case: inPerson gives 1, while InPerson, like an empty name,
    // falls back to 0.
    const struct {
        const char16_t* name;
        const char* value;
    } cases[] = {{u"inPerson", ":01"},         {u"qualifiedAgent", ":02"}, {u"organsMember", ":03"},
                 {u"organOfGovernment", ":04"}, {u"InPerson", ":00"},       {u"", ":00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        // The list comes back as a bare pointer that the caller must free.
        qcstmts_t* list = BuildQcSemantics(QString::fromUtf16(c.name));
        ASSERT_NE(list, nullptr);
        const std::string printed =
            Asn1Parse(scratch, Encoded([&](buffer_t* b) { return qcstmts_write_buf(list, b); }));
        qcstmts_free(&list);
        // The joined string is a temporary that lives until this statement ends, so its c_str must
        // not be stored for use after it.
        ExpectAll(printed, {oid.c_str(), (std::string("ENUMERATED        ") + c.value).c_str()});
    }
}

TEST(KypCertificates, AttributeSetsHoldOneAttribute)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Scratch scratch;
    Cattribs decision;
    EXPECT_EQ(decision.AddIntAttrib(5, KYP_OID_REQUEST_DECISION), 0);
    // The second value replaces the first: the length stays 1 and the encoding shows 01, not 05.
    // Here success is 0, whereas AddUtf8Attrib returns true.
    EXPECT_EQ(decision.AddIntAttrib(1, KYP_OID_REQUEST_DECISION), 0);
    EXPECT_EQ(attribs_get_length(decision.GetHandle()), 1);
    EXPECT_EQ(status.texts.back(), QStringLiteral("Tworzenie podpisu operatora"));
    ExpectAll(Asn1Parse(scratch, Encoded([&](buffer_t* b) { return attribs_write_buf(decision.GetHandle(), b); })),
              {oid_id_to_oid(KYP_OID_REQUEST_DECISION), "INTEGER           :01"});

    Cattribs friendly;
    EXPECT_TRUE(friendly.AddUtf8Attrib(QStringLiteral("Zażółć")));
    EXPECT_TRUE(friendly.AddUtf8Attrib(QStringLiteral("Ab")));
    EXPECT_EQ(attribs_get_length(friendly.GetHandle()), 1);
    // The text goes in through a method named for UTF-8 but is encoded as a BMPString, and that is
    // the type to expect in the output.
    ExpectAll(Asn1Parse(scratch, Encoded([&](buffer_t* b) { return attribs_write_buf(friendly.GetHandle(), b); })),
              {":friendlyName", "BMPSTRING"});
}

TEST(KypCertificates, CertificateChainFreesItsFilledSlots)
{
    RecordingHook hook;
    ScopedSeam<IExceptionHook> installed(hook);
    Cx509certChain chain;
    chain.Alloc(3);
    ASSERT_EQ(chain.GetCount(), 3u);
    // Slot 1 is left empty on purpose, so freeing the chain has to step over a null between two
    // certificates.
    for (uint32_t i : {0u, 2u})
        ASSERT_EQ(x509cert_new_file(chain.GetSlot(i), KYP_FORMAT_ANY, Pki().ca_cert.c_str()), KYP_OK);
    EXPECT_EQ(*chain.GetSlot(1), nullptr);
    // Slot 1 has an address that holds null; slot 3 is out of range and has no address at all.
    EXPECT_EQ(chain.GetSlot(3), nullptr);
    // The old certificates are freed even though the new size is refused. With 8-byte pointers
    // 2^30 slots would need 8 GiB; the chain ends up empty and the failure is reported, not
    // thrown.
    chain.Alloc(1u << 30);
    EXPECT_EQ(chain.GetCount(), 0u);
    ASSERT_EQ(hook.entries.size(), 1u);
    EXPECT_EQ(hook.entries[0].kind, "CMemoryException");
}

// A certificate's public key as openssl writes it; two certificates of one
// key give the same bytes, of other keys other bytes.
TEST(KypCertificates, PublicKeyIsTheCertificatesSubjectPublicKeyInfo)
{
    const auto& p = Pki();
    Scratch scratch;
    const std::string spki = scratch("spki.der");
    Openssl({"x509", "-in", p.operator_cert, "-noout", "-pubkey", "-out", scratch("spki.pem")});
    Openssl({"pkey", "-pubin", "-in", scratch("spki.pem"), "-outform", "DER", "-out", spki});
    const Bytes expected = ReadBytes(spki);

    Cx509cert operatorCert, caCert, empty;
    ASSERT_TRUE(operatorCert.NewFile(p.operator_cert.c_str()));
    ASSERT_TRUE(caCert.NewFile(p.ca_cert.c_str()));
    const QByteArray mine = operatorCert.PublicKeyDer();
    EXPECT_EQ(Bytes(mine.begin(), mine.end()), expected);
    EXPECT_NE(caCert.PublicKeyDer(), mine);
    EXPECT_TRUE(empty.PublicKeyDer().isEmpty());

    // The same key certified again.
    const std::string again = scratch("again.pem");
    // Signs the operator's certificate again with its own key. Validity and signature change while
    // the public key stays, so a comparison of whole certificates would differ here.
    Openssl({"x509", "-in", p.operator_cert, "-signkey", p.operator_key, "-days", "1", "-out", again});
    Cx509cert renewed;
    ASSERT_TRUE(renewed.NewFile(again.c_str()));
    EXPECT_EQ(renewed.PublicKeyDer(), mine);
}
