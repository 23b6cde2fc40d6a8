// A module with the audio module's entry point and another interface
// version: the loader must refuse it without calling anything else.

#include "music/audio_module.h"

namespace {
constexpr pavo::AudioModule kModule { 999, nullptr, nullptr };
} // namespace

extern "C" __attribute__((visibility("default"))) const pavo::AudioModule* pavolinde_audio_module()
{
    return &kModule;
}
