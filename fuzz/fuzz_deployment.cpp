// fuzz/fuzz_deployment.cpp — data/deployment.json: the store address and advertising identifiers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/app/DeploymentSettings.h"

// Writes the input as deployment.json before the settings are built on the scratch folder, then
// asks for three values, so look-ups run on damaged data too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    fuzz::writeScratch("deployment.json", data, size);
    DeploymentSettings settings(fuzz::scratch());
    (void)settings.storeUrl();
    (void)settings.bannerAdUnitId();
    (void)settings.placementGameIdIos();
    return 0;
}
