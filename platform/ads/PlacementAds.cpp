// platform/ads/PlacementAds.cpp — the error codes' names as the game logs them.
#include "platform/ads/PlacementAds.h"

// Turns the placement SDK's enum values into fixed text, one switch per enum. The three error
// enums share the overload name errorName, so the argument's type picks the table, while show
// completions go through completionName. The returned views point at string literals, so they stay
// valid for the whole run and need no copy.
std::string_view errorName(PlacementInitializationError e) {
    switch (e) {
        case PlacementInitializationError::UNKNOWN: return "UNKNOWN";
        case PlacementInitializationError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case PlacementInitializationError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case PlacementInitializationError::AD_BLOCKER_DETECTED: return "AD_BLOCKER_DETECTED";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // label in the switch, compilers that check enum switches can point out an enumerator added
    // without a name.
    return "UNKNOWN";
}

// INTERNAL_ERROR and INVALID_ARGUMENT read the same here as for initialisation and showing, so the
// text alone does not tell which operation failed.
std::string_view errorName(PlacementLoadError e) {
    switch (e) {
        case PlacementLoadError::UNKNOWN: return "UNKNOWN";
        case PlacementLoadError::INITIALIZE_FAILED: return "INITIALIZE_FAILED";
        case PlacementLoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case PlacementLoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case PlacementLoadError::NO_FILL: return "NO_FILL";
        case PlacementLoadError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view errorName(PlacementShowError e) {
    switch (e) {
        case PlacementShowError::UNKNOWN: return "UNKNOWN";
        case PlacementShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
        case PlacementShowError::NOT_READY: return "NOT_READY";
        case PlacementShowError::VIDEO_PLAYER_ERROR: return "VIDEO_PLAYER_ERROR";
        case PlacementShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case PlacementShowError::NO_CONNECTION: return "NO_CONNECTION";
        case PlacementShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
        case PlacementShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case PlacementShowError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view completionName(PlacementShowCompletion c) {
    switch (c) {
        case PlacementShowCompletion::SKIPPED: return "SKIPPED";
        case PlacementShowCompletion::COMPLETED: return "COMPLETED";
        case PlacementShowCompletion::UNKNOWN: return "UNKNOWN";
    }
    // A number outside the enum reads the same as a genuine UNKNOWN completion.
    return "UNKNOWN";
}
