// Definitions of the device counts, capability records and chosen ids.
#include "audio/device_choice.h"

#define DEFINE_DEVICE_CHOICE(type, name) type name = {};
DEVICE_CHOICE(DEFINE_DEVICE_CHOICE)

void ResetDeviceChoice()
{
#define RESET_DEVICE_CHOICE(type, name) name = decltype(name){};
    DEVICE_CHOICE(RESET_DEVICE_CHOICE)
}
