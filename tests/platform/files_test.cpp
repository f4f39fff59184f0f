// File services: a file created for saving replaces its target only when every call on it
// succeeded; a failure, or giving it up, leaves the previous file as it was. A gathered write
// hands over its pieces in order.
#include "tests/support/test_support.h"

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <pthread.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

class FilesTest : public RoutineTest {
protected:
    // Creates `name` over its previous content and writes `bytes` into it.
    HFILE Create(const std::string& name, const Bytes& bytes)
    {
        OFSTRUCT of;
        HFILE f = OpenFile(PathOf(name).c_str(), &of, OF_WRITE | OF_CREATE);
        EXPECT_NE(f, HFILE_ERROR);
        EXPECT_EQ(_lwrite(f, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
        return f;
    }
};

TEST_F(FilesTest, EveryKindOfFailedCallKeepsThePreviousFile)
{
    const Bytes previous = {1, 2, 3}, next = {4, 5, 6, 7};
    for (FileCall call : {FileCall::Write, FileCall::Seek, FileCall::Flush, FileCall::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        WriteFileBytes(PathOf("t.dat"), previous);
        HFILE f = Create("t.dat", next);
        SetFileCallFailure(call, 1);
        if (call == FileCall::Write) {
            EXPECT_EQ(_lwrite(f, next.data(), 1), FILE_IO_ERROR);
        }
        if (call == FileCall::Seek) {
            EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), -1);
        }
        // A later call that succeeds does not make up for it.
        EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
        EXPECT_EQ(_lclose(f), HFILE_ERROR);
        ClearFileCallFailures();
        EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), previous);
        EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
    }
}

TEST_F(FilesTest, AGivenUpFileIsNeverPutInPlace)
{
    WriteFileBytes(PathOf("t.dat"), {1});
    AbandonFile(Create("t.dat", {2, 3}));
    EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), Bytes{1});
    AbandonFile(Create("new.dat", {2, 3}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
}

TEST_F(FilesTest, ASuccessfulCloseReplacesTheTarget)
{
    WriteFileBytes(PathOf("t.dat"), {1});
    EXPECT_EQ(_lclose(Create("t.dat", {2, 3})), 0);
    EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), (Bytes{2, 3}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
}

TEST_F(FilesTest, EachGatheredPieceCountsAsOneWrite)
{
    WriteFileBytes(PathOf("t.dat"), {1});
    OFSTRUCT of;
    HFILE f = OpenFile(PathOf("t.dat").c_str(), &of, OF_WRITE | OF_CREATE);
    ASSERT_NE(f, HFILE_ERROR);
    const BYTE a[] = {2, 3}, b[] = {4};
    const FilePiece two[] = {{a, 2}, {b, 1}};
    SetWriteFailure(3);
    EXPECT_EQ(_lwritev(f, two, 2), 3u);             // writes 1 and 2
    EXPECT_EQ(_lwritev(f, two, 2), FILE_IO_ERROR);  // write 3 fails
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), Bytes{1});
}

// A signal arriving while the pipe is full cuts a writev short, often inside a piece: the write
// goes on from the byte where it stopped, across more pieces than one call takes.
TEST_F(FilesTest, GatheredWriteGoesOnAfterShortWrites)
{
    Bytes data(1 << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7 + i / 251);
    std::vector<FilePiece> pieces;  // uneven sizes, some empty
    for (std::size_t at = 0, k = 0; at < data.size(); ++k) {
        UINT n = k % 5 == 2 ? 0 : static_cast<UINT>(std::min<std::size_t>(500 + k * 997 % 20000, data.size() - at));
        pieces.push_back({data.data() + at, n});
        at += n;
    }
    ASSERT_GT(pieces.size(), 64u);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct sigaction interrupt {
    }, old{};
    interrupt.sa_handler = [](int) {};  // without SA_RESTART: a blocked write returns early
    ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &old), 0);
    Bytes got;
    std::thread reader([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the signal is for the writing thread
        BYTE buffer[3000];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
            got.insert(got.end(), buffer, buffer + n);
            ::usleep(20);
        }
    });
    itimerval tick{{0, 300}, {0, 300}}, stop{};
    ::setitimer(ITIMER_REAL, &tick, nullptr);
    UINT written = _lwritev(fds[1], pieces.data(), static_cast<int>(pieces.size()));
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    ::sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(got, data);
}
