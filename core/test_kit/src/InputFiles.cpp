#include "core_test/InputFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core_test {

RefusedInputs::RefusedInputs(const std::filesystem::path& dir, qint64 maxBytes)
{
    std::error_code ec;
    const auto folder = dir / "a-folder";
    const auto large = dir / "too-large";
    fifo_ = (dir / "a-pipe").string();
    std::filesystem::create_directories(folder, ec);
    if (ec || ::mkfifo(fifo_.c_str(), 0600) != 0)
        return;
    QFile big(QString::fromStdString(large.string()));
    if (!big.open(QIODevice::WriteOnly) || !big.resize(maxBytes + 1))
        return;
    big.close();
    // A reader that opens the pipe blocking would wait for a writer for
    // ever: this one comes as often as a reader waits, until the end.
    writer_ = std::thread([this] {
        while (!done_) {
            const int fd = ::open(fifo_.c_str(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
    });
    inputs_ = {{"named pipe", QString::fromStdString(fifo_), RegularFileResult::NotRegular},
               {"folder", QString::fromStdString(folder.string()), RegularFileResult::NotRegular},
               {"file over the bound", QString::fromStdString(large.string()), RegularFileResult::TooLarge}};
    ok_ = true;
}

RefusedInputs::~RefusedInputs()
{
    done_ = true;
    if (!writer_.joinable())
        return;
    // A reader held open until the writer is done lets it out of its open.
    const int release = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (release < 0) {
        writer_.detach();
        return;
    }
    writer_.join();
    ::close(release);
}

} // namespace core_test
