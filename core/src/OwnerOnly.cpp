#include "core/OwnerOnly.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace {

constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(QIODevice::WriteOnly | mode, kOwnerReadWrite))
        return false;
    if (file.permissions() != kOwnerReadWrite && !file.setPermissions(kOwnerReadWrite)) {
        file.close();
        return false;
    }
    return true;
}

std::error_code MakeOwnerOnlyFolders(const QString& path)
{
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    std::filesystem::path made;
    for (const std::filesystem::path& part : target) {
        made /= part;
        std::error_code ec;
        if (std::filesystem::is_directory(made, ec))
            continue;
        if (::mkdir(made.c_str(), S_IRWXU) != 0 && (errno != EEXIST || !std::filesystem::is_directory(made, ec)))
            return {errno == EEXIST ? ENOTDIR : errno, std::generic_category()};
    }
    return {};
}
