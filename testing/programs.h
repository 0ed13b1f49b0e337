// The programs of this build, for tests that run them as a user would.
#pragma once

namespace testing_support {

inline constexpr const char* kVantornBin = VANTORN_BIN_PATH;
inline constexpr const char* kSimBin = VANTORN_SIM_BIN_PATH;
inline constexpr const char* kMakeImageBin = VANTORN_MAKE_IMAGE_BIN_PATH;

}  // namespace testing_support
