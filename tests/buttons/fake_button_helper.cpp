// A stand-in for TarnelUSBButtons in the client's tests. It plays the script in the environment
// variable TARNEL_FAKE_HELPER_SCRIPT, one command per line:
//   args          writes "STATUS ARGS" followed by "|" and each argument, then a line feed
//   out TEXT      writes TEXT to standard output; \n, \r, \t, \\ and \xHH are escapes
//   err TEXT      the same on standard error
//   sleep MS
//   pidfile PATH  writes its process id to PATH
//   wait [INT]    waits for SIGTERM or SIGINT (with INT: for SIGINT only), then exits with 0
//   hang          takes SIGTERM and SIGINT but never stops: only SIGKILL ends it
//   exit CODE
// Every stop signal it receives is appended ("TERM" or "INT", one a line) to the file named by
// TARNEL_FAKE_HELPER_MARKER. It installs its stop handlers first, keeps both signals blocked
// while it plays its steps and takes them in `wait`; when it stops it writes "STATUS stopping",
// which the client must not deliver.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

std::atomic<int> lastSignal{0};

extern "C" void onSignal(int number)
{
    lastSignal.store(number);
    if (const char *marker = std::getenv("TARNEL_FAKE_HELPER_MARKER")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_APPEND, 0644);
        const char *text = number == SIGTERM ? "TERM\n" : "INT\n";
        if (fd >= 0) {
            [[maybe_unused]] auto written = ::write(fd, text, number == SIGTERM ? 5 : 4);
            ::close(fd);
        }
    }
}

std::string unescape(const std::string &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n')
            bytes += '\n';
        else if (next == 't')
            bytes += '\t';
        else if (next == 'r')
            bytes += '\r';
        else if (next == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            bytes += next;
    }
    return bytes;
}

void writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

int waitForStop(bool interruptOnly)
{
    sigset_t none;
    sigemptyset(&none);
    for (;;) {
        const int number = lastSignal.exchange(0);
        if (number == SIGINT || (number == SIGTERM && !interruptOnly))
            break;
        ::sigsuspend(&none);
    }
    writeAll(1, "STATUS stopping\n");
    return 0;
}

[[noreturn]] void hang()
{
    sigset_t none;
    sigemptyset(&none);
    for (;;)
        ::sigsuspend(&none);
}

} // namespace

int main(int argc, char **argv)
{
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Held back during the script's own steps; sigsuspend lets them in.
    ::sigprocmask(SIG_SETMASK, &stopSignals, nullptr);

    const char *script = std::getenv("TARNEL_FAKE_HELPER_SCRIPT");
    std::string rest = script ? script : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "args") {
            std::string text = "STATUS ARGS";
            for (int i = 1; i < argc; ++i)
                text += std::string("|") + argv[i];
            writeAll(1, text + "\n");
        } else if (command == "out" || command == "err") {
            writeAll(command == "out" ? 1 : 2, unescape(value));
        } else if (command == "sleep") {
            ::usleep(static_cast<useconds_t>(std::stoi(value)) * 1000);
        } else if (command == "pidfile") {
            if (std::FILE *file = std::fopen(value.c_str(), "w")) {
                std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
                std::fclose(file);
            }
        } else if (command == "wait") {
            return waitForStop(value == "INT");
        } else if (command == "hang") {
            hang();
        } else if (command == "exit") {
            return std::stoi(value);
        }
    }
    return 0;
}
