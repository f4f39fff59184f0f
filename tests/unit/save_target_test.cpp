// What a save does to its target, as a shell redirection would: devices, FIFOs and descriptor
// links written in place, a file the user may not write refused, links followed, hard links,
// mode and owner kept, any legal name saved, and a file size limit a failed write.
#include "tests/support/test_support.h"

#include "voice/save.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
enum class Kind { Voc, Wav, Snd };

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

Bytes Samples(std::size_t n)
{
    Bytes s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<BYTE>(7 + i * 5);
    return s;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}
}  // namespace

class SaveTargetTest : public RoutineTest {
protected:
    void SetUp() override
    {
        RoutineTest::SetUp();
        samples_ = Samples(3000);
        InstallImage(ImageBuilder().Data(131, 0, samples_).End().Build());
        lSamplingRate = 8000;
    }
    // Saves as `name` in `directory` (the test's own by default).
    int Save(Kind kind, const std::string& name, const std::string& directory = "")
    {
        if (!directory.empty())
            std::snprintf(szFilePath, FILE_NAME_MAX, "%s", directory.c_str());
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", name.c_str());
        bVocFile = kind == Kind::Voc;
        bWavFile = kind == Kind::Wav;
        SetDataPointer(0);
        bDataSaved = 0;
        return WriteVoiceData();
    }
    // The .WAV file of samples_: its 44-byte header and the samples.
    Bytes WaveOfSamples() const { return WithSamples(WaveHeader(8000, DWORD(samples_.size())), samples_); }
    Bytes samples_;
};

TEST_F(SaveTargetTest, AFifoIsWrittenInPlace)
{
    ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
    for (Kind kind : {Kind::Snd, Kind::Wav}) {
        SCOPED_TRACE(kind == Kind::Wav ? "wav" : "snd");
        // A reader that is there first (the output fits the FIFO's buffer).
        int reader = ::open(PathOf("fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        int result = Save(kind, "fifo");
        Bytes got;
        BYTE buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            got.insert(got.end(), buffer, buffer + n);
        ::close(reader);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog().back().text;
        EXPECT_TRUE(S_ISFIFO(StatOf(PathOf("fifo")).st_mode));
        // The .WAV header goes out once, with the size computed before writing: a FIFO cannot
        // be written again at its start.
        EXPECT_EQ(got, kind == Kind::Wav ? WaveOfSamples() : samples_);
        ClearMessageBoxLog();
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"fifo"});
}

TEST_F(SaveTargetTest, ACharacterDeviceStaysOne)
{
    // A node of the null device, made in the test's own directory.
    if (::mknod(PathOf("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): needs CAP_MKNOD";
    int probe = ::open(PathOf("null").c_str(), O_WRONLY);
    if (probe < 0)
        GTEST_SKIP() << "the file system here does not open device nodes (" << std::strerror(errno) << ")";
    ::close(probe);
    for (Kind kind : {Kind::Voc, Kind::Wav, Kind::Snd}) {
        EXPECT_EQ(Save(kind, "null"), 1);
        EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog().back().text;
        struct stat st = StatOf(PathOf("null"));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"null"});
}

TEST_F(SaveTargetTest, ADescriptorLinkIsWrittenThrough)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(Save(Kind::Wav, std::to_string(pipeEnds[1]), "/proc/self/fd/"), 1);
    EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog().back().text;
    ::close(pipeEnds[1]);
    Bytes got;
    BYTE buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        got.insert(got.end(), buffer, buffer + n);
    ::close(pipeEnds[0]);
    EXPECT_EQ(got, WaveOfSamples());
}

TEST_F(SaveTargetTest, HardLinksAreKept)
{
    WriteFileBytes(PathOf("a.snd"), {1, 2, 3});
    ASSERT_EQ(::link(PathOf("a.snd").c_str(), PathOf("b.snd").c_str()), 0);
    ino_t inode = StatOf(PathOf("a.snd")).st_ino;
    ASSERT_EQ(::chmod(PathOf("a.snd").c_str(), 0604), 0);
    // A failed write leaves both names on the previous content.
    SetWriteFailure(1);
    EXPECT_EQ(Save(Kind::Snd, "a.snd"), 0);
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(ReadFileBytes(PathOf("b.snd")), (Bytes{1, 2, 3}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.snd", "b.snd"}));
    ClearMessageBoxLog();
    EXPECT_EQ(Save(Kind::Snd, "a.snd"), 1);
    EXPECT_TRUE(MessageBoxLog().empty());
    struct stat st = StatOf(PathOf("a.snd"));
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFileBytes(PathOf("b.snd")), samples_);
    // A shorter content leaves nothing of the longer one behind.
    InstallImage(ImageBuilder().Data(131, 0, {9, 8}).End().Build());
    EXPECT_EQ(Save(Kind::Snd, "b.snd"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("a.snd")), (Bytes{9, 8}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.snd", "b.snd"}));
}

TEST_F(SaveTargetTest, AnyLegalNameSaves)
{
    for (std::size_t length : {248u, 250u, 255u}) {
        std::string name = std::string(length - 4, 'n') + ".snd";
        EXPECT_EQ(Save(Kind::Snd, name), 1) << length;
        EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog().back().text;
        EXPECT_EQ(ReadFileBytes(PathOf(name)), samples_);
        EXPECT_EQ(Save(Kind::Wav, name), 1) << length;  // over the previous file
        EXPECT_EQ(ReadFileBytes(PathOf(name)).size(), samples_.size() + 44);
        ::unlink(PathOf(name).c_str());
        ClearMessageBoxLog();
    }
    EXPECT_TRUE(Listing().empty());
}

TEST_F(SaveTargetTest, ADanglingLinkCreatesTheFileItNamesAndALoopIsRefused)
{
    ASSERT_EQ(::symlink("made.snd", PathOf("link.snd").c_str()), 0);
    EXPECT_EQ(Save(Kind::Snd, "link.snd"), 1);
    EXPECT_TRUE(S_ISLNK(StatOf(PathOf("link.snd")).st_mode));
    EXPECT_EQ(ReadFileBytes(PathOf("made.snd")), samples_);
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(StatOf(PathOf("made.snd")).st_mode & 07777, 0666u & ~mask);

    ASSERT_EQ(::symlink("loop2", PathOf("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", PathOf("loop2").c_str()), 0);
    EXPECT_EQ(Save(Kind::Snd, "loop1"), 0);
    ExpectOneMessage("Error opening file loop1", "Tavro Error", MB_ICONHAND);
    EXPECT_TRUE(S_ISLNK(StatOf(PathOf("loop1")).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(PathOf("loop2")).st_mode));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.snd", "loop1", "loop2", "made.snd"}));
}

// Runs `body` in a child process as the user nobody and returns its exit status; skips when this
// process cannot become nobody.
#define AS_NOBODY(body)                                                                         \
    do {                                                                                        \
        pid_t child = ::fork();                                                                 \
        ASSERT_GE(child, 0);                                                                    \
        if (child == 0) {                                                                       \
            if (::setgroups(0, nullptr) != 0 || ::setresgid(NOGROUP, NOGROUP, NOGROUP) != 0 ||  \
                ::setresuid(NOBODY, NOBODY, NOBODY) != 0)                                       \
                ::_exit(77);                                                                    \
            ::_exit((body) ? 0 : 1);                                                            \
        }                                                                                       \
        int status = 0;                                                                         \
        ::waitpid(child, &status, 0);                                                           \
        ASSERT_TRUE(WIFEXITED(status));                                                         \
        if (WEXITSTATUS(status) == 77)                                                          \
            GTEST_SKIP() << "cannot run as the user nobody here";                               \
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save as nobody did not do what was expected"; \
    } while (0)

TEST_F(SaveTargetTest, AFileTheUserMayNotWriteIsRefused)
{
    // Root may write any file, as a shell redirection run by root may: the case is one of a user
    // without that right, so it runs as nobody (in a child) when the test runs as root.
    WriteFileBytes(PathOf("ro.snd"), {1, 2, 3});
    ASSERT_EQ(::chmod(PathOf("ro.snd").c_str(), 0444), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(Save(Kind::Snd, "ro.snd"), 0);
        ExpectOneMessage("Error opening file ro.snd", "Tavro Error", MB_ICONHAND);
    } else {
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        ASSERT_EQ(::chown(PathOf("ro.snd").c_str(), NOBODY, NOGROUP), 0);
        AS_NOBODY(Save(Kind::Snd, "ro.snd") == 0 && MessageBoxLog().size() == 1 &&
                  MessageBoxLog()[0].text == "Error opening file ro.snd");
    }
    EXPECT_EQ(ReadFileBytes(PathOf("ro.snd")), (Bytes{1, 2, 3}));
    EXPECT_EQ(StatOf(PathOf("ro.snd")).st_mode & 07777, 0444u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"ro.snd"});
}

TEST_F(SaveTargetTest, TheOwnerIsKeptWherePermitted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    // Root replaces a file of nobody's: the new file is nobody's too.
    WriteFileBytes(PathOf("theirs.snd"), {1});
    ASSERT_EQ(::chown(PathOf("theirs.snd").c_str(), NOBODY, NOGROUP), 0);
    ASSERT_EQ(::chmod(PathOf("theirs.snd").c_str(), 0640), 0);
    EXPECT_EQ(Save(Kind::Snd, "theirs.snd"), 1);
    struct stat st = StatOf(PathOf("theirs.snd"));
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOGROUP);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(PathOf("theirs.snd")), samples_);
    // Nobody may write root's file (mode 0666) but not give a new one to root: it is written in
    // place, and stays root's.
    WriteFileBytes(PathOf("roots.snd"), {1});
    ASSERT_EQ(::chmod(PathOf("roots.snd").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    AS_NOBODY(Save(Kind::Snd, "roots.snd") == 1);
    st = StatOf(PathOf("roots.snd"));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(ReadFileBytes(PathOf("roots.snd")), samples_);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"roots.snd", "theirs.snd"}));
}

TEST_F(SaveTargetTest, TheFileSizeSignalIsAFailedWriteNotADeath)
{
    // SIGXFSZ at its default would end the program; the save reports it as a failed write.
    WriteFileBytes(PathOf("limit.snd"), {5, 6});
    auto saveOverTheLimit = [this] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        int result = Save(Kind::Snd, "limit.snd");
        bool told = MessageBoxLog().size() == 1 && MessageBoxLog()[0].text == "Error saving file!";
        std::exit(result == 0 && told ? 0 : 1);
    };
    EXPECT_EXIT(saveOverTheLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(PathOf("limit.snd")), (Bytes{5, 6}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"limit.snd"});
}
