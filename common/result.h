// common/result.h — the two result shapes: user-facing operations and platform API calls.
#pragma once

#include <string>

#include "common/json.h"

namespace morlo {

// A user-facing operation: ok, and the message shown to the user (exactly as the system words it).
struct OpResult {
  bool ok = false;
  std::string message;
};

// A platform API call: the HTTP status (0 when offline or failed) and the JSON body.
struct ApiResult {
  int status = 0;
  Json body = Json::object();
};

}  // namespace morlo
