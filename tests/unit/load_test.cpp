// Loading: the images .VOC, .WAV and .SND files become, and every refusal with its message.
#include "tests/support/test_support.h"

#include "platform/missing_file_prompt.h"
#include "voice/load.h"

namespace {
Bytes WaveFile(DWORD rate, const Bytes& samples, WORD type = 1, WORD chan = 1, WORD resol = 8, long datal = -1)
{
    WAVEHEADER h{};
    std::memcpy(h.riff, "RIFF", 4);
    h.wavechunksize = static_cast<DWORD>(36 + samples.size());
    std::memcpy(h.wave, "WAVE", 4);
    std::memcpy(h.fmt, "fmt ", 4);
    h.fmtchunksize = 16;
    h.type = type;
    h.chan = chan;
    h.sr = rate;
    h.bps = rate;
    h.blkalign = 1;
    h.resol = resol;
    std::memcpy(h.data, "data", 4);
    h.datal = datal < 0 ? static_cast<DWORD>(samples.size()) : static_cast<DWORD>(datal);
    Bytes file(sizeof h + samples.size());
    std::memcpy(file.data(), &h, sizeof h);
    std::copy(samples.begin(), samples.end(), file.begin() + sizeof h);
    return file;
}

enum class Kind { Voc, Wav, Snd };
}  // namespace

class LoadTest : public RoutineTest {
protected:
    // Writes `file` and loads it as the Open command does; returns the routines' result.
    int Load(const Bytes& file, Kind kind, const char* name = "sound.dat")
    {
        WriteFileBytes(PathOf(name), file);
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", name);
        bVocFile = kind == Kind::Voc;
        bWavFile = kind == Kind::Wav;
        if (!ReadVoiceData())
            return 0;
        SetDataPointer(0);
        int ok = SetPointers();
        if (ok)
            bDataFileLoaded = 1;
        return ok;
    }
};

TEST_F(LoadTest, WaveBecomesOneDataBlock)
{
    struct Case { DWORD rate; BYTE tc; LONG loadedRate; WORD resol; };
    const Case cases[] = {{11025, 166, 11111, 8}, {8000, 131, 8000, 8}, {22050, 211, 22222, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Bytes samples = {0x10, 0x80, 0xF0, 0x7F, 0x81};
        ASSERT_EQ(Load(WaveFile(c.rate, samples, 1, 1, c.resol), Kind::Wav), 1);
        Bytes expected = ImageBuilder().Data(c.tc, 0, samples).End().Build();
        EXPECT_EQ(CurrentImage(), expected);
        EXPECT_EQ(lFileLength, 5 + 33);
        EXPECT_EQ(wBlockCount, 2);
        EXPECT_EQ(lSamplingRate, c.loadedRate);
        EXPECT_EQ(bVocFile, 1);
        EXPECT_EQ(bWavFile, 0);
        EXPECT_EQ(spDataBlockHeader, 26u);
        EXPECT_EQ(bpDataBytes, 32u);
        EXPECT_TRUE(MessageBoxLog().empty());
        ResetDocumentState();
    }
}

TEST_F(LoadTest, WaveDataLengthIsBoundedByTheBytesPresent)
{
    Bytes samples = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(Load(WaveFile(8000, samples, 1, 1, 8, 4), Kind::Wav), 1);  // fewer: the rest is ignored
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {1, 2, 3, 4}).End().Build());
    ResetDocumentState();
    ASSERT_EQ(Load(WaveFile(8000, samples, 1, 1, 8, 1000), Kind::Wav), 1);  // more: only what is there
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, samples).End().Build());
}

TEST_F(LoadTest, WaveWithExtraChunkIsReadAsCanonical)
{
    // A 18-byte format chunk: bytes 40-43 are taken as the length, samples from byte 44.
    Bytes file = WaveFile(8000, {});
    file[16] = 18;
    file[40] = 3;
    file.insert(file.end(), {7, 8, 9});
    ASSERT_EQ(Load(file, Kind::Wav), 1);
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {7, 8, 9}).End().Build());
}

TEST_F(LoadTest, SndBecomesOneDataBlockAt8000)
{
    ASSERT_EQ(Load({0x00, 0xFF, 0x80}, Kind::Snd), 1);
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {0x00, 0xFF, 0x80}).End().Build());
    EXPECT_EQ(lSamplingRate, 8000);
    ResetDocumentState();
    ASSERT_EQ(Load({}, Kind::Snd), 1);  // empty: a data block of length 2
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {}).End().Build());
    EXPECT_EQ(lFileLength, 33);
}

TEST_F(LoadTest, VocLoadsByteForByte)
{
    Bytes file = ImageBuilder().Data(166, 1, {0x80, 0x25}).Silence(100, 131).Raw(BLOCK_UNKNOWN, {1, 2, 3})
                     .Message("x").End().Append({0xDE, 0xAD}).Build();  // bytes after the terminator stay
    ASSERT_EQ(Load(file, Kind::Voc), 1);
    EXPECT_EQ(CurrentImage(), file);
    EXPECT_EQ(wBlockCount, 5);
    EXPECT_EQ(lSamplingRate, 11111);
    EXPECT_EQ(bPackingFormat, 1);
}

TEST_F(LoadTest, VocOfAnyVersionWithMatchingCheckValue)
{
    Bytes file = ImageBuilder().Marker(3).End().Build();
    auto* header = reinterpret_cast<VFHEADER*>(file.data());
    header->FileVersion = 0x0114;
    header->FileID = 0x111F;
    lSamplingRate = 12345;
    bPackingFormat = 4;
    ASSERT_EQ(Load(file, Kind::Voc), 1);
    EXPECT_EQ(lSamplingRate, 12345);  // the first block is no data block: both stay
    EXPECT_EQ(bPackingFormat, 4);
}

TEST_F(LoadTest, VocWithoutTerminatorGetsOne)
{
    Bytes file = ImageBuilder().Data(131, 0, {5, 6}).Build();
    ASSERT_EQ(Load(file, Kind::Voc), 1);
    EXPECT_EQ(wBlockCount, 2);
    Bytes withEnd = file;
    withEnd.push_back(BLOCK_END);
    EXPECT_EQ(CurrentImage(), withEnd);  // the terminator is part of the image, as in every other
    ResetDocumentState();
    ASSERT_EQ(Load(ImageBuilder().Build(), Kind::Voc), 1);  // the header alone
    EXPECT_EQ(wBlockCount, 1);
    EXPECT_EQ(lFileLength, 27);
}

TEST_F(LoadTest, HugeSampleCountsGoIntoContinuationBlocks)
{
    const DWORD n = MAX_BLOCK_LENGTH + 10;  // more than one block can hold
    Bytes samples(n);
    for (DWORD i = 0; i < n; ++i)
        samples[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(Load(samples, Kind::Snd), 1);
    EXPECT_EQ(wBlockCount, 3);
    const BYTE* image = ImageBytes();
    EXPECT_EQ(BlockLength(image + 26), MAX_BLOCK_LENGTH);
    DWORD second = 26 + 4 + MAX_BLOCK_LENGTH;
    EXPECT_EQ(image[second], BLOCK_CONTINUATION);
    EXPECT_EQ(BlockLength(image + second), 12u);
    EXPECT_EQ(std::memcmp(image + 32, samples.data(), MAX_BLOCK_LENGTH - 2), 0);
    EXPECT_EQ(std::memcmp(image + second + 4, samples.data() + MAX_BLOCK_LENGTH - 2, 12), 0);
    EXPECT_EQ(image[second + 16], BLOCK_END);
    EXPECT_EQ(lFileLength, static_cast<LONG>(n + 33 + 4));
}

TEST_F(LoadTest, RefusalsShowTheirMessageAndFreeTheBuffer)
{
    Bytes goodVoc = ImageBuilder().Data(131, 0, {1}).End().Build();
    Bytes badCheck = goodVoc;
    badCheck[24] ^= 1;
    Bytes type9 = ImageBuilder().Data(131, 0, {1}).Raw(9, {}).End().Build();
    Bytes overrun = goodVoc;
    overrun[27] = 0x40;  // block length beyond the file
    Bytes tooMany = ImageBuilder().Build();
    for (int i = 0; i < 65535; ++i)
        tooMany.insert(tooMany.end(), {BLOCK_REPEAT_END, 0, 0, 0});
    tooMany.push_back(0);
    Bytes insideHeader = goodVoc;
    insideHeader[20] = 19;  // DataOffset 19
    Bytes riff = WaveFile(8000, {1, 2});
    riff[0] = 'X';
    Bytes wave = WaveFile(8000, {1, 2});
    wave[8] = 'w';
    struct Case { const char* what; Bytes file; Kind kind; const char* message; };
    const Case cases[] = {
        {"not RIFF", riff, Kind::Wav, "Bad .WAV file header block!"},
        {"not WAVE", wave, Kind::Wav, "Bad .WAV file header block!"},
        {"format 3", WaveFile(8000, {1, 2}, 3), Kind::Wav, "Bad .WAV file header block!"},
        {"rate 0", WaveFile(0, {1, 2}), Kind::Wav, "Bad .WAV file header block!"},
        {"short header", Bytes{'R', 'I', 'F', 'F'}, Kind::Wav, "Bad .WAV file header block!"},
        {"stereo", WaveFile(8000, {1, 2}, 1, 2), Kind::Wav, "Cannot play stereo or high resolution files!"},
        {"16 bits", WaveFile(8000, {1, 2}, 1, 1, 16), Kind::Wav, "Cannot play stereo or high resolution files!"},
        {"check value", badCheck, Kind::Voc, "Bad file header block!"},
        {"short voc", Bytes{'C', 'r'}, Kind::Voc, "Bad file header block!"},
        {"blocks inside the header", insideHeader, Kind::Voc, "Bad file header block!"},
        {"type 9", type9, Kind::Voc, "Bad file blocks in .VOC file!"},
        {"block past the end", overrun, Kind::Voc, "Bad file blocks in .VOC file!"},
        {"65,536 blocks", tooMany, Kind::Voc, "Bad file blocks in .VOC file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessageBoxLog();
        bDataFileLoaded = 1;
        EXPECT_EQ(Load(c.file, c.kind), 0);
        ExpectOneMessage(c.message, "Tavro Error", MB_ICONEXCLAMATION);
        EXPECT_EQ(hMemoryData, nullptr);
        EXPECT_EQ(bDataFileLoaded, 0);
        EXPECT_EQ(lFileLength, 0);
    }
}

TEST_F(LoadTest, SixtyFiveThousandFiveHundredThirtyFiveBlocksLoad)
{
    Bytes file = ImageBuilder().Build();
    for (int i = 0; i < 65534; ++i)
        file.insert(file.end(), {BLOCK_MARKER, 2, 0, 0, 1, 0});
    file.push_back(0);
    ASSERT_EQ(Load(file, Kind::Voc), 1);
    EXPECT_EQ(wBlockCount, 65535);
}

TEST_F(LoadTest, MissingFileNamesTheFileWithoutDirectory)
{
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", "absent.voc");
    bVocFile = 1;
    EXPECT_EQ(ReadVoiceData(), 0);
    ExpectOneMessage("Error opening file absent.voc", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(hMemoryData, nullptr);
}

TEST_F(LoadTest, MissingFilePromptRetriesUntilCancelled)
{
    static int asked;
    static std::string where;
    asked = 0;
    where = PathOf("late.snd");
    // The first answer is Retry, after which the file has appeared.
    SetMissingFilePrompt([](const char* path) {
        ++asked;
        EXPECT_EQ(std::string(path), where);
        WriteFileBytes(where, {1, 2, 3});
        return true;
    });
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", "late.snd");
    EXPECT_EQ(ReadVoiceData(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lFileLength, 3);
    SetMissingFilePrompt(nullptr);
}

TEST_F(LoadTest, NoMemoryForTheBuffer)
{
    SetAllocationFailure(1);
    EXPECT_EQ(Load({1, 2, 3}, Kind::Snd), 0);
    ExpectOneMessage("No memory available!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_EQ(lFileLength, 0);
}

TEST_F(LoadTest, MissingFileAsksRetryOrCancel)
{
    InstallMissingFilePrompt(QUESTION_CAPTION);
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", "gone.voc");
    bVocFile = 1;
    QueueMessageBoxAnswer(IDRETRY);
    QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(ReadVoiceData(), 0);
    SetMissingFilePrompt(nullptr);
    const auto& log = MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    const std::string question = "Cannot find file " + PathOf("gone.voc") + ".\nCheck that it is there, then choose Retry.";
    for (int i : {0, 1}) {
        EXPECT_EQ(log[i].text, question);
        EXPECT_EQ(log[i].caption, "Tavro");
        EXPECT_EQ(log[i].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(log[2].text, "Error opening file gone.voc");
    EXPECT_EQ(log[2].icon(), MB_ICONHAND);
}
