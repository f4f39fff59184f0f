// Test helpers of the device tests: a window that logs what the wave devices post to it.
#pragma once

#include "audio/wave_device.h"
#include "platform/message.h"
#include "tests/support/alsa_file_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

PCMWAVEFORMAT Format(DWORD rate);
// A header over the whole of bytes, with no flags.
WAVEHDR Header(Bytes& bytes);

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD flags = 0;          // the header's flags at delivery
    DWORD bytesRecorded = 0;  // the header's count at delivery
    Bytes data;               // the recorded bytes at delivery (MM_WIM_DATA)
    bool duringCall = false;  // delivered while the test was inside a device call
    bool onTestThread = true;
};

// A window object whose procedure logs the wave messages; removes itself and the queue's
// leftovers at the end of a test.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a device call with the "inside a call" mark set, so a message delivered from it shows.
    template <class F>
    auto Call(F f)
    {
        inCall_ = true;
        auto r = f();
        inCall_ = false;
        return r;
    }
    // Dispatches posted messages until pred() holds; false after 10 s without it.
    bool PumpUntil(const std::function<bool()>& pred);
    // Dispatches for about ms milliseconds.
    void PumpFor(int ms);
    std::size_t Count(UINT message) const;
    std::vector<UINT> Messages() const;
    // Every message so far came posted: on the test thread, outside any device call.
    void ExpectAllPosted() const;

    HWND window_ = nullptr;
    DWORD_PTR callback_ = 0;
    std::vector<Received> log_;
    std::function<void(const Received&)> onMessage_;  // runs in the procedure after logging

private:
    static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);
    static DeviceTest* current_;
    bool inCall_ = false;
    std::thread::id testThread_;
};
