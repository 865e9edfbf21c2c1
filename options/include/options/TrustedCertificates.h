// The trusted certificate list: pairs of a display name and a certificate
// file under Settings\Options\Certificates (Name%d, Path%d from 0, without
// gaps). The machine root's entries come first, then the user's; each entry
// keeps the root it came from, and only user entries are written back.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CRovOption;

namespace options {

struct TrustedCertificate {
    QString name;
    QString path;
    bool machine = false;
    bool operator==(const TrustedCertificate&) const = default;
};

class CTrustedCertificates {
public:
    static std::vector<TrustedCertificate> Load();
    // The pairs of an options object (the machine root's first) with their
    // roots: the leading pairs that are the machine root's list, in order,
    // are machine entries; the others the user's.
    static std::vector<TrustedCertificate> WithRoots(const QStringList& names, const QStringList& paths);
    // Replaces the user root's list with the user entries, in list order.
    // When every write succeeded, the options object takes the whole list;
    // otherwise it keeps what it had and the call gives false.
    static bool Commit(const std::vector<TrustedCertificate>& list, CRovOption& options);
    // The options object's lists become the list's names and paths.
    static void SetInto(const std::vector<TrustedCertificate>& list, CRovOption& options);
};

}  // namespace options
