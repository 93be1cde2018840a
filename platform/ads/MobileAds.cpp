// platform/ads/MobileAds.cpp — the text forms of the mobile SDK's answers.
#include "platform/ads/MobileAds.h"

#include <fmt/format.h>

// Builds readable text from the fields of the SDK's answer structs, afresh on each call.
std::string AdError::toString() const {
    return fmt::format("Code: {}, Message: {}, Domain: {}", code, message, domain);
}

std::string ResponseInfo::toString() const {
    return fmt::format("Response ID: {}, Adapter: {}, Ad unit: {}", responseId, adapter, adUnitId);
}

std::string InitializationStatus::toString() const {
    std::string out;
    // The map yields adapters in name order, so the text is stable, for example "a: ready, b: not
    // ready (timeout)".
    for (const auto& [name, adapter] : adapters) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{}: {}", name, adapter.ready ? "ready" : "not ready");
        if (!adapter.description.empty()) out += fmt::format(" ({})", adapter.description);
    }
    return out.empty() ? "no adapters" : out;
}
