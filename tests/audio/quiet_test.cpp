// Absent sound servers (no JACK, no sound card) leave standard error empty.
#include "audio/wave_seam.h"
#include "tests/support/file_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

// Run in a child process: start PortAudio, count, read the records, open and close each side.
int QuietProbe()
{
    PCMWAVEFORMAT f = Format(11025);
    for (UINT id = 0; id <= waveOutGetNumDevs(); ++id) {
        WAVEOUTCAPS caps;
        waveOutGetDevCaps(id, &caps, sizeof caps);
        HWAVEOUT h;
        if (waveOutOpen(&h, id, &f.wf, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
            waveOutClose(h);
    }
    for (UINT id = 0; id <= waveInGetNumDevs(); ++id) {
        WAVEINCAPS caps;
        waveInGetDevCaps(id, &caps, sizeof caps);
        HWAVEIN h;
        if (waveInOpen(&h, id, &f.wf, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR) {
            waveInStart(h);
            waveInReset(h);
            waveInClose(h);
        }
    }
    CloseIdleWaveStreams();
    return 0;
}

namespace {

// Runs this program with --quiet-probe in the given environment; returns what it wrote.
std::string ProbeOutput(const std::vector<std::string>& env, int* status)
{
    std::string path = DeviceDir() + "/probe.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char flag[] = "--quiet-probe";
    char* argv[] = {self, flag, nullptr};
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    waitpid(pid, status, 0);
    std::ifstream f(path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::string> EnvironmentWithout(const std::string& name)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(name + "=", 0) != 0 && std::string(*e).rfind("TAVRO_AUDIO_DEBUG=", 0) != 0)
            env.emplace_back(*e);
    return env;
}

// Whether this build runs under a sanitizer.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(thread_sanitizer) || __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// The machine's own configuration may load sound server plugins, which are not built for the
// sanitizers: PulseAudio's runs a thread of its own in libpulse, in which ThreadSanitizer finds
// races, and is unloaded at exit with what it allocated, which LeakSanitizer reports. The other
// tests give PortAudio a configuration of their own; this one runs in the builds without them.
TEST(QuietStart, NoNoiseWithTheSystemConfiguration)
{
    if (SANITIZED)
        GTEST_SKIP() << "the system's sound plugins are not built for the sanitizers";
    int status = -1;
    EXPECT_EQ(ProbeOutput(EnvironmentWithout("ALSA_CONFIG_PATH"), &status), "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A configuration that makes both libraries complain on any machine: a device that is not
// there, and a JACK server name that nobody runs.
std::vector<std::string> NoisyEnvironment()
{
    std::string config = DeviceDir() + "/noisy.conf";
    std::ofstream(config) << "pcm.!default { type plug slave.pcm \"tavromissing\" }\npcm.nulldev { type null }\n";
    std::vector<std::string> env = EnvironmentWithout("ALSA_CONFIG_PATH");
    env.push_back("ALSA_CONFIG_PATH=" + config);
    env.push_back("JACK_DEFAULT_SERVER=tavro-absent-" + std::to_string(getpid()));
    return env;
}

TEST(QuietStart, NoNoiseWithTheFileDevice)
{
    int status = -1;
    std::vector<std::string> env = EnvironmentWithout("ALSA_CONFIG_PATH");
    env.push_back("ALSA_CONFIG_PATH=" + DeviceDir() + "/asound.conf");
    EXPECT_EQ(ProbeOutput(env, &status), "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(QuietStart, NoNoiseFromAMissingCardAndAnAbsentJackServer)
{
    int status = -1;
    EXPECT_EQ(ProbeOutput(NoisyEnvironment(), &status), "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Without the handlers the same run speaks, so the checks above do test something.
    std::vector<std::string> env = NoisyEnvironment();
    env.push_back("TAVRO_AUDIO_DEBUG=1");
    std::string noise = ProbeOutput(env, &status);
    EXPECT_NE(noise.find("ALSA lib"), std::string::npos) << noise;
    EXPECT_NE(noise.find("jack"), std::string::npos) << noise;
}

}  // namespace
