#pragma once
// The log: three levels and replaceable sinks (terminal, file, capture for tests).
// Platform modules start their texts with a tag such as "[scene] " so they read apart from
// the game's own lines.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelWord(LogLevel level);

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, const std::string& message) = 0;
};

// Writes to stderr, coloured when stderr is a terminal.
class TerminalSink : public LogSink {
  public:
    TerminalSink();
    void Write(LogLevel level, const std::string& message) override;

  private:
    bool colour_;
};

// One line per entry: level word, tab, message; a line break inside a message becomes "\n".
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, const std::string& message) override;

  private:
    std::FILE* file_ = nullptr;
};

// Keeps every entry in memory; tests read it.
class CaptureSink : public LogSink {
  public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void Write(LogLevel level, const std::string& message) override;
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Messages() const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { entries_.clear(); }

  private:
    std::vector<Entry> entries_;
};

class Log {
  public:
    static void Info(const std::string& message) { Write(LogLevel::Info, message); }
    static void Warning(const std::string& message) { Write(LogLevel::Warning, message); }
    static void Error(const std::string& message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, const std::string& message);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The terminal sink is installed by default; tests and --check may switch it off.
    static void SetTerminalEnabled(bool enabled);
};

// Adds a capturing sink for its lifetime and silences the terminal; for tests.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    CaptureSink& operator*() { return *sink_; }
    CaptureSink* operator->() { return sink_.get(); }

  private:
    std::shared_ptr<CaptureSink> sink_;
};

}  // namespace platform
