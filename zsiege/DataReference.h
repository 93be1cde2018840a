// zsiege/DataReference.h — the level maker's component reference (the second half of docs/data.md),
// written from the type registry so that it cannot drift from what the loaders accept.
//
// Everything a table says comes from the registry's public lookup: the registered types, their
// fields and handlers, the ranges the builder set, the value a default-constructed component writes
// for each field, and what each field's reader accepts (a list takes [], a rotation takes four
// numbers, an enumeration names its values when refused). Only the meanings are hand-written, in one
// JSON file ("Type.field": "meaning"); a field without a meaning, or a meaning of a field that no
// longer exists, is a problem the command reports and the tests fail on.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class TypeRegistry;

struct DataReference {
    std::string page;                   ///< markdown, from the heading line kDataReferenceHeading on
    std::vector<std::string> problems;  ///< one line each: missing, empty or stale meanings
};

/// The line docs/data.md's generated part starts with.
inline constexpr const char* kDataReferenceHeading = "## Component reference";

/// The reference of every type in `registry`, with the meanings of `meanings` (an object of
/// "Type.field" keys; nested fields as "Type.field.sub" and list items as "Type.field[].sub").
DataReference writeDataReference(const TypeRegistry& registry, const nlohmann::json& meanings);

/// `zsiege --data-doc FILE`: registers the types as a run would, reads the meanings from FILE and
/// prints the reference to standard output; problems go to standard error, one line each, and make
/// the status 1.
int printDataReference(const std::vector<std::function<void(TypeRegistry&)>>& registrations,
                       const std::string& meaningsFile);
