// Test helpers: images built block by block, installing them as the document, temporary files.
#pragma once

#include "include/brelm31.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "shell/state.h"
#include "voice/image.h"
#include "voice/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>

using Bytes = std::vector<BYTE>;

// Builds a voice data image: the standard header, then blocks in order.
class ImageBuilder {
public:
    ImageBuilder()
    {
        // The standard header takes 26 bytes, so the first block starts at offset 26.
        bytes_.resize(26);
        WriteStandardHeader(bytes_.data());
    }
    // The block length counts the tc and packing bytes too: 3000 samples give a length of 3002.
    ImageBuilder& Data(BYTE tc, BYTE packing, const Bytes& samples)
    {
        Head(BLOCK_DATA, static_cast<DWORD>(samples.size() + 2));
        bytes_.push_back(tc);
        bytes_.push_back(packing);
        return Append(samples);
    }
    // Carries samples alone, with no tc or packing bytes, so the length is just the sample count.
    ImageBuilder& Continuation(const Bytes& samples)
    {
        Head(BLOCK_CONTINUATION, static_cast<DWORD>(samples.size()));
        return Append(samples);
    }
    // The period is stored low byte first: 500 (0x01F4) becomes F4 01, followed by tc.
    ImageBuilder& Silence(WORD period, BYTE tc)
    {
        Head(BLOCK_SILENCE, 3);
        return Append({static_cast<BYTE>(period), static_cast<BYTE>(period >> 8), tc});
    }
    ImageBuilder& Marker(WORD value)
    {
        Head(BLOCK_MARKER, 2);
        return Append({static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)});
    }
    // The closing zero belongs to the payload and is counted: "abc" gives a length of 4.
    ImageBuilder& Message(const std::string& text)
    {
        Head(BLOCK_MESSAGE, static_cast<DWORD>(text.size() + 1));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return *this;
    }
    ImageBuilder& RepeatStart(WORD count)
    {
        Head(BLOCK_REPEAT_START, 2);
        return Append({static_cast<BYTE>(count), static_cast<BYTE>(count >> 8)});
    }
    ImageBuilder& RepeatEnd()
    {
        Head(BLOCK_REPEAT_END, 0);
        return *this;
    }
    // Takes any type byte and payload as they are, for blocks the other methods don't form.
    ImageBuilder& Raw(BYTE type, const Bytes& payload)
    {
        Head(type, static_cast<DWORD>(payload.size()));
        return Append(payload);
    }
    // The end block is a single type byte with no length after it, so it doesn't go through
    // Head().
    ImageBuilder& End()
    {
        bytes_.push_back(BLOCK_END);
        return *this;
    }
    // Adds bytes without a block head. The block methods use it for their payloads, and a test can
    // use it to put loose bytes anywhere, such as after End().
    ImageBuilder& Append(const Bytes& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    // Adds no end block of its own, so an image without End() stays unterminated. The reference is
    // into the builder: copy the result when the builder is a temporary, as it dies with the full
    // expression.
    const Bytes& Build() const { return bytes_; }

private:
    // The length is 24 bits, low byte first: 3002 (0x0BBA) is written BA 0B 00 and 70000
    // (0x011170) is written 70 11 01. Bits above the 24th are lost.
    void Head(BYTE type, DWORD length)
    {
        bytes_.push_back(type);
        bytes_.push_back(static_cast<BYTE>(length));
        bytes_.push_back(static_cast<BYTE>(length >> 8));
        bytes_.push_back(static_cast<BYTE>(length >> 16));
    }
    Bytes bytes_;
};

// Makes `image` the loaded document, as a successful load leaves it, with the cursor on block 0.
inline void InstallImage(const Bytes& image)
{
    // The previous document's block is released first, so loading several images in one test
    // doesn't add to the count that TearDown checks.
    hMemoryData = GlobalFree(hMemoryData);
    // This counts as an allocation and must succeed for the copy below, so arm
    // SetAllocationFailure() after installing the image, not before.
    hMemoryData = GlobalAlloc(GHND, static_cast<DWORD>(image.size()));
    std::memcpy(GlobalLock(hMemoryData), image.data(), image.size());
    lFileLength = static_cast<LONG>(image.size());
    WORD count = 0;
    CountBlocks(image.data(), static_cast<DWORD>(image.size()), static_cast<DWORD>(image.size()), &count);
    wBlockCount = count;
    wCurrentBlock = 0;
    bDataFileLoaded = 1;
    bDataSaved = 1;
    bVocFile = 1;
    bWavFile = 0;
    // Comes last, when the handle, length and block count already describe the new image.
    SetDataPointer(0);
}

// The document's image, exactly lFileLength bytes.
inline Bytes CurrentImage()
{
    const BYTE* p = ImageBytes();
    // With no image there is no pointer, and the result is empty.
    return p ? Bytes(p, p + lFileLength) : Bytes();
}

// Parentheses matter here: braces would make a list of the two values instead of n copies.
inline Bytes Repeated(BYTE value, std::size_t n) { return Bytes(n, value); }

// The canonical 44-byte .WAV header of `dataBytes` sample bytes, PCM at `rate`.
inline WAVEHEADER WaveHeader(DWORD rate, DWORD dataBytes, WORD channels = 1, WORD bits = 8)
{
    // The fields that depend on channels and bits are then overwritten. Rate 22050 with 2 channels
    // of 16 bits gives bps 88200 and blkalign 4. dataBytes stays a count of bytes, not of samples.
    WAVEHEADER h = WaveFileHeader(dataBytes, LONG(rate));
    h.chan = channels;
    h.bps = rate * channels * bits / 8;
    h.blkalign = WORD(channels * bits / 8);
    h.resol = bits;
    return h;
}

// A header followed by the samples.
inline Bytes WithSamples(const WAVEHEADER& h, const Bytes& samples)
{
    // Copies the structure's bytes as they lie in memory. The header's size fields are not
    // adjusted to the samples, so a test can make the two disagree.
    Bytes bytes(reinterpret_cast<const BYTE*>(&h), reinterpret_cast<const BYTE*>(&h) + sizeof h);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    // A file that can't be opened reads as empty, so check that it exists where the difference
    // matters.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    // Opening for output empties an existing file, so nothing of longer old contents remains.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every routine test starts from the program's start state with no seams armed.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // State and seams are global to the process, so they are reset here as well as in
        // TearDown, whatever ran before.
        ResetProgramState();
        ClearMessageBoxLog();
        SetAllocationFailure(0);
        SetWriteFailure(0);
        ClearFileCallFailures();
        char tmpl[] = "/tmp/tavro-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        // The path ends in a slash so that a file name can be appended directly.
        std::snprintf(szFilePath, FILE_NAME_MAX, "%s/", dir_.c_str());
    }
    void TearDown() override
    {
        // Must precede the leak check: the program's globals may still hold blocks, and only what
        // remains after the reset counts as leaked.
        ResetProgramState();
        SetAllocationFailure(0);
        SetWriteFailure(0);
        ClearFileCallFailures();
        EXPECT_EQ(GlobalBlocksAlive(), 0u) << "a memory block leaked";
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    // Names in the test directory, "." and ".." left out.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        DIR* d = ::opendir(dir_.c_str());
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        ::closedir(d);
        // readdir gives no fixed order; sorting lets tests compare with a plain list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Expects exactly one message box, with this text, caption and icon.
    static void ExpectOneMessage(const std::string& text, const std::string& caption, UINT icon)
    {
        // The assertion leaves this function before element 0 is read from an empty log, but the
        // calling test goes on. On failure it prints the last box's text, if there was one.
        ASSERT_EQ(MessageBoxLog().size(), 1u) << (MessageBoxLog().empty() ? "" : MessageBoxLog().back().text);
        EXPECT_EQ(MessageBoxLog()[0].text, text);
        EXPECT_EQ(MessageBoxLog()[0].caption, caption);
        EXPECT_EQ(MessageBoxLog()[0].icon(), icon);
    }
    std::string dir_;
};
