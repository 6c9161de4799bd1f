// driver_client.h — plays a binary through its test driver: starts it with --headless --driver,
// sends one command per line and reads one JSON answer per command.
//
//   DriverClient app(KESTRELLE_BINARY_DIR "/game/kestrelle", {"--documents", dir});
//   auto r = app.send("tapon menu.start");   // {"ok":true,...}
//   auto s = app.state();                    // the "state" object
//   DriverClient win(binary, {}, {.headless = false, .wrapper = {"xvfb-run", "-a"}}); // a real window
#pragma once

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct DriverLaunch {
    bool headless = true;             // false: a real window (needs a display, e.g. under xvfb-run)
    std::vector<std::string> wrapper; // a program that runs the binary, e.g. {"xvfb-run", "-a"}
};

class DriverClient {
public:
    DriverClient(const std::string& binary, std::vector<std::string> extraArgs = {},
                 DriverLaunch launch = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        std::vector<std::string> args = launch.wrapper;
        args.push_back(binary);
        if (launch.headless) args.push_back("--headless");
        args.push_back("--driver");
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        if (posix_spawnp(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        std::signal(SIGPIPE, SIG_IGN); // a crashed app must fail the test, not kill it
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~DriverClient() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) waitpid(pid_, &status_, 0);
    }
    DriverClient(const DriverClient&) = delete;
    DriverClient& operator=(const DriverClient&) = delete;

    bool started() const { return pid_ > 0 && to_ && from_; }
    pid_t pid() const { return pid_; } // for figures read from /proc while it runs

    // One command; its answer, or {"ok":false,"error":"no answer"} when the app said nothing.
    nlohmann::json send(const std::string& command) {
        if (!started()) return {{"ok", false}, {"error", "not started"}};
        std::fprintf(to_, "%s\n", command.c_str());
        std::fflush(to_);
        std::string line;
        int c;
        while ((c = std::fgetc(from_)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (line.empty()) return {{"ok", false}, {"error", "no answer"}};
        return nlohmann::json::parse(line, nullptr, false);
    }
    nlohmann::json state() { return send("state")["state"]; }

    // Closes the command stream and waits; the exit status of the app.
    int finish() {
        if (to_) std::fclose(to_);
        to_ = nullptr;
        if (pid_ > 0) waitpid(pid_, &status_, 0);
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    int status_ = 0;
};
