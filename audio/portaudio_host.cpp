// PortAudio start-up with quiet JACK and ALSA handlers, the device tables and the relay window.
#include "audio/sound_host.h"
#include "audio/wave_seam.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <unordered_set>
#include <utility>

namespace sound {
namespace {

// The private message of the relay window.
constexpr UINT NOTICE_MESSAGE = 0x7FF0;

// Without a sound server, libjack and alsa-lib report each failed probe on standard error.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

// Whether PortAudio can list ALSA's devices. Its listing asserts, ending the program, when no PCM
// of the configuration is called "default" or "dmix" and every other one opens: an empty, missing
// or device-less configuration does that, and so does one whose only PCMs are others. PortAudio
// cannot leave ALSA out, so then it is not started at all, as when ALSA cannot read its
// configuration. PortAudio reads the configuration loaded here.
bool AlsaListable()
{
    snd_config_t* pcms = nullptr;
    if (snd_config_update() < 0 || !snd_config || snd_config_search(snd_config, "pcm", &pcms) < 0)
        return false;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, pcms)
    {
        const char* id = nullptr;
        if (snd_config_get_id(snd_config_iterator_entry(i), &id) >= 0 && id &&
            (std::strcmp(id, "default") == 0 || std::strcmp(id, "dmix") == 0))
            return true;
    }
    return false;
}

std::atomic<bool> failStart{false};  // the test seam: PortAudio does not start

std::atomic<HWND> relayWindow{nullptr};

// Notices made and not yet delivered.
struct NoticeList {
    std::mutex lock;
    std::unordered_set<Notice*> live;
    ~NoticeList()
    {
        for (Notice* n : live)
            delete n;
    }
};
NoticeList& Notices()
{
    static NoticeList list;
    return list;
}

bool Listed(Notice* notice)
{
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.live.count(notice) != 0;
}

// Takes the notice off the list; nullptr for one that is not on it.
std::unique_ptr<Notice> Claim(Notice* notice)
{
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.lock);
    if (!list.live.erase(notice))
        return nullptr;
    return std::unique_ptr<Notice>(notice);
}

std::atomic<std::uintptr_t> lastHandle{0};

LRESULT RelayProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == NOTICE_MESSAGE) {
        auto* posted = reinterpret_cast<Notice*>(wParam);
        if (!Listed(posted))
            return 0;
        if (posted->output && posted->message == MM_WOM_DONE && HoldWhilePaused(posted))
            return 0;  // stays on the list
        std::unique_ptr<Notice> notice = Claim(posted);
        if (!notice)
            return 0;
        if (notice->markDone && notice->hdr &&
            (notice->output ? OutputHandleOpen(notice->handle) : InputHandleOpen(notice->handle)))
            MarkDone(notice->hdr);
        if (notice->window)
            SendMessage(notice->window, notice->message, notice->handle, reinterpret_cast<LPARAM>(notice->hdr));
    }
    return 0;
}

// PortAudio for the life of the process, and the thread that closes output streams left idle.
class Host {
public:
    Host()
    {
        if (!std::getenv("TAVRO_AUDIO_DEBUG")) {
            jack_set_error_function(QuietJack);
            jack_set_info_function(QuietJack);
            snd_lib_error_set_handler(QuietAlsa);
        }
        Start();
    }
    ~Host()
    {
        if (reaper_.joinable()) {
            {
                std::lock_guard<std::mutex> guard(reaperLock_);
                stopping_ = true;
            }
            wake_.notify_all();
            reaper_.join();
        }
        std::lock_guard<std::mutex> guard(HostLock());
        if (ready_)
            Pa_Terminate();  // closes whatever streams are still open
    }

    // PortAudio lists the devices when it starts: starting it again takes in devices that came
    // or went. Only while no stream is open.
    void Restart()
    {
        if (ready_)
            Pa_Terminate();
        Start();
    }

    bool ready_ = false;
    std::vector<PaDeviceIndex> outputs_;
    std::vector<PaDeviceIndex> inputs_;
    std::chrono::steady_clock::time_point counted_;

private:
    void Start()
    {
        outputs_.clear();
        inputs_.clear();
        counted_ = std::chrono::steady_clock::now();
        ready_ = !failStart.load() && AlsaListable() && Pa_Initialize() == paNoError;
        if (!ready_)
            return;
        BuildTables();
        if (!reaper_.joinable())
            reaper_ = std::thread([this] { Reap(); });
    }

    void BuildTables()
    {
        auto build = [](std::vector<PaDeviceIndex>& list, PaDeviceIndex preferred, bool input) {
            int count = Pa_GetDeviceCount();
            auto usable = [input](PaDeviceIndex i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                return info && (input ? info->maxInputChannels : info->maxOutputChannels) > 0;
            };
            if (preferred != paNoDevice && usable(preferred))
                list.push_back(preferred);
            for (PaDeviceIndex i = 0; i < count; ++i)
                if (i != preferred && usable(i))
                    list.push_back(i);
        };
        build(outputs_, Pa_GetDefaultOutputDevice(), false);
        build(inputs_, Pa_GetDefaultInputDevice(), true);
    }

    void Reap()
    {
        std::unique_lock<std::mutex> lock(reaperLock_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200));
            if (stopping_)
                break;
            lock.unlock();
            Locked([](Outbox& outbox) {
                CloseIdleOutputStreams(false, outbox);
                return MMSYSERR_NOERROR;
            });
            lock.lock();
        }
    }

    std::thread reaper_;
    std::mutex reaperLock_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

Host& TheHost()
{
    // Made on first use, so it goes before the message queue at exit.
    static Host host;
    return host;
}

// PortAudio device indices in our order: the default device first, then the others.
const std::vector<PaDeviceIndex>& Devices(bool input) { return input ? TheHost().inputs_ : TheHost().outputs_; }

std::map<std::pair<PaDeviceIndex, int>, std::pair<bool, StreamShape>> shapeCache;  // HostLock
double forcedRate = 0;                                                             // HostLock
int forcedChannels = 0;                                                            // HostLock

PaError Supported(PaDeviceIndex device, bool input, int channels, double rate)
{
    PaStreamParameters p = Parameters(device, input, channels);
    return Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, rate);
}

}  // namespace

std::atomic<void (*)(bool)> callbackProbe{nullptr};

std::mutex& HostLock()
{
    static std::mutex lock;
    return lock;
}

bool HostReady() { return TheHost().ready_; }

bool RecountDue()
{
    // The settings dialog counts both kinds at once: PortAudio starts once for them.
    return std::chrono::steady_clock::now() - TheHost().counted_ >= std::chrono::seconds(1);
}

void RecountDevices()
{
    if (!RecountDue())
        return;
    Outbox outbox;
    CloseIdleOutputStreams(true, outbox);
    PostNotices(outbox);
    if (OutputInUse() || InputInUse())
        return;
    shapeCache.clear();
    TheHost().Restart();
}

std::size_t DeviceCount(bool input) { return HostReady() ? Devices(input).size() : 0; }

bool DeviceAt(bool input, UINT id, PaDeviceIndex* device)
{
    if (id >= DeviceCount(input))
        return false;
    *device = Devices(input)[id];
    return true;
}

PaStreamParameters Parameters(PaDeviceIndex device, bool input, int channels)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = channels;
    p.sampleFormat = paInt16;  // also for 8-bit input: PortAudio's own 8-bit capture is broken
    p.suggestedLatency = input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    return p;
}

MMRESULT ChooseShape(PaDeviceIndex device, bool input, DWORD rate, StreamShape* shape)
{
    auto key = std::make_pair(input ? -1 - device : device, static_cast<int>(rate));
    auto cached = shapeCache.find(key);
    if (cached != shapeCache.end()) {
        *shape = cached->second.second;
        return cached->second.first ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
    }
    // The caller's rate where the device takes it (hw: devices refuse rates such as 11111 Hz),
    // otherwise a common device rate that the samples are converted to.
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    const double rates[] = {forcedRate > 0 ? forcedRate : static_cast<double>(rate), info->defaultSampleRate, 48000.0,
                            44100.0};
    bool found = false, refused = false, busy = false;
    for (double r : rates) {
        for (int channels : {1, 2}) {
            if ((forcedChannels && channels != forcedChannels) || found || r <= 0)
                continue;
            PaError e = Supported(device, input, channels, r);
            if (e == paFormatIsSupported) {
                shape->deviceRate = r;
                shape->channels = channels;
                found = true;
            }
            busy = busy || e == paDeviceUnavailable;
            refused = refused || (e != paBadIODeviceCombination && e != paDeviceUnavailable);
        }
    }
    // A device that opens for no shape is gone (since it was counted) or busy, not choosy.
    if (!found && !refused)
        return busy ? MMSYSERR_ALLOCATED : MMSYSERR_BADDEVICEID;
    shapeCache[key] = {found, *shape};
    return found ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

MMRESULT ResultFromPaError(PaError error)
{
    switch (error) {
    case paNoError: return MMSYSERR_NOERROR;
    case paDeviceUnavailable: return MMSYSERR_ALLOCATED;
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paInvalidChannelCount: return WAVERR_BADFORMAT;
    case paInsufficientMemory: return MMSYSERR_NOMEM;
    case paInvalidDevice: return MMSYSERR_BADDEVICEID;
    default: return MMSYSERR_ERROR;
    }
}

std::uintptr_t NewHandleValue() { return ++lastHandle; }

Notice* NewNotice(HWND window, UINT message, std::uintptr_t handle, WAVEHDR* hdr, bool output, bool markDone)
{
    auto* n = new Notice{window, message, handle, hdr, output, markDone};
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.lock);
    list.live.insert(n);
    return n;
}

void MarkPostedDone(std::uintptr_t handle, bool output)
{
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.lock);
    for (Notice* n : list.live)
        if (n->handle == handle && n->output == output && n->markDone && n->hdr) {
            MarkDone(n->hdr);
            n->markDone = false;
        }
}

void PrepareRelay()
{
    if (!IsWindow(relayWindow.load()))
        relayWindow = CreateWindowObject(RelayProc, nullptr, 0);
}

void PostNotice(Notice* notice)
{
    PostMessage(relayWindow.load(), NOTICE_MESSAGE, reinterpret_cast<WPARAM>(notice), 0);
}

void PostNotices(Outbox& outbox)
{
    for (Notice* n : outbox)
        PostNotice(n);
    outbox.clear();
}

}  // namespace sound

void ForceDeviceShape(double rate, int channels)
{
    std::lock_guard<std::mutex> guard(sound::HostLock());
    sound::forcedRate = rate;
    sound::forcedChannels = channels;
    sound::shapeCache.clear();
}

void FailSoundSystemStart(bool fail) { sound::failStart.store(fail); }

void SetCallbackProbe(void (*probe)(bool inside)) { sound::callbackProbe.store(probe); }
