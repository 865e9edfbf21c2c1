// ASN.1 values, names, general names, extensions, attributes and QC
// statements, checked against the openssl command line.
#include "own.h"
#include "pki_support.h"

#include "kyp/asn1.h"
#include "kyp/attr.h"
#include "kyp/ext.h"
#include "kyp/gname.h"
#include "kyp/name.h"
#include "kyp/oid.h"

#include <cstring>

using namespace pkitest;
using namespace kyptest;

namespace {

using Str = Own<asn1_str_t, asn1_str_free>;
using DistName = Own<distname_t, distname_free>;
using Names = Own<gnames_t, gnames_free>;
using Exts = Own<extensions_t, extensions_free>;

// openssl asn1parse of DER bytes, indented.
std::string Asn1Parse(const Bytes& der)
{
    // The DER goes through a scratch file because the tool is told to read a path. A failing run
    // is only recorded, not fatal, so the caller carries on with whatever landed in out and then
    // also reports its own missing line.
    Scratch scratch;
    WriteBytes(scratch("in.der"), der);
    std::string out;
    EXPECT_EQ(Openssl({"asn1parse", "-inform", "DER", "-i", "-in", scratch("in.der")}, &out), 0);
    return out;
}

// Every line expected, in order, in the tool's output.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines)
{
    // The search resumes right after each match, so an entry listed twice must occur twice, while
    // any other output in between is skipped. ASSERT_NE leaves only this helper; the calling test
    // continues after a miss.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing '" << line << "' in\n" << out;
        at = found + line.size();
    }
}

// Runs any of the library's *_write_buf functions into a fresh buffer and returns the bytes. T is
// deduced from both arguments, and deduction applies no conversions, so callers holding an Own
// wrapper must pass its raw pointer, as in Der(asn1_str_write_buf, s.p).
template <class T>
Bytes Der(int (*write)(const T*, buffer_t*), const T* obj)
{
    Buffer buf(buffer_new());
    EXPECT_EQ(write(obj, buf), KYP_OK);
    return BytesOf(buf);
}

// Hands back a raw pointer that the caller has to put in an Own wrapper or pass to a setter that
// takes it over. The length comes from the std::string and not from a terminator, so a BMPString
// such as "\0a" built with its size keeps its leading zero byte.
asn1_str_t* NewStr(int tag, const std::string& text)
{
    asn1_str_t* s = nullptr;
    EXPECT_EQ(asn1_str_new_str(&s, tag, text.data(), static_cast<int>(text.size())), KYP_OK);
    return s;
}

// Builds one RDN, which may carry several attributes, in the order listed. Names are resolved with
// oid_lname_to_id; a misspelt one gives 0, which typeval_new_str refuses, so the typo shows up as
// a failed expectation. The raw result is meant to go straight into distname_add_rdn.
rdn_t* NewRdn(std::initializer_list<std::tuple<const char*, int, std::string>> attrs)
{
    rdn_t* rdn = nullptr;
    EXPECT_EQ(rdn_new(&rdn), KYP_OK);
    for (const auto& [name, tag, value] : attrs) {
        typeval_t* tv = nullptr;
        EXPECT_EQ(typeval_new_str(&tv, oid_lname_to_id(name), tag, value.data(), static_cast<int>(value.size())),
                  KYP_OK);
        EXPECT_EQ(rdn_add_attr(rdn, tv), KYP_OK);
    }
    return rdn;
}

// The value is an untyped pointer whose real type must suit the tag: an asn1_str_t for the string,
// address and registered identifier names, a distname_t for a directory name. On success the name
// owns it, which is why callers pass release() or a freshly made object.
gname_t* NewGname(int tag, void* value)
{
    gname_t* g = nullptr;
    EXPECT_EQ(gname_new(&g), KYP_OK);
    EXPECT_EQ(gname_set_value_obj(g, tag, value), KYP_OK);
    return g;
}

TEST(Asn1Str, StringContentIsCheckedAgainstItsTag)
{
    const struct {
        int tag;
        std::string bytes;
        int rc;
    } cases[] = {
        {KYP_ASN1_UTF8STRING, "Zażółć gęślą", KYP_OK},
        {KYP_ASN1_UTF8STRING, "\xC0\xAF", KYP_ERR_CHARSET}, // overlong
        {KYP_ASN1_PRINTABLESTRING, "Jan Kowalski (1)", KYP_OK},
        {KYP_ASN1_PRINTABLESTRING, "a@b", KYP_ERR_CHARSET},
        {KYP_ASN1_IA5STRING, "a@b.pl", KYP_OK},
        {KYP_ASN1_IA5STRING, "\xB1", KYP_ERR_CHARSET},
        {KYP_ASN1_NUMERICSTRING, "12 34", KYP_OK},
        {KYP_ASN1_NUMERICSTRING, "12a", KYP_ERR_CHARSET},
        {KYP_ASN1_BMPSTRING, std::string("\0A\0", 3), KYP_ERR_CHARSET},
        {KYP_ASN1_OCTET_STRING, std::string("\0\xFF", 2), KYP_OK},
        {KYP_ASN1_INTEGER, "1", KYP_ERR_UNSUPPORTED},
    };
    // Two kinds of refusal are told apart: content that breaks the rules of its string type gives
    // KYP_ERR_CHARSET, while a tag that is no string type, INTEGER here, gives
    // KYP_ERR_UNSUPPORTED. The BMPString case has three bytes, which cannot be whole two-byte
    // characters, and an OCTET STRING takes any bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Str s;
        ASSERT_EQ(asn1_str_new_str(&s, c.tag, c.bytes.data(), static_cast<int>(c.bytes.size())), c.rc);
        if (c.rc != KYP_OK) {
            // A refused string must leave the output pointer null, so that the wrapper has nothing
            // to free.
            EXPECT_EQ(s.p, nullptr);
            continue;
        }
        EXPECT_EQ(asn1_str_get_type(s), c.tag);
        ASSERT_EQ(asn1_str_get_length(s), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::memcmp(asn1_str_get_str(s), c.bytes.data(), c.bytes.size()), 0);
    }
}

TEST(Asn1Str, Utf8TextBecomesABmpString)
{
    Str s;
    // With -1 the source runs to its terminator. The 7 bytes of UTF-8 become four big-endian
    // units: Ł is U+0141, giving 01 41, then 00 F3, 00 64 and 01 7A, so the header is tag 1E with
    // length 8.
    ASSERT_EQ(asn1_str_new_utf8_str(&s, KYP_ASN1_BMPSTRING, "Łódź", -1), KYP_OK);
    const Bytes expected{0x1E, 0x08, 0x01, 0x41, 0x00, 0xF3, 0x00, 0x64, 0x01, 0x7A};
    EXPECT_EQ(Der(asn1_str_write_buf, s.p), expected);
    Str bad;
    // PrintableString has no Polish letters, so the text is refused and not transliterated.
    EXPECT_EQ(asn1_str_new_utf8_str(&bad, KYP_ASN1_PRINTABLESTRING, "Łódź", -1), KYP_ERR_CHARSET);
}

TEST(Asn1Values, IntegersTimesIdentifiersAndBooleans)
{
    Str num, en, time, utc, oid, flag;
    // One signed byte reaches down to -128 only, so -129 is the first negative value that needs
    // two content bytes, FF 7F. It catches an encoder that drops a leading byte it still needs for
    // the sign.
    ASSERT_EQ(asn1_int_new_long(&num, KYP_ASN1_INTEGER, -129), KYP_OK);
    ASSERT_EQ(asn1_int_new_long(&en, KYP_ASN1_ENUMERATED, 3), KYP_OK);
    long v = 0;
    EXPECT_EQ(asn1_int_get_long(num, &v), KYP_OK);
    EXPECT_EQ(v, -129);
    EXPECT_EQ(Der(asn1_str_write_buf, num.p), (Bytes{0x02, 0x02, 0xFF, 0x7F}));
    EXPECT_EQ(Der(asn1_str_write_buf, en.p), (Bytes{0x0A, 0x01, 0x03}));

    // A leap day one second before midnight checks the calendar arithmetic: 1709251199 is one
    // second short of 2024-03-01 00:00:00 UTC.
    ASSERT_EQ(asn1_time_new_str(&time, KYP_ASN1_GENERALIZEDTIME, "20240229235959Z"), KYP_OK);
    int64_t seconds = 0;
    EXPECT_EQ(asn1_time_get_time(time, &seconds), KYP_OK);
    EXPECT_EQ(seconds, 1709251199);
    // UTCTime has a two-digit year, and X.509 reads 00 to 49 as 20xx. Year 49 is the last on that
    // side, so the result must be the final second of 2049 and not of 1949.
    ASSERT_EQ(asn1_time_new_str(&utc, KYP_ASN1_UTCTIME, "491231235959Z"), KYP_OK);
    EXPECT_EQ(asn1_time_get_time(utc, &seconds), KYP_OK);
    EXPECT_EQ(seconds, 2524607999);
    // In turn: a day that February 2024 lacks, seconds with one digit missing, no zone at all, and
    // an offset in place of Z. DER allows only the Z form.
    for (const char* bad : {"20240230000000Z", "2024022923595Z", "20240229235959", "20240229235959+0100"}) {
        Str t;
        EXPECT_EQ(asn1_time_new_str(&t, KYP_ASN1_GENERALIZEDTIME, bad), KYP_ERR_INVALID_ARG) << bad;
    }

    ASSERT_EQ(asn1_oid_new(&oid), KYP_OK);
    ASSERT_EQ(asn1_oid_set_id(oid, KYP_OID_SUBJECT_ALT_NAME), KYP_OK);
    char dotted[64];
    EXPECT_EQ(asn1_oid_get_oid(oid, dotted, sizeof dotted), KYP_OK);
    EXPECT_STREQ(dotted, "2.5.29.17");
    // The dotted text takes 9 characters and a terminator, so 5 bytes cannot hold it and the call
    // must report that instead of cutting the text short.
    EXPECT_EQ(asn1_oid_get_oid(oid, dotted, 5), KYP_ERR_BUFFER_SMALL);
    // An identifier outside the table is refused without touching the object, which the next line
    // proves by still finding the earlier one.
    EXPECT_EQ(asn1_oid_set_id(oid, 99999), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(asn1_oid_get_id(oid), KYP_OID_SUBJECT_ALT_NAME);

    ASSERT_EQ(asn1_str_new(&flag), KYP_OK);
    // Any nonzero int counts as true, but DER permits a single encoding of it, so 7 has to be
    // written as FF and not as 07.
    ASSERT_EQ(asn1_bool_set_int(flag, 7), KYP_OK);
    EXPECT_EQ(Der(asn1_str_write_buf, flag.p), (Bytes{0x01, 0x01, 0xFF}));
}

TEST(Oid, NamesAndNumbers)
{
    // Long names are looked up without regard to case. An unknown name gives 0, which therefore
    // serves as "no identifier" elsewhere, for example when typeval_new_str refuses it.
    EXPECT_EQ(oid_lname_to_id("commonName"), KYP_OID_COMMON_NAME);
    EXPECT_EQ(oid_lname_to_id("COMMONNAME"), KYP_OID_COMMON_NAME);
    EXPECT_EQ(oid_lname_to_id("noSuchName"), 0);
    EXPECT_STREQ(oid_lname_to_sname("commonName"), "CN");
    EXPECT_STREQ(oid_lname_to_sname("countryName"), "C");
    EXPECT_EQ(oid_lname_to_sname("serialNumber"), nullptr); // no name but its long one
    EXPECT_STREQ(oid_oid_to_lname("2.5.4.10"), "organizationName");
    EXPECT_EQ(oid_oid_to_id("1.2.840.113549.1.7.2"), KYP_OID_SIGNED_DATA);
    EXPECT_STREQ(oid_id_to_oid(KYP_MD_SHA256), "2.16.840.1.101.3.4.2.1");
    // Every number of the table maps to an identifier and back.
    for (int id = 1; id < 2000; ++id) {
        // Identifiers have gaps, and a null text marks one to skip. Going to the dotted text and
        // back also catches two identifiers that share one number, because the reverse lookup
        // could return only one of them. An entry numbered 2000 or above would need a higher
        // bound.
        if (const char* dotted = oid_id_to_oid(id)) {
            EXPECT_EQ(oid_oid_to_id(dotted), id) << dotted;
        }
    }
}

TEST(Distname, BuildsPrintsAndReadsBack)
{
    DistName dn;
    ASSERT_EQ(distname_new(&dn), KYP_OK);
    EXPECT_EQ(distname_get_length(dn), 0);
    // The name takes over each RDN it is given, so the raw pointers from NewRdn are not freed
    // here.
    ASSERT_EQ(distname_add_rdn(dn, NewRdn({{"countryName", KYP_ASN1_PRINTABLESTRING, "PL"}})), KYP_OK);
    ASSERT_EQ(distname_add_rdn(dn, NewRdn({{"organizationName", KYP_ASN1_UTF8STRING, "Urząd"}})), KYP_OK);
    ASSERT_EQ(distname_add_rdn(dn, NewRdn({{"commonName", KYP_ASN1_UTF8STRING, "Jan"},
                                           {"serialNumber", KYP_ASN1_PRINTABLESTRING, "PNOPL-1"}})),
              KYP_OK);
    // The length counts RDNs and not attributes: four attributes were added, but commonName and
    // serialNumber share one RDN.
    EXPECT_EQ(distname_get_length(dn), 3);

    const Bytes der = Der(distname_write_buf, dn.p);
    // The expected organization stops at "Urz", before the first non-ASCII letter, so the match
    // does not depend on how the tool shows such bytes. In the shared SET, commonName comes first
    // both by insertion and by DER order, its encoding starting 30 0A against 30 0E for
    // serialNumber.
    ExpectInOrder(Asn1Parse(der), {"SET", "OBJECT            :countryName", "PRINTABLESTRING   :PL",
                                   "OBJECT            :organizationName", "UTF8STRING        :Urz",
                                   "SET", "OBJECT            :commonName", "OBJECT            :serialNumber"});
    Buffer text(buffer_new());
    ASSERT_EQ(distname_print_buf(dn, text), KYP_OK);
    const Bytes printed = BytesOf(text);
    // Printing runs backwards, from the last RDN to the first, and also within an RDN, so
    // serialNumber precedes CN. Attributes with a short name use it; serialNumber has none and
    // appears under its long name.
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "serialNumber=PNOPL-1+CN=Jan,O=Urząd,C=PL");

    Buffer in(BufferOf(der));
    DistName back;
    ASSERT_EQ(distname_new_buf(&back, in), KYP_OK);
    ASSERT_EQ(distname_get_length(back), 3);
    // Reading back keeps the encoded order, unlike printing: index 2 is the RDN with two
    // attributes and index 1 is the organization.
    EXPECT_EQ(rdn_get_length(distname_get_rdn(back, 2)), 2);
    typeval_t* tv = rdn_get_attr(distname_get_rdn(back, 1), 0);
    EXPECT_EQ(typeval_get_id(tv), KYP_OID_ORGANIZATION_NAME);
    // The string from typeval_get_str belongs to the caller, hence the wrapper. The RDN and
    // attribute pointers above stay part of the name and must not be freed.
    Str value;
    ASSERT_EQ(typeval_get_str(tv, &value), KYP_OK);
    EXPECT_EQ(asn1_str_get_type(value), KYP_ASN1_UTF8STRING);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(asn1_str_get_str(value)), asn1_str_get_length(value)),
              "Urząd");
    // Encoding the parsed name again must give the same bytes, string types included, since
    // signatures and name comparisons work on the encoding.
    EXPECT_EQ(Der(distname_write_buf, back.p), der);

    // Clearing removes the RDNs but keeps the object usable: it still encodes, as an empty
    // SEQUENCE.
    ASSERT_EQ(distname_clear_rdn(dn), KYP_OK);
    EXPECT_EQ(distname_get_length(dn), 0);
    EXPECT_EQ(Der(distname_write_buf, dn.p), (Bytes{0x30, 0x00}));
}

TEST(Typeval, RefusesUnknownAttributesAndBadText)
{
    typeval_t* tv = nullptr;
    // Identifier 0 is what a failed name lookup yields. The second call has a known attribute but
    // an underscore, which PrintableString lacks. Neither may leave anything in tv.
    EXPECT_EQ(typeval_new_str(&tv, 0, KYP_ASN1_UTF8STRING, "x", -1), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(typeval_new_str(&tv, KYP_OID_COUNTRY_NAME, KYP_ASN1_PRINTABLESTRING, "P_", -1), KYP_ERR_CHARSET);
    EXPECT_EQ(tv, nullptr);
}

// The subjectAltName, subjectDirectoryAttributes and qcStatements
// extensions that the request builders make, in one list.
Exts BuildExtensions()
{
    // Steps here use EXPECT and not ASSERT because gtest's fatal checks work only in functions
    // returning void. A failure is therefore recorded while building goes on.
    Exts list;
    EXPECT_EQ(extensions_new(&list), KYP_OK);

    Names names;
    EXPECT_EQ(gnames_new(&names), KYP_OK);
    Str ip, rid;
    EXPECT_EQ(asn1_str_new_str(&ip, KYP_ASN1_OCTET_STRING, "\x0A\x00\x00\x01", 4), KYP_OK);
    EXPECT_EQ(asn1_oid_new_oid(&rid, "1.2.3.4"), KYP_OK);
    DistName dir;
    EXPECT_EQ(distname_new(&dir), KYP_OK);
    EXPECT_EQ(distname_add_rdn(dir, NewRdn({{"commonName", KYP_ASN1_UTF8STRING, "Dir"}})), KYP_OK);
    // The order of this list is the order of encoding, and both tests using the result depend on
    // it: context tags 1, 2, 6, 7, 8 and then 4. Each release() passes the object to its general
    // name, and gnames_add_name then passes the name to the list.
    for (gname_t* g : {NewGname(KYP_GN_RFC822_NAME, NewStr(KYP_ASN1_IA5STRING, "jan@example.pl")),
                       NewGname(KYP_GN_DNS_NAME, NewStr(KYP_ASN1_IA5STRING, "example.pl")),
                       NewGname(KYP_GN_URI, NewStr(KYP_ASN1_IA5STRING, "http://example.pl/")),
                       NewGname(KYP_GN_IP_ADDRESS, ip.release()), NewGname(KYP_GN_REGISTERED_ID, rid.release()),
                       NewGname(KYP_GN_DIRECTORY_NAME, dir.release())})
        EXPECT_EQ(gnames_add_name(names, g), KYP_OK);

    // Subject directory attributes: date of birth, gender and a role.
    Own<subdir_t, subdir_free> sda;
    EXPECT_EQ(subdir_new(&sda), KYP_OK);
    Str born;
    EXPECT_EQ(asn1_time_new_str(&born, KYP_ASN1_GENERALIZEDTIME, "19800102000000Z"), KYP_OK);
    const std::pair<int, asn1_str_t*> values[] = {{KYP_OID_DATE_OF_BIRTH, born.release()},
                                                  {KYP_OID_GENDER, NewStr(KYP_ASN1_PRINTABLESTRING, "F")}};
    // These attributes get their type on creation, and the 0 given with the value leaves that type
    // as it is. The role below goes the other way: created with 0 and typed when its value is set.
    for (const auto& [id, value] : values) {
        attrib_t* a = nullptr;
        EXPECT_EQ(attrib_new(&a, id), KYP_OK);
        EXPECT_EQ(attrib_set_value_obj(a, 0, value), KYP_OK);
        EXPECT_EQ(subdir_add_attr(sda, a), KYP_OK);
    }
    rolename_t* role = nullptr;
    EXPECT_EQ(rolename_new(&role), KYP_OK);
    // A null authority leaves that optional field out, so the encoding holds only the role name,
    // under context tag 1, with the URI's tag 6 inside it.
    EXPECT_EQ(rolename_set_authority_obj(role, nullptr), KYP_OK);
    EXPECT_EQ(rolename_set_name_obj(role, NewGname(KYP_GN_URI, NewStr(KYP_ASN1_IA5STRING, "urn:role:admin"))),
              KYP_OK);
    attrib_t* role_attr = nullptr;
    EXPECT_EQ(attrib_new(&role_attr, 0), KYP_OK);
    EXPECT_EQ(attrib_set_value_obj(role_attr, KYP_OID_ROLE, role), KYP_OK);
    EXPECT_EQ(subdir_add_attr(sda, role_attr), KYP_OK);

    // QC statements: compliance and the subject's signature type.
    Own<qcstmts_t, qcstmts_free> qcs;
    EXPECT_EQ(qcstmts_new(&qcs), KYP_OK);
    // This statement consists of its identifier alone, so no value is set.
    qcstmt_t* compliance = nullptr;
    EXPECT_EQ(qcstmt_new(&compliance, KYP_OID_QC_COMPLIANCE), KYP_OK);
    EXPECT_EQ(qcstmts_add_stmt(qcs, compliance), KYP_OK);
    qcstmt_t* type = nullptr;
    asn1_str_t* agent = nullptr;
    // Created without a type; the identifier arrives together with the ENUMERATED value, whose 2
    // shows up as :02 in the parsed output.
    EXPECT_EQ(qcstmt_new(&type, 0), KYP_OK);
    EXPECT_EQ(asn1_int_new_long(&agent, KYP_ASN1_ENUMERATED, 2), KYP_OK);
    EXPECT_EQ(qcstmt_set_value_obj(type, KYP_OID_QC_SIGNATURE_TYPE, agent), KYP_OK);
    EXPECT_EQ(qcstmts_add_stmt(qcs, type), KYP_OK);

    // Each structure is encoded by itself first, because an extension carries its content as
    // opaque DER inside an OCTET STRING. Only these bytes move on, so names, sda and qcs keep
    // their objects and free them at the end of the function.
    const std::pair<int, Bytes> values2[] = {{KYP_OID_SUBJECT_ALT_NAME, Der(gnames_write_buf, names.p)},
                                             {KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES, Der(subdir_write_buf, sda.p)},
                                             {KYP_OID_QC_STATEMENTS, Der(qcstmts_write_buf, qcs.p)}};
    for (const auto& [id, der] : values2) {
        Buffer value(BufferOf(der));
        extension_t* ext = nullptr;
        EXPECT_EQ(extension_new_id(&ext, id, 0, value), KYP_OK);
        EXPECT_EQ(extensions_add_ext(list, ext), KYP_OK);
    }
    return list;
}

TEST(Extensions, NamesDirectoryAttributesAndQcStatementsParse)
{
    Exts list = BuildExtensions();
    const Bytes der = Der(extensions_write_buf, list.p);
    // At this level the tool sees each value merely as an OCTET STRING and does not descend into
    // it, so only the order and types of the extensions can be checked here.
    ExpectInOrder(Asn1Parse(der),
                  {"OBJECT            :X509v3 Subject Alternative Name", "OCTET STRING",
                   "OBJECT            :X509v3 Subject Directory Attributes", "OCTET STRING",
                   "OBJECT            :qcStatements", "OCTET STRING"});
    // The contents, each parsed on its own.
    extension_t* ext = nullptr;
    asn1_str_t* value = nullptr;
    const struct {
        int id;
        std::vector<std::string> lines;
    } cases[] = {
        {KYP_OID_SUBJECT_ALT_NAME,
         {"cont [ 1 ]", "cont [ 2 ]", "cont [ 6 ]", "cont [ 7 ]", "cont [ 8 ]", "cont [ 4 ]",
          "OBJECT            :commonName", "UTF8STRING        :Dir"}},
        {KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES,
         {"OBJECT            :id-pda-dateOfBirth", "GENERALIZEDTIME   :19800102000000Z",
          "OBJECT            :id-pda-gender",
          "PRINTABLESTRING   :F", "OBJECT            :role", "cont [ 1 ]", "cont [ 6 ]"}},
        {KYP_OID_QC_STATEMENTS,
         {"OBJECT            :0.4.0.1862.1.1",
          "OBJECT            :2.25.27537041920770452820244589530640856004.2", "ENUMERATED        :02"}},
    };
    // Both QC statement types are expected in dotted form, which is how the tool prints an
    // identifier it has no name for. The second one has an arc of 38 digits, far beyond 64 bits,
    // so it also checks that large arcs are encoded without overflow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(extensions_get_extension_by_id(list, c.id, &ext), KYP_OK);
        ASSERT_EQ(extension_get_value(ext, &value), KYP_OK);
        // The value pointer refers to a string that the extension keeps, so it is neither wrapped
        // nor freed.
        ExpectInOrder(Asn1Parse(Bytes(asn1_str_get_str(value), asn1_str_get_str(value) + asn1_str_get_length(value))),
                      c.lines);
    }
    // After the loop ext still points at the last extension found. Expecting null proves that a
    // failed lookup resets its output and does not leave the old pointer behind.
    EXPECT_EQ(extensions_get_extension_by_id(list, KYP_OID_KEY_USAGE, &ext), KYP_ERR_NOT_FOUND);
    EXPECT_EQ(ext, nullptr);
}

TEST(Extensions, ReadBackTheirGeneralNames)
{
    Exts list = BuildExtensions();
    Buffer der(BufferOf(Der(extensions_write_buf, list.p)));
    Exts back;
    ASSERT_EQ(extensions_new_buf(&back, der), KYP_OK);
    // The source buffer is compared after parsing, so this relies on extensions_new_buf leaving
    // its bytes in place, and it shows that nothing is lost or reordered on the way through.
    EXPECT_EQ(BytesOf(der), Der(extensions_write_buf, back.p));
    extension_t* san = nullptr;
    asn1_str_t* value = nullptr;
    ASSERT_EQ(extensions_get_extension_by_id(back, KYP_OID_SUBJECT_ALT_NAME, &san), KYP_OK);
    ASSERT_EQ(extension_get_value(san, &value), KYP_OK);
    // The content of the OCTET STRING is itself DER, so it needs a buffer of its own before
    // gnames_new_buf can parse it.
    Buffer octets(buffer_new_mem(asn1_str_get_str(value), static_cast<size_t>(asn1_str_get_length(value))));
    Names names;
    ASSERT_EQ(gnames_new_buf(&names, octets), KYP_OK);
    ASSERT_EQ(gnames_get_length(names), 6);
    // Same order as the list in BuildExtensions; a name added there needs its tag here and a new
    // count in the checks around it.
    const int tags[] = {KYP_GN_RFC822_NAME, KYP_GN_DNS_NAME, KYP_GN_URI, KYP_GN_IP_ADDRESS, KYP_GN_REGISTERED_ID,
                        KYP_GN_DIRECTORY_NAME};
    for (int i = 0; i < 6; ++i) {
        gname_t* g = nullptr;
        ASSERT_EQ(gnames_get_name(names, i, &g), KYP_OK);
        EXPECT_EQ(gname_get_tag(g), tags[i]);
    }
    gname_t* email = nullptr;
    void* text = nullptr;
    ASSERT_EQ(gnames_get_name(names, 0, &email), KYP_OK);
    ASSERT_EQ(gname_get_value_obj(email, &text), KYP_OK);
    // The getter returns void, and the tag decides the cast: an e-mail name holds an asn1_str_t,
    // whereas a directory name would hold a distname_t. The pointer still belongs to the name.
    auto* s = static_cast<asn1_str_t*>(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(asn1_str_get_str(s)), asn1_str_get_length(s)),
              "jan@example.pl");
    gname_t* past = nullptr;
    // Index 6 is one past the last of six names, the nearest index that has to be refused.
    EXPECT_EQ(gnames_get_name(names, 6, &past), KYP_ERR_NOT_FOUND);
}

TEST(Extension, PartsChangeInPlace)
{
    Own<extension_t, extension_free> ext;
    ASSERT_EQ(extension_new(&ext), KYP_OK);
    // The getters return the extension's own parts and not copies, so writing through them changes
    // the extension itself, as extension_get_id then confirms.
    ASSERT_EQ(asn1_oid_set_id(extension_get_oid(ext), KYP_OID_BASIC_CONSTRAINTS), KYP_OK);
    ASSERT_EQ(asn1_bool_set_int(extension_get_critical(ext), 1), KYP_OK);
    EXPECT_EQ(extension_get_id(ext), KYP_OID_BASIC_CONSTRAINTS);
    Exts list;
    ASSERT_EQ(extensions_new(&list), KYP_OK);
    ASSERT_EQ(extensions_add_ext(list, ext.release()), KYP_OK);
    // No value was ever set, yet the OCTET STRING must still be written, as the field is
    // mandatory. The critical flag prints as 255, the DER form of true.
    ExpectInOrder(Asn1Parse(Der(extensions_write_buf, list.p)),
                  {"OBJECT            :X509v3 Basic Constraints", "BOOLEAN           :255", "OCTET STRING"});
    EXPECT_EQ(extensions_clear_ext(list), KYP_OK);
    EXPECT_EQ(extensions_get_length(list), 0);
}

TEST(Gname, RefusesValuesOfTheWrongKind)
{
    Own<gname_t, gname_free> g;
    ASSERT_EQ(gname_new(&g), KYP_OK);
    // Both strings stay in their wrappers and are passed without release(), which is right only
    // because a refused call does not take ownership; otherwise they would be freed twice.
    Str text(NewStr(KYP_ASN1_UTF8STRING, "żółw@example.pl")), ip(NewStr(KYP_ASN1_OCTET_STRING, "\x01\x02\x03"));
    EXPECT_EQ(gname_set_value_obj(g, KYP_GN_RFC822_NAME, text), KYP_ERR_INVALID_ARG);
    // Three bytes make neither an IPv4 nor an IPv6 address.
    EXPECT_EQ(gname_set_value_obj(g, KYP_GN_IP_ADDRESS, ip), KYP_ERR_INVALID_ARG);
    // Although the parameter is untyped, a string offered as a directory name has to be recognised
    // and refused, not read as a distname_t.
    EXPECT_EQ(gname_set_value_obj(g, KYP_GN_DIRECTORY_NAME, ip), KYP_ERR_INVALID_ARG);
    // This setter does not handle EDI party names at all; they go through gname_set_edi_party,
    // which takes two strings.
    EXPECT_EQ(gname_set_value_obj(g, KYP_GN_EDI_PARTY_NAME, ip), KYP_ERR_UNSUPPORTED);
    // After four refusals the name is still empty: tag -1, and KYP_ERR_ABSENT when its value is
    // asked for.
    EXPECT_EQ(gname_get_tag(g), -1);
    void* value = nullptr;
    EXPECT_EQ(gname_get_value_obj(g, &value), KYP_ERR_ABSENT);
}

TEST(Gname, OtherNamesAndEdiPartyNames)
{
    Names names;
    ASSERT_EQ(gnames_new(&names), KYP_OK);
    // An other name wants its value as finished DER and not as plain text: tag 0C, length 3, then
    // "a@b".
    const Bytes upn = {0x0C, 0x03, 'a', '@', 'b'};
    Own<gname_t, gname_free> other, edi, bad;
    ASSERT_EQ(gname_new(&other), KYP_OK);
    ASSERT_EQ(gname_set_other_name(other, "1.3.6.1.4.1.311.20.2.3", upn.data(), int(upn.size())), KYP_OK);
    EXPECT_EQ(gname_get_tag(other), KYP_GN_OTHER_NAME);
    ASSERT_EQ(gname_new(&edi), KYP_OK);
    Str assigner(NewStr(KYP_ASN1_PRINTABLESTRING, "Urzad")), party(NewStr(KYP_ASN1_UTF8STRING, "Strona"));
    // Unlike gname_set_value_obj, this call leaves both strings with the caller, so they are
    // passed without release() and freed by their wrappers.
    ASSERT_EQ(gname_set_edi_party(edi, assigner, party), KYP_OK);
    EXPECT_EQ(gname_get_tag(edi), KYP_GN_EDI_PARTY_NAME);
    ASSERT_EQ(gnames_add_name(names, other.release()), KYP_OK);
    ASSERT_EQ(gnames_add_name(names, edi.release()), KYP_OK);
    ExpectInOrder(Asn1Parse(Der(gnames_write_buf, names.p)),
                  {"cont [ 0 ]", "OBJECT            :Microsoft User Principal Name", "UTF8STRING        :a@b",
                   "cont [ 5 ]", "PRINTABLESTRING   :Urzad", "UTF8STRING        :Strona"});

    // Refused: a type that is no identifier, bytes that are not one value, a value that is no directory string.
    ASSERT_EQ(gname_new(&bad), KYP_OK);
    EXPECT_EQ(gname_set_other_name(bad, "commonName", upn.data(), int(upn.size())), KYP_ERR_INVALID_ARG);
    // Two complete strings in a row: the first ends after three bytes, and the three left over
    // make the input more than one value.
    const Bytes twice = {0x0C, 0x01, 'a', 0x0C, 0x01, 'b'};
    EXPECT_EQ(gname_set_other_name(bad, "1.2.3", twice.data(), int(twice.size())), KYP_ERR_INVALID_ARG);
    Str octets(NewStr(KYP_ASN1_OCTET_STRING, "x"));
    EXPECT_EQ(gname_set_edi_party(bad, nullptr, octets), KYP_ERR_INVALID_ARG);
    // None of the refused calls may leave a half-set name behind.
    EXPECT_EQ(gname_get_tag(bad), -1);
}

TEST(Extension, AnyIdentifierByItsDottedText)
{
    // The two bytes are a DER NULL. The length is given because the second byte is zero.
    Buffer value(buffer_new_mem("\x05\x00", 2));
    Own<extension_t, extension_free> ext;
    // The dotted text need not belong to the identifier table, which extension_new_id requires by
    // taking a table number. The 1 marks the extension critical and is read back below.
    ASSERT_EQ(extension_new_oid(&ext, "1.3.6.1.4.1.99999.9", 1, value), KYP_OK);
    char dotted[64] = {};
    ASSERT_EQ(asn1_oid_get_oid(extension_get_oid(ext), dotted, sizeof dotted), KYP_OK);
    EXPECT_STREQ(dotted, "1.3.6.1.4.1.99999.9");
    int critical = 0;
    ASSERT_EQ(asn1_bool_get_int(extension_get_critical(ext), &critical), KYP_OK);
    EXPECT_EQ(critical, 1);
    Own<extension_t, extension_free> refused;
    // The same value buffer is used again, as it stays with the caller. A letter in place of an
    // arc makes the text invalid, and no extension may come out.
    EXPECT_EQ(extension_new_oid(&refused, "1.2.x", 0, value), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(refused.p, nullptr);
}

TEST(Clearance, PolicyClassesAndPersonalCategory)
{
    Own<clearance_t, clearance_free> clearance;
    ASSERT_EQ(clearance_new(&clearance), KYP_OK);
    asn1_str_t* policy = nullptr;
    asn1_bitstr_t* classes = nullptr;
    ASSERT_EQ(asn1_oid_new_oid(&policy, "1.2.616.1.113527.2"), KYP_OK);
    // Objects given to these _obj setters and add calls pass to the receiver, so the raw pointers
    // below are handed upwards step by step and only clearance and sda need wrappers.
    ASSERT_EQ(clearance_set_policy_id_obj(clearance, policy), KYP_OK);
    // The argument is a bit mask, so two classes combined with OR end up in a single BIT STRING.
    ASSERT_EQ(classlist_new_class(&classes, 0x10 | 0x08), KYP_OK);
    ASSERT_EQ(clearance_set_class_list_obj(clearance, classes), KYP_OK);

    personalsec_t* entry = nullptr;
    asn1_str_t *from = nullptr, *to = nullptr;
    ASSERT_EQ(personalsec_new(&entry), KYP_OK);
    ASSERT_EQ(asn1_time_new_str(&from, KYP_ASN1_GENERALIZEDTIME, "20240101000000Z"), KYP_OK);
    ASSERT_EQ(asn1_time_new_str(&to, KYP_ASN1_GENERALIZEDTIME, "20290101000000Z"), KYP_OK);
    ASSERT_EQ(personalsec_set_valid_from_obj(entry, from), KYP_OK);
    ASSERT_EQ(personalsec_set_valid_to_obj(entry, to), KYP_OK);
    distname_t* issuer = nullptr;
    ASSERT_EQ(distname_new(&issuer), KYP_OK);
    ASSERT_EQ(distname_add_rdn(issuer, NewRdn({{"organizationName", KYP_ASN1_UTF8STRING, "Kancelaria"}})), KYP_OK);
    ASSERT_EQ(personalsec_set_issuer_obj(entry, issuer), KYP_OK);
    EXPECT_EQ(personalsec_set_email(entry, "kancelaria@example.pl", -1), KYP_OK);
    // The refused address contains non-ASCII letters. The entry keeps the one set just before,
    // which is why context tag 3 is still expected in the output.
    EXPECT_EQ(personalsec_set_email(entry, "kancelaria@żółw.pl", -1), KYP_ERR_CHARSET);
    secategory_t* category = nullptr;
    ASSERT_EQ(secategory_new(&category, 0), KYP_OK);
    ASSERT_EQ(secategory_set_value_obj(category, KYP_OID_PERSONAL_SECURITY, entry), KYP_OK);
    ASSERT_EQ(clearance_add_category(clearance, category), KYP_OK);

    attrib_t* attr = nullptr;
    ASSERT_EQ(attrib_new(&attr, KYP_OID_CLEARANCE), KYP_OK);
    ASSERT_EQ(attrib_set_value_obj(attr, 0, clearance.release()), KYP_OK);
    Own<subdir_t, subdir_free> sda;
    ASSERT_EQ(subdir_new(&sda), KYP_OK);
    ASSERT_EQ(subdir_add_attr(sda, attr), KYP_OK);
    // The first pair of tags 0 and 1 is the category's own type and value. The next 0 to 3 lie
    // inside that value: start, end, issuer and e-mail of the entry. ExpectInOrder matches them
    // one after another, so the repeated tags are told apart by position.
    ExpectInOrder(Asn1Parse(Der(subdir_write_buf, sda.p)),
                  {"OBJECT            :2.5.4.55", "OBJECT            :1.2.616.1.113527.2", "BIT STRING", "SET",
                   "cont [ 0 ]", "cont [ 1 ]", "cont [ 0 ]", "GENERALIZEDTIME   :20240101000000Z", "cont [ 1 ]",
                   "cont [ 2 ]", "OBJECT            :organizationName", "cont [ 3 ]"});
}

TEST(Attrib, ValueKindFollowsTheType)
{
    Own<attrib_t, attrib_free> attr;
    ASSERT_EQ(attrib_new(&attr, 0), KYP_OK);
    Str text(NewStr(KYP_ASN1_UTF8STRING, "x"));
    // The identifier given with the value fixes which kind of object is allowed, so a plain string
    // fails for an extension request and for a role. The string stays in its wrapper after both
    // refusals and is released only for the friendly name that accepts it.
    EXPECT_EQ(attrib_set_value_obj(attr, KYP_OID_EXTENSION_REQUEST, text), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(attrib_set_value_obj(attr, KYP_OID_ROLE, text), KYP_ERR_INVALID_ARG);
    ASSERT_EQ(attrib_set_value_obj(attr, KYP_OID_FRIENDLY_NAME, text.release()), KYP_OK);
    // A second value replaces the first.
    ASSERT_EQ(attrib_set_value_obj(attr, 0, NewStr(KYP_ASN1_BMPSTRING, std::string("\0a", 2))), KYP_OK);
    // The second call passed 0 as its identifier, which keeps the type chosen earlier.
    EXPECT_EQ(attrib_get_id(attr), KYP_OID_FRIENDLY_NAME);
    Own<attribs_t, attribs_free> set;
    ASSERT_EQ(attribs_new(&set), KYP_OK);
    ASSERT_EQ(attribs_add_attr(set, attr.release()), KYP_OK);
    ExpectInOrder(Asn1Parse(Der(attribs_write_buf, set.p)),
                  {"SET", "SEQUENCE", "OBJECT            :friendlyName", "SET", "BMPSTRING"});
}

} // namespace
