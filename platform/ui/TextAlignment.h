// platform/ui/TextAlignment.h — where text sits inside its rectangle; shared by labels and GUI styles.
#pragma once
#include <cstdint>

#include "platform/core/TypeFwd.h"

// Nine positions counted row by row from the top, with left, centre and right in each row. The
// value divided by 3 therefore gives the row and the remainder the column: MiddleRight is 5, so
// row 1, column 2.
enum class TextAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
ZS_ENUM_NAMES(TextAlignment, {TextAlignment::UpperLeft, "UpperLeft"}, {TextAlignment::UpperCenter, "UpperCenter"},
              {TextAlignment::UpperRight, "UpperRight"}, {TextAlignment::MiddleLeft, "MiddleLeft"},
              {TextAlignment::MiddleCenter, "MiddleCenter"}, {TextAlignment::MiddleRight, "MiddleRight"},
              {TextAlignment::LowerLeft, "LowerLeft"}, {TextAlignment::LowerCenter, "LowerCenter"},
              {TextAlignment::LowerRight, "LowerRight"});
