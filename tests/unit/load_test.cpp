// Loading: the images .VOC, .WAV and .SND files become, and every refusal with its message.
#include "tests/support/test_support.h"

#include "platform/missing_file_prompt.h"
#include "voice/load.h"

#include <tuple>

namespace {
// The tests build sound files as byte vectors, write them to disk and run the loader on them
// through shared globals: szFileName, bVocFile and bWavFile go in, and the image, its length,
// block count and sampling rate come out. Three fixed-layout or chunk-by-chunk builders feed the
// .WAV cases, while ImageBuilder supplies .VOC files and the expected images. Accepted files are
// compared byte for byte with an expected image; refused ones must leave one message and no
// buffer. Because the state is global, loops reset the document or clear the message log between
// cases.
Bytes WaveFile(DWORD rate, const Bytes& samples, WORD type = 1, WORD chan = 1, WORD resol = 8, long datal = -1)
{
    // The header first gets the true sample count. A datal of 0 or more then replaces it, so a
    // test can declare a length that differs from the bytes that follow; -1 keeps the true one.
    WAVEHEADER h = WaveHeader(rate, DWORD(samples.size()), chan, resol);
    h.type = type;
    // These two fields keep the values of 8-bit mono even when chan or resol says otherwise, so in
    // the stereo and 16-bit cases only chan and resol mark the file.
    h.bps = rate;
    h.blkalign = 1;
    if (datal >= 0)
        h.datal = DWORD(datal);
    return WithSamples(h, samples);
}

// Snd has no flag of its own: Load expresses it by leaving both bVocFile and bWavFile at 0.
enum class Kind { Voc, Wav, Snd };
}  // namespace

// Load ties the fixture together: it puts a file where the loader looks and sets the globals the
// loader takes its input from. Results are then read from the globals, so a test that loads twice
// resets the document in between.
class LoadTest : public RoutineTest {
protected:
    // Writes `file` and loads it as the Open command does; returns the routines' result.
    int Load(const Bytes& file, Kind kind, const char* name = "sound.dat")
    {
        WriteFileBytes(PathOf(name), file);
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", name);
        // Both flags are set on each call, because a .WAV load ends with bVocFile 1 and bWavFile
        // 0; leftovers from an earlier load would choose the wrong format.
        bVocFile = kind == Kind::Voc;
        bWavFile = kind == Kind::Wav;
        return LoadVoiceFile();
    }

    struct WaveCase {
        const char* what;
        Bytes file;
    };
    // Each file loads as one data block of these samples at 8000 Hz, without a message.
    void ExpectEachLoads(const std::vector<WaveCase>& cases, const Bytes& samples)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ClearMessageBoxLog();
            // A failed ASSERT leaves only this helper, skipping the remaining cases and the reset
            // below; the calling test carries on after the call.
            ASSERT_EQ(Load(c.file, Kind::Wav), 1);
            EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, samples).End().Build());
            EXPECT_EQ(lSamplingRate, 8000);
            EXPECT_TRUE(MessageBoxLog().empty());
            // Without the reset, the image of one case would still be there when the next one
            // loads.
            ResetDocumentState();
        }
    }
};

TEST_F(LoadTest, WaveBecomesOneDataBlock)
{
    struct Case {
        DWORD rate;
        BYTE tc;
        LONG loadedRate;
        WORD resol;
    };
    // The time constant is 256 - 1000000 / rate in whole numbers, and the loaded rate is computed
    // back from it. For 11025, 1000000 / 11025 gives 90, so tc is 166 and the rate becomes 1000000
    // / 90 = 11111. 8000 divides evenly into 125 and survives unchanged. The 4-bit case shows that
    // a resolution below 8 is accepted and its bytes are stored as they are.
    const Case cases[] = {{11025, 166, 11111, 8}, {8000, 131, 8000, 8}, {22050, 211, 22222, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Bytes samples = {0x10, 0x80, 0xF0, 0x7F, 0x81};
        ASSERT_EQ(Load(WaveFile(c.rate, samples, 1, 1, c.resol), Kind::Wav), 1);
        Bytes expected = ImageBuilder().Data(c.tc, 0, samples).End().Build();
        EXPECT_EQ(CurrentImage(), expected);
        // The 33 extra bytes are the 26-byte header, 4 bytes of block type and length, 2 bytes of
        // time constant and packing, and the 1-byte terminator.
        EXPECT_EQ(lFileLength, 5 + 33);
        EXPECT_EQ(wBlockCount, 2);
        EXPECT_EQ(lSamplingRate, c.loadedRate);
        // The image in memory is now in .VOC form, so the flags change over although a .WAV file
        // was read.
        EXPECT_EQ(bVocFile, 1);
        EXPECT_EQ(bWavFile, 0);
        // The first block starts right after the 26-byte header; its samples start 4 + 2 bytes
        // further on, at 32.
        EXPECT_EQ(spDataBlockHeader, 26u);
        EXPECT_EQ(bpDataBytes, 32u);
        EXPECT_TRUE(MessageBoxLog().empty());
        ResetDocumentState();
    }
}

TEST_F(LoadTest, WaveDataLengthIsBoundedByTheBytesPresent)
{
    // Six samples are present in both loads. A declared 4 cuts them to {1, 2, 3, 4}, and a
    // declared 1000 is cut to 6, so the smaller of the two numbers wins.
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
    // Only the low byte of the format size changes; no bytes are inserted. A walk by chunk sizes
    // would go to 20 + 18 = 38, where no data chunk begins, so this file loads only by the fixed
    // 44-byte layout.
    file[16] = 18;
    // The header was built for no samples, so the other three length bytes are already 0 and this
    // one byte makes the length 3.
    file[40] = 3;
    file.insert(file.end(), {7, 8, 9});
    ASSERT_EQ(Load(file, Kind::Wav), 1);
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {7, 8, 9}).End().Build());
}

TEST_F(LoadTest, SndBecomesOneDataBlockAt8000)
{
    // A .SND file has no header: its first byte is already a sample, and the rate is always taken
    // as 8000.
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
    // The mix covers a packed data block, silence, a type the format does not define and a text.
    // The count of 5 includes the terminator but not the two bytes after it, which still have to
    // appear in the image.
    Bytes file = ImageBuilder()
                     .Data(166, 1, {0x80, 0x25})
                     .Silence(100, 131)
                     .Raw(BLOCK_UNKNOWN, {1, 2, 3})
                     .Message("x")
                     .End()
                     .Append({0xDE, 0xAD})
                     .Build();  // bytes after the terminator stay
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
    // The check value is the complement of the version plus 0x1234, kept to 16 bits: 0xFEEB +
    // 0x1234 = 0x1111F, which leaves 0x111F. Changing one of these two fields means changing the
    // other.
    header->FileVersion = 0x0114;
    header->FileID = 0x111F;
    // Unusual values are set beforehand so that a loader writing a default into either global
    // would be noticed.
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
    // The count includes the added terminator: one data block plus one end block. For the bare
    // header below, the same rule gives one block and 26 + 1 = 27 bytes.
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
    // A block's length also counts its time constant and packing bytes, so the first block holds
    // MAX_BLOCK_LENGTH - 2 samples and 12 of these are left for the second.
    const DWORD n = MAX_BLOCK_LENGTH + 10;  // more than one block can hold
    Bytes samples(n);
    for (DWORD i = 0; i < n; ++i)
        samples[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(Load(samples, Kind::Snd), 1);
    // Data block, continuation block and terminator.
    EXPECT_EQ(wBlockCount, 3);
    const BYTE* image = ImageBytes();
    EXPECT_EQ(BlockLength(image + 26), MAX_BLOCK_LENGTH);
    // The second block follows the first one's 4-byte head and its full length.
    DWORD second = 26 + 4 + MAX_BLOCK_LENGTH;
    EXPECT_EQ(image[second], BLOCK_CONTINUATION);
    // A continuation block has no time constant or packing bytes, so its length is exactly its 12
    // samples, and they start 4 bytes after its head instead of 6.
    EXPECT_EQ(BlockLength(image + second), 12u);
    EXPECT_EQ(std::memcmp(image + 32, samples.data(), MAX_BLOCK_LENGTH - 2), 0);
    EXPECT_EQ(std::memcmp(image + second + 4, samples.data() + MAX_BLOCK_LENGTH - 2, 12), 0);
    EXPECT_EQ(image[second + 16], BLOCK_END);
    // The 33 bytes of a one-block image grow by the 4-byte head of the continuation block.
    EXPECT_EQ(lFileLength, static_cast<LONG>(n + 33 + 4));
}

TEST_F(LoadTest, RefusalsShowTheirMessageAndFreeTheBuffer)
{
    Bytes goodVoc = ImageBuilder().Data(131, 0, {1}).End().Build();
    Bytes badCheck = goodVoc;
    // Bytes 24 and 25 hold the check value; flipping one bit breaks its match with the version.
    badCheck[24] ^= 1;
    Bytes type9 = ImageBuilder().Data(131, 0, {1}).Raw(9, {}).End().Build();
    Bytes overrun = goodVoc;
    // The low length byte goes from 3 to 64, so the block would end at 26 + 4 + 64 = 94 in a file
    // of 34 bytes.
    overrun[27] = 0x40;  // block length beyond the file
    Bytes tooMany = ImageBuilder().Build();
    // These 65,535 empty blocks plus the terminator make 65,536, one more than the 16-bit block
    // count can hold.
    for (int i = 0; i < 65535; ++i)
        tooMany.insert(tooMany.end(), {BLOCK_REPEAT_END, 0, 0, 0});
    tooMany.push_back(0);
    Bytes insideHeader = goodVoc;
    // An offset of 19 would put the first block inside the 26-byte header.
    insideHeader[20] = 19;  // DataOffset 19
    Bytes riff = WaveFile(8000, {1, 2});
    riff[0] = 'X';
    Bytes wave = WaveFile(8000, {1, 2});
    wave[8] = 'w';
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        const char* message;
    };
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
        // The flag is raised first, so finding it 0 afterwards proves that the refusal itself
        // cleared it.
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
    // 65,534 markers and the terminator give 65,535, the largest count a WORD holds. Together with
    // the refusal of 65,536 this fixes the limit from both sides.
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
    // ReadVoiceData is called directly here. With no prompt set, the missing file leads straight
    // to the error message, without a question.
    EXPECT_EQ(ReadVoiceData(), 0);
    ExpectOneMessage("Error opening file absent.voc", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(hMemoryData, nullptr);
}

TEST_F(LoadTest, MissingFilePromptRetriesUntilCancelled)
{
    // The prompt is a lambda without captures, so what it shares with the test has to be static;
    // the counter is set to 0 again in case the test runs more than once in a process.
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
    // ReadVoiceData only reads: the length is the file's 3 bytes, not the 36 of a finished image.
    EXPECT_EQ(lFileLength, 3);
    // The prompt outlives the test, so it is taken out again before another test meets a missing
    // file.
    SetMissingFilePrompt(nullptr);
}

TEST_F(LoadTest, NoMemoryForTheBuffer)
{
    // The file exists and is valid for its kind, so the memory message can only come from the
    // failed allocation. As after a refusal, no handle and no length may remain.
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
    // Both answers are queued before the call because ReadVoiceData does not return until the
    // questions are answered. The file never appears, so Retry leads to the same question again
    // and Cancel to the final error: three entries in the log.
    QueueMessageBoxAnswer(IDRETRY);
    QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(ReadVoiceData(), 0);
    SetMissingFilePrompt(nullptr);
    const auto& log = MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    const std::string question =
        "Cannot find file " + PathOf("gone.voc") + ".\nCheck that it is there, then choose Retry.";
    for (int i : {0, 1}) {
        EXPECT_EQ(log[i].text, question);
        EXPECT_EQ(log[i].caption, "Tavro");
        EXPECT_EQ(log[i].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(log[2].text, "Error opening file gone.voc");
    EXPECT_EQ(log[2].icon(), MB_ICONHAND);
}

namespace {
// A RIFF chunk: its four-letter id, its 32-bit size, its bytes and the pad byte of an odd size.
Bytes Chunk(const char* id, const Bytes& body, long size = -1)
{
    // A given size replaces only the number written in the head. The bytes and the pad follow the
    // real body, so a test can make a chunk claim more than it has.
    DWORD n = size < 0 ? static_cast<DWORD>(body.size()) : static_cast<DWORD>(size);
    Bytes out(id, id + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the size; a walk that forgot it would read the next chunk's
    // id one byte too early.
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

// Writes the low byte first: Le(8000, 4) gives 40 1F 00 00 in hexadecimal. At most 4 bytes may be
// asked for, since a DWORD cannot be shifted by 32 bits or more.
Bytes Le(DWORD value, int bytes)
{
    Bytes out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
    return out;
}

// The 16 bytes of a PCM format chunk, then `extra` (the 18- and 40-byte forms).
Bytes Format(WORD type, WORD chan, DWORD rate, WORD resol, const Bytes& extra = {})
{
    Bytes f;
    // Bits per sample are rounded up to whole bytes: 8 bits take (8 + 7) / 8 = 1 byte and 16 bits
    // take 2. Stereo at 8 bits and 8000 Hz therefore gives 16000 bytes a second and a block size
    // of 2.
    for (const Bytes& part : {Le(type, 2), Le(chan, 2), Le(rate, 4), Le(rate * chan * ((resol + 7) / 8), 4),
                              Le(chan * ((resol + 7) / 8), 2), Le(resol, 2), extra})
        f.insert(f.end(), part.begin(), part.end());
    return f;
}

// WAVE_FORMAT_EXTENSIBLE's 22 bytes after cbSize 22, with the sub-format's code.
Bytes Extensible(WORD subformat)
{
    // The parts add up to 2 + 22 = 24 bytes, which with the 16 from Format make the 40-byte form.
    Bytes e = Le(22, 2);
    for (const Bytes& part :
         {Le(8, 2), Le(4, 4), Le(subformat, 2),
          Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}})
        e.insert(e.end(), part.begin(), part.end());
    return e;
}

// The RIFF size counts "WAVE" and the chunks but not its own 8-byte head. Bytes a test appends to
// the result later are not counted in it.
Bytes Riff(std::initializer_list<Bytes> chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    Bytes size = Le(static_cast<DWORD>(body.size()), 4);
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
}  // namespace

TEST_F(LoadTest, WaveChunksAreWalkedToTheFormatAndTheData)
{
    // The sample count is odd on purpose: the data chunk ends with a pad byte that must not turn
    // up in the image and must be skipped when another chunk follows.
    Bytes samples = {0x10, 0x80, 0xF0, 0x7F, 0x81};
    Bytes fmt = Chunk("fmt ", Format(1, 1, 8000, 8));
    Bytes data = Chunk("data", samples);
    Bytes list = Chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 14,  0,   0,   0,   'L',
                                'a', 'v', 'f', '5', '9', '.', '2', '7', '.', '1', '0', '0', 0});
    // The data head is added by hand with a size of 0xFFFFFFFF, as a writer leaves it when it
    // cannot go back to fill it in. The RIFF size covers only the format chunk here, so loading
    // must not stop where it ends.
    Bytes piped = Riff({fmt});
    for (BYTE b : Bytes{'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF})
        piped.push_back(b);
    piped.insert(piped.end(), samples.begin(), samples.end());
    const std::vector<WaveCase> cases = {
        {"a LIST chunk before the data, as ffmpeg writes", Riff({fmt, list, data})},
        {"an 18-byte format chunk", Riff({Chunk("fmt ", Format(1, 1, 8000, 8, Le(0, 2))), data})},
        {"a 40-byte extensible format chunk of PCM",
         Riff({Chunk("fmt ", Format(0xFFFE, 1, 8000, 8, Extensible(1))), data})},
        {"fact, cue and odd-sized chunks with their pad byte",
         Riff({Chunk("JUNK", {1, 2, 3}), fmt, Chunk("fact", Le(5, 4)), Chunk("cue ", Le(0, 4)), Chunk("odd ", {9}),
               data})},
        {"the format after another chunk", Riff({Chunk("LIST", {'I', 'N', 'F', 'O'}), fmt, data})},
        {"the data before the format", Riff({data, fmt})},
        {"a chunk after the data", Riff({fmt, data, Chunk("id3 ", {1, 2, 3, 4})})},
        {"a data size larger than the bytes present, as a pipe leaves it", piped},
    };
    ExpectEachLoads(cases, samples);
}

TEST_F(LoadTest, FfmpegsDefaultWaveLoadsItsSamples)
{
    // What ffmpeg 5 writes for 800 unsigned 8-bit samples at 8000 Hz without -bitexact.
    Bytes samples(800);
    // Values from 0 to 199 repeat four times, so samples taken from a wrong offset would not
    // match.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<BYTE>(i % 200);
    Bytes file = {'R',  'I', 'F', 'F', 0x66, 0x03, 0,   0,   'W',  'A',  'V',  'E',  'f',  'm',  't', ' ',
                  0x10, 0,   0,   0,   1,    0,    1,   0,   0x40, 0x1F, 0,    0,    0x40, 0x1F, 0,   0,
                  1,    0,   8,   0,   'L',  'I',  'S', 'T', 0x1A, 0,    0,    0,    'I',  'N',  'F', 'O',
                  'I',  'S', 'F', 'T', 0x0E, 0,    0,   0,   'L',  'a',  'v',  'f',  '5',  '9',  '.', '2',
                  '7',  '.', '1', '0', '0',  0,    'd', 'a', 't',  'a',  0x20, 0x03, 0,    0};
    file.insert(file.end(), samples.begin(), samples.end());
    // The RIFF size leaves out its own 8 bytes: 0x366 + 8 = 878, which is 78 bytes of heads and
    // 800 samples. Reading at the fixed 44-byte layout would take the LIST chunk's 26 bytes as
    // sound.
    ASSERT_EQ(file.size(), 0x366u + 8);
    ASSERT_EQ(Load(file, Kind::Wav), 1);
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, samples).End().Build());
    EXPECT_EQ(lFileLength, 800 + 33);
}

TEST_F(LoadTest, WaveChunkRefusals)
{
    Bytes fmt = Chunk("fmt ", Format(1, 1, 8000, 8));
    Bytes data = Chunk("data", {1, 2, 3});
    Bytes shortFormat = Format(1, 1, 8000, 8);
    // Cutting to 14 bytes removes the bits-per-sample field, and the chunk head truthfully says
    // 14.
    shortFormat.resize(14);
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The LIST chunks keep the files that lack a chunk longer than 44 bytes, so shortness is not
    // what gets them refused. An oversized LIST chunk is an error because the data after it cannot
    // be reached, whereas an oversized data chunk is merely cut to the bytes present.
    const Case cases[] = {
        {"no data chunk", Riff({fmt, Chunk("LIST", Bytes(30, 'x'))}), "Bad .WAV file header block!"},
        {"no format chunk", Riff({Chunk("LIST", Bytes(30, 'x')), data}), "Bad .WAV file header block!"},
        {"a format chunk shorter than 16 bytes",
         Riff({Chunk("fmt ", shortFormat), Chunk("LIST", Bytes(20, 'x')), data}), "Bad .WAV file header block!"},
        {"a chunk running past the end before the data", Riff({fmt, Chunk("LIST", Bytes(30, 'x'), 0x7FFFFFF0), data}),
         "Bad .WAV file header block!"},
        {"an extensible format of floats", Riff({Chunk("fmt ", Format(0xFFFE, 1, 8000, 8, Extensible(3))), data}),
         "Bad .WAV file header block!"},
        {"rate 0 in an 18-byte chunk", Riff({Chunk("fmt ", Format(1, 1, 0, 8, Le(0, 2))), data}),
         "Bad .WAV file header block!"},
        {"stereo after a LIST chunk", Riff({Chunk("LIST", Bytes(30, 'x')), Chunk("fmt ", Format(1, 2, 8000, 8)), data}),
         "Cannot play stereo or high resolution files!"},
        {"16 bits, extensible", Riff({Chunk("fmt ", Format(0xFFFE, 1, 8000, 16, Extensible(1))), data}),
         "Cannot play stereo or high resolution files!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessageBoxLog();
        bDataFileLoaded = 1;
        EXPECT_EQ(Load(c.file, Kind::Wav), 0);
        ExpectOneMessage(c.message, "Tavro Error", MB_ICONEXCLAMATION);
        EXPECT_EQ(hMemoryData, nullptr);
        EXPECT_EQ(bDataFileLoaded, 0);
    }
}

TEST_F(LoadTest, WaveChunksFarIntoTheFileAreFound)
{
    // An odd count again, so that in the case with the data first the format is found only if the
    // pad byte is skipped.
    Bytes samples(10001);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<BYTE>(i * 7);
    Bytes fmt = Chunk("fmt ", Format(1, 1, 8000, 8));
    Bytes data = Chunk("data", samples);
    // 2,000 chunks of 10 bytes: chunk heads and the format's body fall across the ends of the reads.
    Bytes small = Riff({});
    for (int i = 0; i < 2000; ++i) {
        Bytes c = Chunk("JUNK", {BYTE(i), 0});
        small.insert(small.end(), c.begin(), c.end());
    }
    // These chunks are appended after Riff has written its size, which stays at 4; the loader has
    // to walk on to the end of the file regardless.
    Bytes smallThenFormat = small;
    smallThenFormat.insert(smallThenFormat.end(), fmt.begin(), fmt.end());
    smallThenFormat.insert(smallThenFormat.end(), data.begin(), data.end());
    const std::vector<WaveCase> cases = {
        {"a LIST chunk of 70,000 bytes before the format and the data",
         Riff({Chunk("LIST", Bytes(70000, 'x')), fmt, data})},
        {"10,001 samples (and a pad byte) before the format", Riff({data, fmt})},
        {"2,000 small chunks before the format", smallThenFormat},
    };
    ExpectEachLoads(cases, samples);
    // A format chunk that is there but says stereo, after the small chunks.
    Bytes stereo = small;
    // The stereo message, rather than the one about a bad header, proves that the format chunk
    // behind the 20,000 bytes was found and read.
    Bytes fmt2 = Chunk("fmt ", Format(1, 2, 8000, 8));
    stereo.insert(stereo.end(), fmt2.begin(), fmt2.end());
    stereo.insert(stereo.end(), data.begin(), data.end());
    ClearMessageBoxLog();
    EXPECT_EQ(Load(stereo, Kind::Wav), 0);
    ExpectOneMessage("Cannot play stereo or high resolution files!", "Tavro Error", MB_ICONEXCLAMATION);
}

TEST_F(LoadTest, HugeWaveSampleCountsGoIntoContinuationBlocks)
{
    // The sums are those of the .SND test of this size; only the source offset differs. The LIST
    // chunk takes 8 + 5 + 1 bytes, so the samples begin at 12 + 24 + 14 + 8 = 58.
    const DWORD n = MAX_BLOCK_LENGTH + 10;
    Bytes samples(n);
    for (DWORD i = 0; i < n; ++i)
        samples[i] = static_cast<BYTE>(i * 7);
    // A LIST chunk first, so the samples begin at no fixed place.
    ASSERT_EQ(Load(Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("LIST", {'I', 'N', 'F', 'O', 1}),
                         Chunk("data", samples)}),
                   Kind::Wav),
              1);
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

TEST_F(LoadTest, CheckAnswersAsTheLoadAndLeavesTheDocumentAsItIs)
{
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        int loads;
    };
    const Case cases[] = {
        {"a .VOC", ImageBuilder().Data(131, 0, {1, 2, 3}).End().Build(), Kind::Voc, 1},
        {"a .WAV", WaveFile(8000, {10, 20, 30}), Kind::Wav, 1},
        {"a .SND", {128, 129}, Kind::Snd, 1},
        {"a .VOC with a bad header", {'n', 'o', 'p', 'e'}, Kind::Voc, 0},
        {"a .VOC with bad blocks", ImageBuilder().Raw(9, {1}).End().Build(), Kind::Voc, 0},
        {"a .WAV with a bad header", WaveFile(8000, {1}, 2), Kind::Wav, 0},
        {"a stereo .WAV", WaveFile(8000, {1, 2}, 1, 2), Kind::Wav, 0},
        {"an empty .WAV", {}, Kind::Wav, 0},
    };
    using Document = std::tuple<Bytes, LONG, WORD, WORD, DWORD, DWORD, LONG, BYTE, BOOL, BOOL, BOOL, BOOL, std::string>;
    // Takes copies of the image and the document's globals, so a later comparison shows a change
    // in any of them.
    auto document = [] {
        return Document{CurrentImage(),  lFileLength,   wBlockCount,    wCurrentBlock, spDataBlockHeader,
                        bpDataBytes,     lSamplingRate, bPackingFormat, bVocFile,      bWavFile,
                        bDataFileLoaded, bDataSaved,    szFileName};
    };
    // Each case first does a real load to learn the result and messages, then has CheckVoiceFile
    // judge the same file while another document is open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocumentState();
        const int loads = Load(c.file, c.kind, "checked.dat");
        ASSERT_EQ(loads, c.loads);
        // This must be a copy, since the log is cleared before the check adds its own messages.
        const auto messages = MessageBoxLog();
        ResetDocumentState();
        ClearMessageBoxLog();

        ASSERT_EQ(Load(ImageBuilder().Data(166, 0, {7, 8}).Silence(100, 166).End().Build(), Kind::Voc, "mine.voc"), 1);
        // A block other than the first and an unsaved state are chosen so that a check that moved
        // the position or marked the document saved would show up.
        PositionOnBlock(1);
        bDataSaved = 0;
        const Document before = document();
        // CheckVoiceFile takes its input from the same globals as the load, so the name and kind
        // of the open document are replaced for the call.
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", "checked.dat");
        bVocFile = c.kind == Kind::Voc;
        bWavFile = c.kind == Kind::Wav;
        EXPECT_EQ(CheckVoiceFile(), loads);
        // The test puts back the three globals it changed itself before comparing. The comparison
        // therefore covers the rest of the document, not what the check does to the name and the
        // two kind flags.
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", "mine.voc");
        bVocFile = 1;
        bWavFile = 0;
        EXPECT_EQ(document(), before);
        ASSERT_EQ(MessageBoxLog().size(), messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(MessageBoxLog()[i].text, messages[i].text);
            EXPECT_EQ(MessageBoxLog()[i].icon(), messages[i].icon());
        }
        // The next case copies the whole log after its load, so messages left here would be
        // counted as its own.
        ClearMessageBoxLog();
    }
}
