/*
 * Sends three log entries to a file sink and an in-memory capture at once, then reads the file
 * back to see that a line break inside a message is escaped only on disk.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace platform;

TEST(Log, FileSinkWritesOneLinePerEntryWithLevelTabAndEscapedBreaks) {
    // mkstemp fills in the X's in place, so the path has to be a writable array.
    char path[] = "/tmp/log_test_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        auto sink = std::make_shared<FileSink>(path);
        ASSERT_TRUE(sink->IsOpen());
        ScopedLogCapture capture;  // keeps the terminal quiet
        Log::AddSink(sink);
        Log::Info("[x] first");
        Log::Warning("two\nlines");
        Log::Error("[x] 실패: bad");
        Log::RemoveSink(sink);
        EXPECT_EQ(capture->Entries().size(), 3u);
        EXPECT_EQ(capture->Entries()[1].level, LogLevel::Warning);
        EXPECT_EQ(capture->Entries()[1].message, "two\nlines") << "sinks get the message as it is";
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "info\t[x] first\nwarning\ttwo\\nlines\nerror\t[x] 실패: bad\n");
    std::remove(path);
}
