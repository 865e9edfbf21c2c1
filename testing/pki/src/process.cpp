/*
 * Runs child programs from an argument vector, with no shell between, and finds free loopback
 * ports. Run and Child both start theirs through Spawn but read differently: Run drains two pipes
 * to their end and then reaps the child, while Child has one pipe for stdout and stderr together
 * and reads it only inside WaitFor. The pipes are close-on-exec, so a child keeps just the copies
 * dup2 made of them. Child sets pid_ and out_fd_ to -1 once the process is reaped or the pipe has
 * ended, and tests them before it signals or reads.
 */
#include "testpki/process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>

extern char** environ;

namespace testpki {

namespace {

// fork + execvp with stdout and stderr on the given descriptors (-1: /dev/null).
pid_t Spawn(const std::vector<std::string>& argv, int out_fd, int err_fd, const std::vector<std::string>& env)
{
    // The argument and environment arrays are finished before fork: in a process with several
    // threads the child may not allocate memory between fork and exec.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_copy;
    for (char** e = environ; *e; ++e)
        env_copy.emplace_back(*e);
    for (const auto& e : env) {
        // The name keeps its '=', so "A=1" replaces an inherited "A=0" but leaves "AB=0" alone.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env_copy, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        env_copy.push_back(e);
    }
    std::vector<char*> envp;
    for (auto& e : env_copy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(err_fd >= 0 ? err_fd : null_fd, 2);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec failed; 127 is also the shell's code for a command not found. _exit
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}

// A wait status as an exit code: -1 when a signal ended the process.
int CodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return CodeOf(status);
}

// Reads both pipes until the child closes them.
void Drain(int out_fd, int err_fd, std::string* out, std::string* err)
{
    // Both pipes are polled together: a child blocked on a full stderr pipe would never end
    // stdout, and reading one after the other would hang.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                if (sinks[i])
                    sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so a finished pipe can stay in the array and
                // the indexes still match sinks.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

} // namespace

int Run(const std::vector<std::string>& argv, std::string* out, std::string* err,
        const std::vector<std::string>& env)
{
    if (argv.empty())
        return -1;
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return -1;
    }
    pid_t pid = Spawn(argv, out_pipe[1], err_pipe[1], env);
    // The parent's write ends must go before Drain, or the pipes would never reach their end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (pid > 0)
        Drain(out_pipe[0], err_pipe[0], out, err);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return pid > 0 ? ExitCode(pid) : -1;
}

Child::Child(const std::vector<std::string>& argv)
{
    int p[2];
    if (argv.empty() || pipe2(p, O_CLOEXEC) != 0)
        return;
    pid_ = Spawn(argv, p[1], p[1], {});
    close(p[1]);
    out_fd_ = p[0];
    if (pid_ <= 0) {
        close(out_fd_);
        out_fd_ = -1;
        pid_ = -1;
    }
}

Child::~Child()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        ExitCode(pid_);
    }
    if (out_fd_ >= 0)
        close(out_fd_);
}

// Sends SIGTERM and polls every 10 ms. nullopt means the child still runs and pid_ is kept, so
// Stop can be called again; the destructor waits without a limit. A child that SIGTERM itself
// ended gives -1.
std::optional<int> Child::Stop(int seconds)
{
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended != 0) {
            pid_ = -1;
            return ended > 0 ? CodeOf(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Child::WaitFor(const std::string& text, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Searches everything collected so far, so text split over two reads or read by an earlier
    // call is found too.
    while (output_.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (out_fd_ < 0 || left.count() <= 0)
            return false;
        pollfd p{out_fd_, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char buf[4096];
        ssize_t got = read(out_fd_, buf, sizeof buf);
        if (got <= 0) {
            close(out_fd_);
            out_fd_ = -1;
            continue;
        }
        output_.append(buf, static_cast<size_t>(got));
    }
    return true;
}

// Port 0 lets the kernel choose. The port is free only at that moment: nothing holds it after the
// close.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

} // namespace testpki
