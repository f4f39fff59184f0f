// The wave input device: a PortAudio stream captures into a ring, and the ring is emptied into
// the caller's buffers on the thread that dispatches posted messages.
//
// Capture is in 16 bits (PortAudio's own 8-bit capture is broken) and converted to unsigned
// 8 bits at the caller's rate here. The ring keeps the input that arrives while the caller has
// no buffer queued, so nothing is lost while it renews its one buffer.
#include "audio/resampler.h"
#include "audio/sound_host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

using namespace sound;

namespace {

constexpr std::size_t kRingBytes = 1 << 20;

struct InputHandle {
    std::uintptr_t value = 0;
    HWND window = nullptr;
    DWORD rate = 0;
    StreamShape shape;
    bool resample = false;
    PaStream* pa = nullptr;
    bool running = false;          // the stream is started (HostLock)
    std::deque<WAVEHDR*> queue;    // buffers queued by the caller (HostLock)

    std::mutex lock;  // the fields below are shared with the stream callback
    bool capturing = false;
    std::vector<BYTE> ring;
    std::size_t head = 0;
    std::size_t count = 0;
    DWORD captured = 0;  // bytes since the start or the last reset
    LinearResampler resampler;
    std::atomic<bool> notePending{false};

    void Put(BYTE b)
    {
        if (count == ring.size())
            return;  // the caller has not emptied the ring for a long while: drop
        ring[(head + count) % ring.size()] = b;
        ++count;
        ++captured;
    }
};

int Record(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user)
{
    auto* h = static_cast<InputHandle*>(user);
    const auto* in = static_cast<const std::int16_t*>(input);
    {
        std::lock_guard<std::mutex> guard(h->lock);
        if (!h->capturing || !in)
            return paContinue;
        for (unsigned long i = 0; i < frames; ++i) {
            std::int16_t v = in[i * h->shape.channels];
            if (h->shape.channels == 2)
                v = static_cast<std::int16_t>((v + in[i * 2 + 1]) / 2);
            if (h->resample)
                h->resampler.Push(v, [h](std::int16_t y) { h->Put(ByteFromSample(y)); });
            else
                h->Put(ByteFromSample(v));
        }
    }
    if (!h->notePending.exchange(true))
        PostInputArrived(h->value);
    return paContinue;
}

// Under HostLock.
std::map<std::uintptr_t, std::unique_ptr<InputHandle>> inputs;

InputHandle* Find(HWAVEIN h)
{
    auto it = inputs.find(reinterpret_cast<std::uintptr_t>(h));
    return it == inputs.end() ? nullptr : it->second.get();
}

void Complete(InputHandle& h, Outbox& outbox)
{
    WAVEHDR* hdr = h.queue.front();
    h.queue.pop_front();
    MarkDone(hdr);
    outbox.push_back(NewNotice(h.window, MM_WIM_DATA, h.value, hdr, false, false));
}

// Moves captured bytes into the queued buffers; each buffer filled goes back to the caller.
void MoveInput(InputHandle& h, Outbox& outbox)
{
    std::lock_guard<std::mutex> guard(h.lock);
    while (!h.queue.empty()) {
        WAVEHDR* hdr = h.queue.front();
        while (hdr->dwBytesRecorded < hdr->dwBufferLength && h.count > 0) {
            std::size_t n = std::min<std::size_t>({hdr->dwBufferLength - hdr->dwBytesRecorded, h.count,
                                                   h.ring.size() - h.head});
            std::memcpy(hdr->lpData + hdr->dwBytesRecorded, h.ring.data() + h.head, n);
            hdr->dwBytesRecorded += static_cast<DWORD>(n);
            h.head = (h.head + n) % h.ring.size();
            h.count -= n;
        }
        if (hdr->dwBytesRecorded < hdr->dwBufferLength)
            break;
        Complete(h, outbox);
    }
}

// Stops capturing and the stream, and moves what was captured into the buffers.
void Halt(InputHandle& h, Outbox& outbox)
{
    {
        std::lock_guard<std::mutex> guard(h.lock);
        h.capturing = false;
    }
    if (h.running) {
        Pa_StopStream(h.pa);
        h.running = false;
    }
    MoveInput(h, outbox);
}

}  // namespace

bool sound::InputHandleOpen(std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard(HostLock());
    return inputs.count(handle) != 0;
}

void sound::DrainInput(std::uintptr_t handle)
{
    Locked([handle](Outbox& outbox) {
        auto it = inputs.find(handle);
        if (it != inputs.end()) {
            it->second->notePending = false;
            MoveInput(*it->second, outbox);
        }
        return MMSYSERR_NOERROR;
    });
}

bool sound::InputInUse() { return !inputs.empty(); }

MMRESULT waveInOpen(HWAVEIN* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    return OpenDevice(true, handle, id, format, callback, flags, [&](PaDeviceIndex device, HWND window, Outbox& outbox) {
        auto h = std::make_unique<InputHandle>();
        h->rate = format->nSamplesPerSec;
        if (!ChooseShape(device, true, h->rate, &h->shape))
            return WAVERR_BADFORMAT;
        if (flags & WAVE_FORMAT_QUERY)
            return MMSYSERR_NOERROR;
        h->resample = h->shape.deviceRate != h->rate;
        h->resampler.SetRates(h->shape.deviceRate, h->rate);
        try {
            h->ring.resize(kRingBytes);
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        }
        PrepareRelay();
        h->value = NewHandleValue();
        h->window = window;
        PaStreamParameters p = Parameters(device, true, h->shape.channels);
        PaError e = Pa_OpenStream(&h->pa, &p, nullptr, h->shape.deviceRate, paFramesPerBufferUnspecified,
                                  paClipOff | paDitherOff, Record, h.get());
        if (e != paNoError)
            return ResultFromPaError(e);
        *handle = reinterpret_cast<HWAVEIN>(h->value);
        outbox.push_back(NewNotice(window, MM_WIM_OPEN, h->value, nullptr, false, false));
        inputs[h->value] = std::move(h);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [hdr](InputHandle&, Outbox&) { return PrepareHeader(hdr); });
}

MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [hdr](InputHandle&, Outbox&) { return UnprepareHeader(hdr); });
}

MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [hdr](InputHandle& in, Outbox& outbox) {
        MMRESULT r = CheckQueueable(hdr);
        if (r != MMSYSERR_NOERROR)
            return r;
        hdr->dwBytesRecorded = 0;
        MarkQueued(hdr);
        in.queue.push_back(hdr);
        if (in.running)
            MoveInput(in, outbox);  // what came in meanwhile
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInStart(HWAVEIN h)
{
    return OnHandle(h, Find, [](InputHandle& in, Outbox& outbox) {
        if (in.running)
            return MMSYSERR_NOERROR;
        {
            std::lock_guard<std::mutex> g(in.lock);
            in.capturing = true;
        }
        PaError e = Pa_StartStream(in.pa);
        if (e != paNoError) {
            std::lock_guard<std::mutex> g(in.lock);
            in.capturing = false;
            return ResultFromPaError(e);
        }
        in.running = true;
        MoveInput(in, outbox);  // a buffer of length 0 is full at once
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInStop(HWAVEIN h)
{
    return OnHandle(h, Find, [](InputHandle& in, Outbox& outbox) {
        Halt(in, outbox);
        if (!in.queue.empty() && in.queue.front()->dwBytesRecorded > 0)
            Complete(in, outbox);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInReset(HWAVEIN h)
{
    return OnHandle(h, Find, [](InputHandle& in, Outbox& outbox) {
        Halt(in, outbox);  // the bytes captured until now go into the buffer being filled
        while (!in.queue.empty())
            Complete(in, outbox);
        std::lock_guard<std::mutex> g(in.lock);
        in.head = in.count = 0;
        in.captured = 0;
        in.resampler.Reset();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInGetPosition(HWAVEIN h, MMTIME* time, UINT)
{
    return OnHandle(h, Find, [time](InputHandle& in, Outbox&) {
        DWORD captured;
        {
            std::lock_guard<std::mutex> g(in.lock);
            captured = in.captured;
        }
        return SetTime(time, captured, in.rate);
    });
}

MMRESULT waveInClose(HWAVEIN h)
{
    return OnHandle(h, Find, [](InputHandle& in, Outbox& outbox) {
        if (!in.queue.empty())
            return WAVERR_STILLPLAYING;
        Pa_CloseStream(in.pa);  // stops the callback first
        outbox.push_back(NewNotice(in.window, MM_WIM_CLOSE, in.value, nullptr, false, false));
        inputs.erase(in.value);
        return MMSYSERR_NOERROR;
    });
}
