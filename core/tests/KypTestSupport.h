// Shared pieces of the tests of the library wrappers: the test PKI's
// operator credentials, a report that keeps its lines, names built through
// the library, and the openssl command line.
#pragma once

#include "TestSupport.h"

#include "core/KypCert.h"
#include "core/KypHolders.h"
#include "core/KypKey.h"
#include "core/ReportSink.h"

#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testpki::Bytes;
using testpki::ReadBytes;
using testpki::Scratch;
using testpki::WriteBytes;

inline const testpki::Pki& Pki()
{
    return testpki::Shared();
}

// Runs openssl; its output, and a failure when it does not exit with 0.
inline std::string Openssl(const std::vector<std::string>& args)
{
    std::string out;
    EXPECT_EQ(testpki::Openssl(args, &out), 0) << args[0];
    return out;
}

inline Bytes BytesOf(const Cbuffer& buffer)
{
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

// Keeps the report lines.
class RecordingReport : public IReportSink {
public:
    struct Entry {
        int state;
        QString text;
        bool withTime;
    };
    void AddLine(int state, const QString& text, bool, bool withTime) override
    {
        lines.push_back({state, text, withTime});
    }
    QStringList Texts() const
    {
        QStringList out;
        for (const Entry& e : lines)
            out << e.text;
        return out;
    }
    std::vector<Entry> lines;
};

// The operator's certificate and private key of the test PKI.
struct OperatorCredentials {
    OperatorCredentials()
    {
        EXPECT_TRUE(cert.NewFile(Pki().operator_cert.c_str()));
        EXPECT_EQ(pkey_read_file(key.GetHandleRef(), KYP_KEY_RSA, KYP_FORMAT_PEM, Pki().operator_key.c_str()),
                  KYP_OK);
    }
    Cx509cert cert;
    Cpkey key;
};

struct Rdn {
    int attribute;
    int tag;
    const char* value;
};

// The name gets one RDN per entry, built through the library.
inline void AddRdns(Cdistname& name, std::initializer_list<Rdn> rdns)
{
    for (const Rdn& r : rdns) {
        typeval_t* tv = nullptr;
        rdn_t* rdn = nullptr;
        ASSERT_EQ(typeval_new_str(&tv, r.attribute, r.tag, r.value, -1), KYP_OK);
        ASSERT_EQ(rdn_new(&rdn), KYP_OK);
        ASSERT_EQ(rdn_add_attr(rdn, tv), KYP_OK);
        ASSERT_EQ(distname_add_rdn(name.GetHandle(), rdn), KYP_OK);
    }
}

// The test CA driven by `openssl ca`, for CRLs and certificates with chosen dates.
class CommandLineCa {
public:
    explicit CommandLineCa(const Scratch& scratch) : scratch_(scratch)
    {
        WriteBytes(scratch_("index.txt"), Bytes());
        const std::string conf = "[ca]\ndefault_ca = test\n[test]\ndatabase = " + scratch_("index.txt") +
                                 "\nnew_certs_dir = " + scratch_("") + "\nserial = " + scratch_("serial") +
                                 "\ncrlnumber = " + scratch_("crlnumber") +
                                 "\ndefault_md = sha256\ndefault_crl_days = 30\npolicy = any\n"
                                 "[any]\ncommonName = supplied\n[ka]\nkeyUsage = critical,keyEncipherment\n";
        WriteBytes(scratch_("serial"), Bytes{'1', '0', '\n'});
        WriteBytes(scratch_("crlnumber"), Bytes{'0', '1', '\n'});
        WriteBytes(scratch_("ca.cnf"), Bytes(conf.begin(), conf.end()));
    }
    // A CRL in PEM.
    std::string Crl()
    {
        const std::string out = scratch_("ca.crl.pem");
        Openssl({"ca", "-batch", "-gencrl", "-config", scratch_("ca.cnf"), "-cert", Pki().ca_cert, "-keyfile",
                 Pki().ca_key, "-out", out});
        return out;
    }
    // A key-encipherment certificate valid between the times (YYYYMMDDhhmmssZ), in PEM.
    std::string Issue(const std::string& name, const std::string& from, const std::string& to)
    {
        const std::string csr = scratch_(name + ".csr"), out = scratch_(name + ".pem");
        Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
                 scratch_(name + ".key"), "-out", csr});
        Openssl({"ca", "-batch", "-notext", "-config", scratch_("ca.cnf"), "-cert", Pki().ca_cert, "-keyfile",
                 Pki().ca_key, "-extensions", "ka", "-startdate", from, "-enddate", to, "-in", csr, "-out", out});
        return out;
    }

private:
    const Scratch& scratch_;
};
