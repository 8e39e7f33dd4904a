#include "ProgramRun.h"

#include "TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool IsLocaleVariable(std::string_view Entry) {
    return Entry.starts_with("LC_") || Entry.starts_with("LANG=") ||
           Entry.starts_with("LANGUAGE=") || Entry.starts_with("LOCPATH=");
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const TProgramRun& Program, const std::string& Out,
                             const std::string& Err, char* const* Argv, char* const* Envp) {
    const int in = open(Program.Stdin.c_str(), O_RDONLY);
    const int out = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        (!Program.Directory.empty() && chdir(Program.Directory.c_str()) != 0)) {
        _exit(127);
    }
    execve(Argv[0], Argv, Envp);
    _exit(127);
}

} // namespace

TProgramResult RunProgram(const TProgramRun& Program) {
    const TTempDir streams;
    const std::string out = Program.Stdout.empty() ? streams.File("stdout") : Program.Stdout;
    const std::string err = streams.File("stderr");

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!IsLocaleVariable(*entry)) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), Program.Environment.begin(), Program.Environment.end());

    std::vector<char*> argv;
    for (const std::string& arg : Program.Args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        StartChild(Program, out, err, argv.data(), envp.data());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        }
    }

    TProgramResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Program.Stdout.empty()) {
        result.Out = ReadFile(out);
    }
    result.Err = ReadFile(err);
    return result;
}
