// The generator's version: 1.01e as "v%d.%.2d%.1s" prints it.
#pragma once

namespace zavi {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 1;
inline constexpr char kVersionSuffix[] = "e";
inline constexpr char kVersionText[] = "v1.01e";

}  // namespace zavi
