// Saving: .VOC byte for byte, .WAV and .SND with silence and repeats expanded, and every failure.
#include "tests/support/test_support.h"

#include "voice/save.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Save() turns this into two flags. Snd has no flag of its own: it is the case where both bVocFile
// and bWavFile are false.
enum class Kind { Voc, Wav, Snd };

// The bytes step by 3 modulo 256, so the pattern repeats only after 256 samples and a shift by a
// few bytes shows. Different seeds make blocks distinguishable: seed 1 starts 1, 4, 7 and seed 40
// starts 40, 43, 46.
Bytes Samples(std::size_t n, BYTE seed = 1)
{
    Bytes s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<BYTE>(seed + i * 3);
    return s;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

class SaveTest : public RoutineTest {
protected:
    // Drives WriteVoiceData() through the globals it works from. The image and, where it matters,
    // lSamplingRate must be set by the test beforehand, since neither is touched here.
    int Save(Kind kind, const char* name = "out.dat")
    {
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", name);
        bVocFile = kind == Kind::Voc;
        bWavFile = kind == Kind::Wav;
        SetDataPointer(0);
        // Cleared before each save, so that a 1 found afterwards can only come from this save and
        // not from an earlier one in the same test.
        bDataSaved = 0;
        return WriteVoiceData();
    }
    // The samples of a written .WAV file after checking its header.
    Bytes WaveSamples(const std::string& name, DWORD rate)
    {
        Bytes file = ReadFileBytes(PathOf(name));
        // An EXPECT does not leave the function, so the plain size test after it is what keeps the
        // copy and the iterators below within the file.
        EXPECT_GE(file.size(), 44u);
        if (file.size() < 44)
            return {};
        WAVEHEADER h;
        std::memcpy(&h, file.data(), 44);
        EXPECT_EQ(std::string(h.riff, 4), "RIFF");
        EXPECT_EQ(std::string(h.wave, 4), "WAVE");
        EXPECT_EQ(std::string(h.fmt, 4), "fmt ");
        EXPECT_EQ(std::string(h.data, 4), "data");
        EXPECT_EQ(h.fmtchunksize, 16u);
        EXPECT_EQ(h.type, 1);
        EXPECT_EQ(h.chan, 1);
        EXPECT_EQ(h.sr, rate);
        // One channel of 8-bit samples takes one byte per sample, so bytes per second equal the
        // sampling rate and the block alignment is 1.
        EXPECT_EQ(h.bps, rate);
        EXPECT_EQ(h.blkalign, 1);
        EXPECT_EQ(h.resol, 8);
        EXPECT_EQ(h.datal, file.size() - 44);
        // The outer size leaves out its own first 8 bytes, the data size the whole 44-byte header.
        // For 1000 samples the file has 1044 bytes, datal is 1000 and wavechunksize is 1036.
        EXPECT_EQ(h.wavechunksize, file.size() - 8);
        return Bytes(file.begin() + 44, file.end());
    }
    // Counts any entry starting with a dot, other than the two directory entries, as a leftover.
    // Tests using this must therefore not create dot files of their own.
    bool NoTemporaryFiles() const
    {
        DIR* d = ::opendir(dir_.c_str());
        bool clean = true;
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                clean = false;
        ::closedir(d);
        return clean;
    }
};

TEST_F(SaveTest, OneDataBlockInEachKind)
{
    Bytes samples = Samples(1000);
    Bytes image = ImageBuilder().Data(131, 0, samples).End().Build();
    InstallImage(image);
    lSamplingRate = 8000;
    ASSERT_EQ(Save(Kind::Voc, "a.voc"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("a.voc")), image);
    // 26 bytes of file header, 6 of block type, length, time constant and packing, 1000 samples
    // and 1 terminator.
    EXPECT_EQ(image.size(), 1033u);
    EXPECT_EQ(bDataSaved, 1);
    ASSERT_EQ(Save(Kind::Wav, "a.wav"), 1);
    EXPECT_EQ(WaveSamples("a.wav", 8000), samples);
    ASSERT_EQ(Save(Kind::Snd, "a.snd"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("a.snd")), samples);
    EXPECT_EQ(CurrentImage(), image);  // saving never changes the image
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(SaveTest, BlocksBecomePlainSamples)
{
    Bytes a = Samples(100, 1), b = Samples(50, 9), c = Samples(7, 40);
    Bytes packed = {0x80, 0x25, 0x75};
    Bytes silence8000 = Repeated(0x80, 8000);
    struct Case {
        const char* what;
        Bytes image;
        LONG rate;
        Bytes expected;
    };
    // A repeat count is the number of extra passes: 2 gives three copies of a, and 0 still gives
    // one. Where a second repeat start replaces the first, b is written once and only c is
    // repeated. The 1000-sample silence at 8000 Hz keeps its duration at 11111 Hz: 1000 * 8000 /
    // 11111 = 720.007, cut to 720.
    const Case cases[] = {
        {"two rates, one header rate", ImageBuilder().Data(131, 0, a).Data(166, 0, b).End().Build(), 11111,
         Concat({a, b})},
        {"packed bytes unconverted", ImageBuilder().Data(131, 1, packed).End().Build(), 8000, packed},
        {"continuation adds its whole length", ImageBuilder().Data(131, 0, a).Continuation(c).Marker(1).End().Build(),
         8000, Concat({a, c})},
        {"silence at the document rate", ImageBuilder().Silence(8000, 131).End().Build(), 8000, silence8000},
        {"long silence", ImageBuilder().Silence(40000, 131).End().Build(), 8000, Repeated(0x80, 40000)},
        {"silence at another rate", ImageBuilder().Silence(1000, 131).End().Build(), 11111, Repeated(0x80, 720)},
        {"markers, messages, unknown add nothing",
         ImageBuilder().Marker(5).Data(131, 0, c).Message("hello").Raw(BLOCK_UNKNOWN, {1, 2, 3}).End().Build(), 8000,
         c},
        {"repeat twice more", ImageBuilder().RepeatStart(2).Data(131, 0, a).RepeatEnd().Data(131, 0, c).End().Build(),
         8000, Concat({a, a, a, c})},
        {"repeat count 0", ImageBuilder().RepeatStart(0).Data(131, 0, a).RepeatEnd().End().Build(), 8000, a},
        {"repeat end alone", ImageBuilder().Data(131, 0, c).RepeatEnd().Data(131, 0, c).End().Build(), 8000,
         Concat({c, c})},
        {"inner repeat start replaces the outer",
         ImageBuilder().RepeatStart(5).Data(131, 0, b).RepeatStart(1).Data(131, 0, c).RepeatEnd().End().Build(), 8000,
         Concat({b, c, c})},
        {"stops at the first terminator", ImageBuilder().Data(131, 0, c).End().Data(131, 0, a).End().Build(), 8000, c},
        // A marker with a length of 4 instead of 2: the walk steps past its whole length.
        {"non-standard block length",
         ImageBuilder().Raw(BLOCK_MARKER, {1, 0, 0xEE, 0xEE}).Data(131, 0, c).End().Build(), 8000, c},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        InstallImage(k.image);
        lSamplingRate = k.rate;
        // The same two names are reused for every case, so a short result also has to replace a
        // longer one, such as 720 samples after 40000, without leaving its tail behind.
        ASSERT_EQ(Save(Kind::Snd, "x.snd"), 1);
        EXPECT_EQ(ReadFileBytes(PathOf("x.snd")), k.expected);
        ASSERT_EQ(Save(Kind::Wav, "x.wav"), 1);
        EXPECT_EQ(WaveSamples("x.wav", static_cast<DWORD>(k.rate)), k.expected);
    }
}

TEST(SilenceSamples, SinglePrecisionTimingExceptAtTheSameRate)
{
    struct Case {
        WORD period;
        BYTE tc;
        LONG rate;
        DWORD n;
    };
    // The block's rate is 1000000 / (256 - tc) in whole hertz: 131 gives 8000, 166 gives 11111 and
    // 0 gives 3906. The fourth period then comes to 65535 * 3906 / 22222 = 11519.2, cut to 11519.
    // A period of 0 gives no samples.
    const Case cases[] = {
        {5, 131, 8000, 5},                                  // the same rate gives the period exactly
        {3, 166, 11111, 3},      {8000, 131, 11111, 5760},  // 8000 * (8000 / 11111 in single precision), truncated
        {1000, 131, 11111, 720}, {65535, 0, 22222, 11519},  // 3906 Hz block in a 22222 Hz document
        {0, 131, 11111, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SilenceSamples(c.period, c.tc, c.rate), c.n) << c.period << " at tc " << int(c.tc);
}

TEST_F(SaveTest, VocKeepsEverythingByteForByte)
{
    // Packed data, text, an unknown block and trailing bytes are the parts a .SND save would leave
    // unconverted or drop. A .VOC save must copy the image as it stands instead of walking its
    // blocks.
    Bytes image = ImageBuilder()
                      .Data(166, 1, {0x80, 0x12})
                      .Message("text")
                      .Raw(BLOCK_UNKNOWN, {7, 7})
                      .End()
                      .Append({0xAB, 0xCD})
                      .Build();  // bytes after the terminator are part of the image
    InstallImage(image);
    ASSERT_EQ(Save(Kind::Voc, "k.voc"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("k.voc")), image);
}

TEST_F(SaveTest, LargeImageGoesOutInPieces)
{
    // Three full 32 KiB pieces and a tail of 17 bytes, 98321 in all, so a save that dropped the
    // incomplete last piece would come out short.
    Bytes samples = Samples(3 * 32768 + 17);
    Bytes image = ImageBuilder().Data(131, 0, samples).End().Build();
    InstallImage(image);
    ASSERT_EQ(Save(Kind::Voc, "big.voc"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("big.voc")), image);
    ASSERT_EQ(Save(Kind::Snd, "big.snd"), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("big.snd")), samples);
}

TEST_F(SaveTest, OverwriteKeepsPermissionBits)
{
    WriteFileBytes(PathOf("p.snd"), {1, 2, 3});
    // The mode is set explicitly because the usual creation mode depends on the umask. The saved
    // file must take its bits from the file it replaces.
    ASSERT_EQ(::chmod(PathOf("p.snd").c_str(), 0640), 0);
    InstallImage(ImageBuilder().Data(131, 0, {9}).End().Build());
    ASSERT_EQ(Save(Kind::Snd, "p.snd"), 1);
    struct stat st {};
    ASSERT_EQ(::stat(PathOf("p.snd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(PathOf("p.snd")), Bytes{9});
}

TEST_F(SaveTest, NoSilenceBuffer)
{
    InstallImage(ImageBuilder().Data(131, 0, {1}).End().Build());
    // Armed after the image is built and installed, so that the allocation that fails is one made
    // during the save.
    SetAllocationFailure(1);
    EXPECT_EQ(Save(Kind::Snd, "m.snd"), 0);
    ExpectOneMessage("Out of Memory!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_TRUE(NoTemporaryFiles());
    struct stat st {};
    EXPECT_NE(::stat(PathOf("m.snd").c_str(), &st), 0) << "the file must not be touched";
}

TEST_F(SaveTest, FileCannotBeCreated)
{
    InstallImage(ImageBuilder().Data(131, 0, {1}).End().Build());
    // Save() here sets just the file name, so the directory put into szFilePath stays in force.
    // The message is expected to show the name without that directory.
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s/missing-dir/", dir_.c_str());
    EXPECT_EQ(Save(Kind::Voc, "o.voc"), 0);
    ExpectOneMessage("Error opening file o.voc", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(bDataSaved, 0);
}

TEST_F(SaveTest, FailedWriteLeavesThePreviousFileIntact)
{
    // As samples this is 70000 + 3000 = 73000 bytes: two full pieces of 32768 and a last one of
    // 7464. Write 3 is therefore the last piece of the .SND, and write 4 of the .WAV is its
    // header.
    Bytes image = ImageBuilder().Data(131, 0, Samples(70000)).Silence(3000, 131).End().Build();
    Bytes previous = {1, 2, 3, 4};
    struct Case {
        Kind kind;
        int failingWrite;
    };
    // The file gets a write per 32 KiB piece: the first piece, a later one, the last one (the
    // samples' tail gathered with the silence), and the .WAV header written again at the end.
    const Case cases[] = {{Kind::Voc, 1}, {Kind::Voc, 3}, {Kind::Snd, 2},
                          {Kind::Snd, 3}, {Kind::Wav, 1}, {Kind::Wav, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingWrite);
        InstallImage(image);
        lSamplingRate = 8000;
        WriteFileBytes(PathOf("keep.dat"), previous);
        ClearMessageBoxLog();
        // Set after the previous file has been written, so that the count runs over the save's own
        // writes.
        SetWriteFailure(c.failingWrite);
        EXPECT_EQ(Save(c.kind, "keep.dat"), 0);
        ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
        EXPECT_EQ(ReadFileBytes(PathOf("keep.dat")), previous);
        EXPECT_TRUE(NoTemporaryFiles());
        EXPECT_EQ(bDataSaved, 0);
        EXPECT_EQ(CurrentImage(), image);
        // Turns the failure off again before the next case prepares its files.
        SetWriteFailure(0);
    }
}

TEST_F(SaveTest, FileSizeLimitIsAFailedWrite)
{
    InstallImage(ImageBuilder().Data(131, 0, Samples(100000)).End().Build());
    WriteFileBytes(PathOf("limit.voc"), {5, 6});
    // By default this signal ends the process. Ignored, it lets the write beyond the limit return
    // an error that the save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards. At
    // 50000 the first 32768-byte piece fits and the second, ending at 65536, does not, so the
    // limit falls inside the roughly 100000-byte output.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = Save(Kind::Voc, "limit.voc");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler belong to the whole process, so both are put back before any
    // check, and later tests run under the usual conditions.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, 0);
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(ReadFileBytes(PathOf("limit.voc")), (Bytes{5, 6}));
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(SaveTest, SavingThroughALinkReplacesItsTarget)
{
    WriteFileBytes(PathOf("real.snd"), {1});
    // A relative link text is resolved from the directory holding the link, not from the current
    // directory, so this names the real.snd written above.
    ASSERT_EQ(::symlink("real.snd", PathOf("link.snd").c_str()), 0);
    InstallImage(ImageBuilder().Data(131, 0, {7, 8}).End().Build());
    ASSERT_EQ(Save(Kind::Snd, "link.snd"), 1);
    struct stat st {};
    // lstat describes the link itself. With stat the link would be followed, and a link replaced
    // by a regular file could not be told from a kept one.
    ASSERT_EQ(::lstat(PathOf("link.snd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(PathOf("real.snd")), (Bytes{7, 8}));
}

TEST_F(SaveTest, FailedSeekFlushOrCloseLeavesThePreviousFileIntact)
{
    Bytes image = ImageBuilder().Data(131, 0, Samples(70000)).Silence(3000, 131).End().Build();
    Bytes previous = {1, 2, 3, 4};
    struct Case {
        const char* what;
        Kind kind;
        FileCall call;
    };
    // These failures come after the samples have been handed over, when the content may look
    // complete. The old file must survive them too, so it may not be replaced before the new one
    // has been flushed and closed successfully.
    const Case cases[] = {
        {"the seek back to the .WAV header", Kind::Wav, FileCall::Seek},
        {"the flush of a .VOC file", Kind::Voc, FileCall::Flush},
        {"the flush of a .WAV file", Kind::Wav, FileCall::Flush},
        {"the flush of a .SND file", Kind::Snd, FileCall::Flush},
        {"the close of a .VOC file", Kind::Voc, FileCall::Close},
        {"the close of a .WAV file", Kind::Wav, FileCall::Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallImage(image);
        lSamplingRate = 8000;
        WriteFileBytes(PathOf("keep.dat"), previous);
        ClearMessageBoxLog();
        // The 1 picks the first call of this kind. The flush test further down uses 2 to reach a
        // later one.
        SetFileCallFailure(c.call, 1);
        EXPECT_EQ(Save(c.kind, "keep.dat"), 0);
        ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
        EXPECT_EQ(ReadFileBytes(PathOf("keep.dat")), previous);
        EXPECT_TRUE(NoTemporaryFiles());
        EXPECT_EQ(bDataSaved, 0);
        EXPECT_EQ(CurrentImage(), image);
        // Cleared between the two saves so that the second starts with a fresh count.
        ClearFileCallFailures();
        // Nor is a new file left where there was none.
        ClearMessageBoxLog();
        SetFileCallFailure(c.call, 1);
        EXPECT_EQ(Save(c.kind, "new.dat"), 0);
        ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
        struct stat st {};
        EXPECT_NE(::stat(PathOf("new.dat").c_str(), &st), 0);
        EXPECT_TRUE(NoTemporaryFiles());
        ClearFileCallFailures();
    }
}

TEST_F(SaveTest, TheFileIsFlushedBeforeItsRenameAndTheDirectoryAfter)
{
    // The second flush is the directory's: the new content is in place, but the save is not
    // known to be on disk, so it is reported and the document stays unsaved.
    Bytes image = ImageBuilder().Data(131, 0, Samples(10)).End().Build();
    InstallImage(image);
    WriteFileBytes(PathOf("d.voc"), {1, 2});
    // The count of 2 lets the file's own flush succeed. The rename has then happened by the time
    // of the failure, which is why the new content is expected below together with a result of 0.
    SetFileCallFailure(FileCall::Flush, 2);
    EXPECT_EQ(Save(Kind::Voc, "d.voc"), 0);
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_EQ(ReadFileBytes(PathOf("d.voc")), image);
    EXPECT_TRUE(NoTemporaryFiles());
}

namespace {
// Reads two digits per byte. An unpaired last digit is dropped by the loop condition, and a pair
// that does not start with a number makes stoi throw.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A repeat section of one silence block: (count + 1) * period samples at the document's rate.
ImageBuilder& RepeatedSilence(ImageBuilder& b, WORD count, WORD period, BYTE tc)
{
    // Returns the caller's own builder, so more blocks can be chained on. A count of 65535 and a
    // period of 65535 at the document's rate give 65536 * 65535 = 4,294,901,760 samples.
    return b.RepeatStart(count).Silence(period, tc).RepeatEnd();
}
}  // namespace

TEST_F(SaveTest, SampleCountIsComputedWithoutWritingAsTheWalkWritesThem)
{
    Bytes a = Samples(100, 1), c = Samples(7, 40);
    struct Case {
        const char* what;
        Bytes image;
        LONG rate;
        unsigned long long n;
    };
    // Needs a name of its own because RepeatedSilence takes a non-const reference, which cannot
    // bind to a temporary as in the other cases.
    ImageBuilder big;
    RepeatedSilence(big, 65535, 65535, 131);
    // The replaced repeat start gives 100 + 7 + 7 = 114, as the 100 samples are no longer in a
    // section. The second repeat end also gives 7 + 7 + 100 = 114: its section is already
    // finished, so nothing is played again.
    const Case cases[] = {
        {"data and continuation", ImageBuilder().Data(131, 0, a).Continuation(c).End().Build(), 8000, 107},
        {"silence at another rate", ImageBuilder().Silence(1000, 131).End().Build(), 11111, 720},
        {"repeat twice more", ImageBuilder().RepeatStart(2).Data(131, 0, a).RepeatEnd().Data(131, 0, c).End().Build(),
         8000, 307},
        {"inner repeat start replaces the outer",
         ImageBuilder().RepeatStart(5).Data(131, 0, a).RepeatStart(1).Data(131, 0, c).RepeatEnd().End().Build(), 8000,
         114},
        {"repeat end alone", ImageBuilder().Data(131, 0, c).RepeatEnd().Data(131, 0, c).End().Build(), 8000, 14},
        {"a second repeat end after the section",
         ImageBuilder().RepeatStart(1).Data(131, 0, c).RepeatEnd().Data(131, 0, a).RepeatEnd().End().Build(), 8000,
         114},
        {"stops at the first terminator", ImageBuilder().Data(131, 0, c).End().Data(131, 0, a).End().Build(), 8000, 7},
        {"past 32 bits", big.End().Build(), 8000, 65536ULL * 65535},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        InstallImage(k.image);
        lSamplingRate = k.rate;
        EXPECT_EQ(SavedSampleBytes(), k.n);
        // The small cases are also saved, which ties the computed count to the bytes really
        // written. The largest is only counted, since its file would take about 4 GB.
        if (k.n < 1000000) {
            ASSERT_EQ(Save(Kind::Snd, "x.snd"), 1);
            EXPECT_EQ(ReadFileBytes(PathOf("x.snd")).size(), k.n);
        }
    }
}

TEST_F(SaveTest, WaveBeyondItsHeaderIsRefusedAtOnce)
{
    // The 44-byte .VOC of a 65,535-sample silence repeated 65,536 times: 4,318,560,256 samples,
    // more than the 32-bit sizes of a .WAV header state.
    Bytes image = FromHex("437265617469766520566f6963652046696c651a1a000a01291106020000ffff03030000ffffa60700000000");
    ASSERT_EQ(image.size(), 44u);
    InstallImage(image);
    // At this rate each silence grows to 65,896 samples, and 65,536 * 65,896 is the total given
    // above. The result depends on the rate, so it has to be set before saving.
    lSamplingRate = 11050;
    WriteFileBytes(PathOf("keep.wav"), {1, 2, 3});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Save(Kind::Wav, "keep.wav"), 0);
    EXPECT_EQ(Save(Kind::Wav, "none.wav"), 0);
    // Writing over 4 GB would take far longer than this, so the bound shows that the size is
    // worked out and refused before the samples are written. It covers both saves together.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    for (const auto& box : MessageBoxLog()) {
        EXPECT_EQ(box.text, "Error saving file!");
        EXPECT_EQ(box.icon(), MB_ICONHAND);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("keep.wav")), (Bytes{1, 2, 3}));
    struct stat st {};
    EXPECT_NE(::stat(PathOf("none.wav").c_str(), &st), 0);
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(bDataSaved, 0);

    // The last sample count a header can state is 2^32 - 1 - 36; one more is refused.
    ImageBuilder limit;
    // 4,294,901,760 samples from the section and 65,500 more make 4,294,967,260, one above the
    // limit. The 36 in that limit is the part of the 44-byte header that the outer size counts
    // besides the samples.
    RepeatedSilence(limit, 65535, 65535, 131).Silence(65500, 131).End();
    InstallImage(limit.Build());
    // Time constant 131 means 8000 Hz, so at this document rate the silences keep their exact
    // periods and the sum is not affected by rounding.
    lSamplingRate = 8000;
    EXPECT_EQ(SavedSampleBytes(), 0xFFFFFFFFULL - 36 + 1);
    ClearMessageBoxLog();
    EXPECT_EQ(Save(Kind::Wav, "none.wav"), 0);
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    EXPECT_NE(::stat(PathOf("none.wav").c_str(), &st), 0);
    ImageBuilder fits;
    RepeatedSilence(fits, 65535, 65535, 131).Silence(65499, 131).End();
    InstallImage(fits.Build());
    // One sample fewer, 4,294,967,259, is the largest count that fits. It is checked by counting
    // alone, as a real save would write a file of about 4 GB.
    EXPECT_EQ(SavedSampleBytes(), 0xFFFFFFFFULL - 36);
}

TEST_F(SaveTest, OutputLargerThanTheFreeSpaceIsRefusedAtOnce)
{
    // Eight sections of 65,536 silences of 2^32 - 1 samples each (a 1 MHz block in a 1 Hz
    // document): about 2.3 PB of .SND, more than any file system here holds.
    ImageBuilder b;
    // Separate sections are needed because a repeat count is a WORD and one section cannot go
    // beyond 65,536 passes. The image itself stays tiny.
    for (int i = 0; i < 8; ++i)
        RepeatedSilence(b, 65535, 65535, 255);
    InstallImage(b.End().Build());
    // The very low rate is what blows up the output: a block recorded at 1 MHz needs a million
    // samples here for each second that passed in a millionth of that rate's steps.
    lSamplingRate = 1;
    WriteFileBytes(PathOf("keep.snd"), {1, 2, 3});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Save(Kind::Snd, "keep.snd"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(ReadFileBytes(PathOf("keep.snd")), (Bytes{1, 2, 3}));
    ClearMessageBoxLog();
    // Saving to a name that does not exist checks the other half: a refused save must not leave a
    // new or empty file either.
    EXPECT_EQ(Save(Kind::Snd, "none.snd"), 0);
    ExpectOneMessage("Error saving file!", "Tavro Error", MB_ICONHAND);
    struct stat st {};
    EXPECT_NE(::stat(PathOf("none.snd").c_str(), &st), 0);
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(bDataSaved, 0);
}

TEST_F(SaveTest, ShortBlocksAreGatheredIntoWholePieces)
{
    // 20,000 blocks of 4 samples with markers between them: 80,000 sample bytes, which the file
    // gets as 3 pieces of at most 32 KiB whatever the number of blocks.
    ImageBuilder builder;
    Bytes expected;
    for (int i = 0; i < 20000; ++i) {
        // The first two bytes hold the block's number, unique for all 20,000 blocks, so a lost,
        // doubled or swapped block shows in the comparison.
        const Bytes four = {BYTE(i), BYTE(i >> 8), 7, 9};
        builder.Data(131, 0, four).Marker(WORD(i));
        expected.insert(expected.end(), four.begin(), four.end());
    }
    InstallImage(builder.End().Build());
    for (Kind kind : {Kind::Snd, Kind::Wav}) {
        // A fourth write of the samples would fail the save; the .WAV header written again at the
        // end is the fourth.
        SetWriteFailure(kind == Kind::Snd ? 4 : 5);
        // 80,000 bytes make two pieces of 32768 and one of 14464, so the save succeeds only if the
        // 4-byte blocks are gathered. One write per block would reach the armed failure at once.
        ASSERT_EQ(Save(kind, "many.dat"), 1);
        // The failure was not reached, so it is still armed and has to be switched off before the
        // next round.
        SetWriteFailure(0);
        Bytes saved = ReadFileBytes(PathOf("many.dat"));
        // The header is cut off so that both kinds can be compared with the same expected samples.
        if (kind == Kind::Wav)
            saved.erase(saved.begin(), saved.begin() + sizeof(WAVEHEADER));
        EXPECT_EQ(saved, expected);
    }
}
