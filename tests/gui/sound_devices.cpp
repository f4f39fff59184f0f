// The GUI tests' sound devices: two ALSA null devices, "default" and "spare", for input and output
// alike. Set before main, so before anything starts PortAudio.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
struct NullDevices {
    NullDevices()
    {
        path = "/tmp/tavro-gui-alsa-" + std::to_string(::getpid()) + ".conf";
        std::ofstream(path) << "pcm.!default { type null }\n"
                               "pcm.spare { type null }\n";
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }
    ~NullDevices() { std::remove(path.c_str()); }
    std::string path;
} nullDevices;
}  // namespace
