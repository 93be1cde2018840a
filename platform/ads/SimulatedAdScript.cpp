// platform/ads/SimulatedAdScript.cpp
#include "platform/ads/SimulatedAdScript.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"

namespace {

// Reads the simulated networks' script from deployment settings and hands out its outcomes one by
// one. fromDeployment() starts from the defaults and replaces a field only when its key is present
// and its whole text parses; a bad value costs one warning and leaves that field alone. The
// outcome lists are parsed by AdOutcomes::parse() and later consumed by take(), which moves a
// cursor, so each list remembers its place between requests.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void warnBadValue(std::string_view key, std::string_view value, std::string_view expected) {
    Log::warning(fmt::format("deployment settings: {}: '{}' does not read as {}; the default is used", key, value,
                             expected));
}

}  // namespace

// For "fail, ok" the first comma is at 4, giving "fail"; five characters are dropped and " ok"
// trims to "ok", giving {false, true}. An empty text or a trailing comma leaves an empty word,
// which rejects the whole list, so a parsed list has at least one entry.
std::optional<AdOutcomes> AdOutcomes::parse(std::string_view text) {
    AdOutcomes out;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view word = trim(text.substr(0, comma));
        if (word == "ok")
            out.m_list.push_back(true);
        else if (word == "fail")
            out.m_list.push_back(false);
        else
            return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

bool AdOutcomes::take() {
    if (m_list.empty()) return true;
    const bool ok = m_list[m_next];
    // The cursor stops at the last entry. With {false, true} it goes from 0 to 1 and stays there,
    // so the answers run false, true, true.
    if (m_next + 1 < m_list.size()) ++m_next;
    return ok;
}

SimulatedAdScript SimulatedAdScript::fromDeployment(const DeploymentSettings& d) {
    SimulatedAdScript s;
    auto outcomes = [&](const char* key, AdOutcomes& into) {
        // A missing key is normal and gives no warning; the list stays empty, which take() answers
        // with true.
        if (!d.hasKey(key)) return;
        const std::string value = d.getString(key);
        if (auto o = AdOutcomes::parse(value))
            into = *o;
        else
            warnBadValue(key, value, "\"ok\" and \"fail\" separated by commas");
    };
    outcomes("simulatedAds.banner", s.banner);
    outcomes("simulatedAds.interstitial", s.interstitial);
    outcomes("simulatedAds.interstitialShow", s.interstitialShow);
    outcomes("simulatedAds.placementInit", s.placementInit);
    outcomes("simulatedAds.placement", s.placement);
    outcomes("simulatedAds.placementShow", s.placementShow);

    if (d.hasKey("simulatedAds.latencySeconds")) {
        const std::string value = d.getString("simulatedAds.latencySeconds");
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // An end pointer at the terminator means the whole text was a number, so "0.5s" is
        // refused. The empty text needs its own test because strtod would stop at the terminator
        // there too and yield 0. isfinite refuses "inf" and "nan", which strtod accepts.
        if (!value.empty() && end && *end == '\0' && std::isfinite(seconds) && seconds >= 0)
            s.latencySeconds = seconds;
        else
            warnBadValue("simulatedAds.latencySeconds", value, "seconds >= 0");
    }
    if (d.hasKey("simulatedAds.paid")) {
        // "<whole number> <currency code>"
        const std::string value = d.getString("simulatedAds.paid");
        const std::string_view v = trim(value);
        // For "1200 USD" the space is at 4, so the number is "1200" and the rest trims to "USD".
        // Without a space the currency stays empty and the value is refused.
        const std::size_t space = v.find(' ');
        std::int64_t amount = 0;
        const std::string_view number = v.substr(0, space);
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), amount);
        const std::string_view currency = space == std::string_view::npos ? std::string_view{} : trim(v.substr(space));
        // The pointer test refuses leftovers such as the ".5" in "12.5 USD", and the error code
        // refuses an amount too large for 64 bits.
        if (parsed.ec == std::errc{} && parsed.ptr == number.data() + number.size() && !currency.empty() &&
            currency.find(' ') == std::string_view::npos)
            s.paid = {amount, std::string(currency)};
        else
            warnBadValue("simulatedAds.paid", value, "a whole number and a currency code (\"1200 USD\")");
    }
    return s;
}
