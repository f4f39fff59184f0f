// The wave input device: a PortAudio stream captures into a ring, and the ring is emptied into
// the caller's buffers on the thread that dispatches posted messages.
//
// Capture is in 16 bits (PortAudio's own 8-bit capture is broken) and converted to unsigned
// 8 bits at the caller's rate in the callback, which takes no lock and allocates nothing: it fills
// a fixed ring and raises a wake-up. The ring keeps the input that arrives while the caller has
// no buffer queued, so nothing is lost while it renews its one buffer.
#include "audio/resampler.h"
#include "audio/sound_host.h"
#include "audio/spsc_ring.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <new>

using namespace sound;

namespace {

constexpr std::size_t RING_BYTES = 1 << 20;
constexpr std::size_t PIECE = 1024;      // input frames converted at a time
constexpr std::size_t CONVERTED = 1024;  // output samples converted at a time

int inputWake = -1;  // set before the first stream starts

struct InputHandle {
    std::uintptr_t value = 0;
    HWND window = nullptr;
    DWORD rate = 0;
    StreamShape shape;
    bool resample = false;
    PaStream* pa = nullptr;
    bool running = false;        // the stream is started (HostLock)
    std::deque<WAVEHDR*> queue;  // buffers queued by the caller (HostLock)

    // Shared with the callback; the ring is emptied, and reset only while the stream is stopped.
    std::atomic<bool> capturing{false};
    ByteRing ring{RING_BYTES};
    std::atomic<DWORD> captured{0};  // bytes since the start or the last reset

    // The callback's own.
    Resampler resampler;
    float mono[PIECE] = {};
    float converted[CONVERTED] = {};
    BYTE bytes[CONVERTED] = {};

    void Put(const BYTE* b, std::size_t n)
    {
        // What the caller has not emptied for a long while (a full ring) is dropped.
        captured.fetch_add(static_cast<DWORD>(ring.Write(b, n)), std::memory_order_relaxed);
    }

    void Convert(std::size_t frames)
    {
        std::size_t done = 0;
        while (done < frames) {
            std::size_t used = 0, made = 0;
            resampler.Process(mono + done, frames - done, converted, CONVERTED, &used, &made);
            for (std::size_t k = 0; k < made; ++k)
                bytes[k] = ByteFromSample(SampleFromFloat(converted[k]));
            Put(bytes, made);
            done += used;
            if (used == 0 && made == 0)
                break;
        }
    }
};

int Record(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
           void* user)
{
    ProbeCallback(true);
    auto* h = static_cast<InputHandle*>(user);
    const auto* in = static_cast<const std::int16_t*>(input);
    if (!h->capturing.load(std::memory_order_acquire) || !in) {
        ProbeCallback(false);
        return paContinue;
    }
    int channels = h->shape.channels;
    for (unsigned long at = 0; at < frames;) {
        std::size_t n = std::min<std::size_t>(frames - at, PIECE);
        for (std::size_t i = 0; i < n; ++i, ++at) {
            std::int16_t v = in[at * channels];
            if (channels == 2)
                v = static_cast<std::int16_t>((v + in[at * 2 + 1]) / 2);
            if (h->resample)
                h->mono[i] = static_cast<float>(v) / 32768.0f;
            else
                h->bytes[i] = ByteFromSample(v);
        }
        if (h->resample)
            h->Convert(n);
        else
            h->Put(h->bytes, n);
    }
    RaiseWake(inputWake);
    ProbeCallback(false);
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
    while (!h.queue.empty()) {
        WAVEHDR* hdr = h.queue.front();
        hdr->dwBytesRecorded += static_cast<DWORD>(h.ring.Read(
            reinterpret_cast<BYTE*>(hdr->lpData) + hdr->dwBytesRecorded, hdr->dwBufferLength - hdr->dwBytesRecorded));
        if (hdr->dwBytesRecorded < hdr->dwBufferLength)
            break;
        Complete(h, outbox);
    }
}

// The wake-up's work: what every input captured goes into its buffers.
void DrainInputs()
{
    Locked([](Outbox& outbox) {
        for (auto& [value, h] : inputs)
            MoveInput(*h, outbox);
        return MMSYSERR_NOERROR;
    });
}

// Stops capturing and the stream, and moves what was captured into the buffers.
void Halt(InputHandle& h, Outbox& outbox)
{
    h.capturing.store(false);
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

bool sound::InputInUse() { return !inputs.empty(); }

MMRESULT waveInOpen(HWAVEIN* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    return OpenDevice(
        true, handle, id, format, callback, flags, [&](PaDeviceIndex device, HWND window, Outbox& outbox) {
            StreamShape shape;
            if (MMRESULT r = ChooseShape(device, true, format->nSamplesPerSec, &shape); r != MMSYSERR_NOERROR)
                return r;
            if (flags & WAVE_FORMAT_QUERY)
                return MMSYSERR_NOERROR;
            std::unique_ptr<InputHandle> h;
            try {
                h = std::make_unique<InputHandle>();
            } catch (const std::bad_alloc&) {
                return MMSYSERR_NOMEM;
            }
            h->rate = format->nSamplesPerSec;
            h->shape = shape;
            h->resample = h->shape.deviceRate != h->rate;
            if (h->resample && !h->resampler.Open(h->shape.deviceRate, h->rate))
                return WAVERR_BADFORMAT;
            if (inputWake < 0)
                inputWake = AddWakeHandler(DrainInputs);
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
        in.capturing.store(true);
        PaError e = Pa_StartStream(in.pa);
        if (e != paNoError) {
            in.capturing.store(false);
            return ResultFromPaError(e);
        }
        in.running = true;
        MoveInput(in, outbox);  // a buffer of length 0 is full at once
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInReset(HWAVEIN h)
{
    return OnHandle(h, Find, [](InputHandle& in, Outbox& outbox) {
        Halt(in, outbox);  // the bytes captured until now go into the buffer being filled
        while (!in.queue.empty())
            Complete(in, outbox);
        // The stream is stopped: the callback's side may be reset.
        in.ring.Reset();
        in.captured.store(0);
        in.resampler.Reset();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInGetPosition(HWAVEIN h, MMTIME* time, UINT)
{
    return OnHandle(h, Find, [time](InputHandle& in, Outbox&) { return SetTime(time, in.captured.load(), in.rate); });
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
