/*
 * Sends each log message to the terminal, when that is enabled, and then to the added sinks in the
 * order they were added. One process-wide state holds the sink list and the terminal switch, both
 * guarded by its mutex. A write takes a snapshot of them under the lock and delivers after
 * releasing it. A scoped capture works through the same calls, adding its own sink and turning the
 * terminal off.
 */
#include "platform/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    TerminalSink terminal;
    bool terminalEnabled = true;
};
// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

const char* LogLevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the three levels.
    return "info";
}

TerminalSink::TerminalSink() : colour_(isatty(2) != 0) {}

void TerminalSink::Write(LogLevel level, const std::string& message) {
    const char* colour = level == LogLevel::Error     ? "\033[31m"
                         : level == LogLevel::Warning ? "\033[33m"
                                                      : "";
    // Info has an empty colour string, so it prints plain even on a terminal.
    if (colour_ && *colour)
        std::fprintf(stderr, "%s%s\t%s\033[0m\n", colour, LogLevelWord(level), message.c_str());
    else
        std::fprintf(stderr, "%s\t%s\n", LogLevelWord(level), message.c_str());
}

// Mode "w" empties an existing file; if opening fails, file_ stays null and writes are dropped.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, const std::string& message) {
    if (!file_) return;
    std::string line = LogLevelWord(level);
    line += '\t';
    for (char c : message) {
        // "a\r\nb" is written as a\nb with a literal backslash and n, keeping the entry on one
        // line.
        if (c == '\n')
            line += "\\n";
        else if (c != '\r')
            line += c;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed per entry, so lines already written survive a crash of the process.
    std::fflush(file_);
}

void CaptureSink::Write(LogLevel level, const std::string& message) {
    entries_.push_back({level, message});
}

std::vector<std::string> CaptureSink::Messages() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.message);
    return out;
}

bool CaptureSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int CaptureSink::Count(std::string_view text) const {
    // Counts entries, not occurrences: "aa" adds one for "a", and an empty text matches every
    // entry.
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

void Log::Write(LogLevel level, const std::string& message) {
    auto& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool terminal;
    {
        std::lock_guard lock(s.mutex);
        // The copied pointers keep a sink alive if it is removed during delivery. With the lock
        // released, a sink can call back into Log without deadlocking.
        sinks = s.sinks;
        terminal = s.terminalEnabled;
    }
    if (terminal) s.terminal.Write(level, message);
    for (auto& sink : sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& v = State().sinks;
    // Drops every registration of this sink; an unknown one changes nothing.
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

void Log::SetTerminalEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().terminalEnabled = enabled;
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) {
    Log::AddSink(sink_);
    Log::SetTerminalEnabled(false);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(sink_);
    Log::SetTerminalEnabled(true);
}

}  // namespace platform
