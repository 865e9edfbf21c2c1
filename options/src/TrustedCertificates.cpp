#include "options/TrustedCertificates.h"

#include "core/Registry.h"
#include "core/RovOption.h"

namespace options {

namespace {

constexpr uint32_t kTextBytes = 1020;

void OptionsKey(CRegistry& reg, bool machine)
{
    reg.SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
}

QString NameValue(int i) { return QStringLiteral("Name%1").arg(i); }
QString PathValue(int i) { return QStringLiteral("Path%1").arg(i); }

}  // namespace

std::vector<TrustedCertificate> CTrustedCertificates::Load()
{
    std::vector<TrustedCertificate> list;
    for (const bool machine : {true, false}) {
        CRegistry reg;
        OptionsKey(reg, machine);
        for (int i = 0;; ++i) {
            QString name = reg.ReadString(u"Certificates", NameValue(i), QString(), kTextBytes);
            QString path = reg.ReadString(u"Certificates", PathValue(i), QString(), kTextBytes);
            if (name.isEmpty() || path.isEmpty())
                break;
            list.push_back({std::move(name), std::move(path), machine});
        }
    }
    return list;
}

bool CTrustedCertificates::Commit(const std::vector<TrustedCertificate>& list, CRovOption& options)
{
    CRegistry reg;
    OptionsKey(reg, false);
    reg.DeleteKey(u"Certificates");
    bool ok = true;
    int i = 0;
    for (const TrustedCertificate& c : list) {
        if (c.machine)
            continue;
        ok &= reg.WriteString(u"Certificates", NameValue(i), c.name);
        ok &= reg.WriteString(u"Certificates", PathValue(i), c.path);
        ++i;
    }
    if (!ok)
        return false;
    QStringList names;
    QStringList paths;
    for (const TrustedCertificate& c : list) {
        names.append(c.name);
        paths.append(c.path);
    }
    options.SetCertificates(names, paths);
    return true;
}

}  // namespace options
