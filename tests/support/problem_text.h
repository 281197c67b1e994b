// What a test compares of a problem: its text and its errno, or "" and 0 where there is none,
// so that a check of them fails cleanly, and reads well, when all went well instead.
#pragma once

#include <optional>
#include <string>

#include "model/problem.h"

namespace tess::testing {

inline std::string TextOf(const std::optional<Problem>& problem) {
  return problem ? problem->text : std::string();
}

inline int ErrorOf(const std::optional<Problem>& problem) {
  return problem ? problem->error : 0;
}

}  // namespace tess::testing
