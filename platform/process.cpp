/*
 * Splits a command line into words and starts the program they name, detached from this process. A
 * start goes either to the function held in the static behind starter() or, while that is empty,
 * to start_detached; both kinds end in one trace line.
 */
#include "process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "trace.h"

namespace {

ProcessStarter& starter() {
    static ProcessStarter seam;
    return seam;
}

// The program word is used as a path as it stands, with no PATH search; a directory or a
// non-executable file fails before QProcess is asked.
bool start_detached(std::string_view command_line) {
    const std::vector<std::string> words = split_command_line(command_line);
    if (words.empty()) return false;
    struct stat info {};
    if (::stat(words[0].c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(words[0].c_str(), X_OK) != 0)
        return false;
    QStringList arguments;
    for (std::size_t i = 1; i < words.size(); ++i) arguments << QString::fromStdString(words[i]);
    return QProcess::startDetached(QString::fromStdString(words[0]), arguments);
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view command_line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < command_line.size()) {
        std::size_t end = command_line.find(' ', start);
        if (end == std::string_view::npos) end = command_line.size();
        // Leading or repeated spaces yield no empty words.
        if (end > start) words.emplace_back(command_line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool start_command_line(std::string_view command_line) {
    const bool started = starter() ? starter()(command_line) : start_detached(command_line);
    trace("start " + std::string(command_line) + (started ? " ok" : " failed"));
    return started;
}

void set_process_starter(ProcessStarter seam) { starter() = std::move(seam); }
